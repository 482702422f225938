#pragma once
// Helpers of the chart documents' file tests: a little-endian fixture builder, a field written
// in place, a study record, and a data folder of its own as the current directory.
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "chartdata/ChartPara.h"
#include "platform/ui/dlg/ModalHost.h"

namespace chart_doc_test {

struct Le {
    std::vector<uint8_t> v;
    Le& i(int32_t x) {
        for (int k = 0; k < 4; ++k) v.push_back(static_cast<uint8_t>(static_cast<uint32_t>(x) >> (8 * k)));
        return *this;
    }
    Le& f(double x) {
        uint64_t bits = 0;
        std::memcpy(&bits, &x, 8);
        for (int k = 0; k < 8; ++k) v.push_back(static_cast<uint8_t>(bits >> (8 * k)));
        return *this;
    }
    Le& text(const char* s, size_t field) {
        const size_t n = std::strlen(s);
        for (size_t k = 0; k < field; ++k) v.push_back(k < n ? static_cast<uint8_t>(s[k]) : 0);
        return *this;
    }
    Le& raw(const std::vector<uint8_t>& more) {
        v.insert(v.end(), more.begin(), more.end());
        return *this;
    }
};

template <class T>
void Put(std::vector<uint8_t>& bytes, size_t at, T v) {
    std::memcpy(bytes.data() + at, &v, sizeof v);
}

inline std::shared_ptr<CChartPara> Study(int kind, double weight) {
    auto p = std::make_shared<CChartPara>(kind);
    p->SetPaneWeight(weight);
    return p;
}

// A fresh folder with a "data" folder in it is the current directory while this lives; message
// boxes take their default answer.
class ScopedDataFolder {
public:
    explicit ScopedDataFolder(const std::string& name)
        : old_(std::filesystem::current_path()),
          dir_(std::filesystem::temp_directory_path() / (name + "_" + std::to_string(::getpid()))),
          responder_([](pf::ModalRequest& r) { return pf::ModalDefaultResult(r); }) {
        std::filesystem::create_directories(dir_ / "data");
        std::filesystem::current_path(dir_);
    }
    ~ScopedDataFolder() {
        std::error_code ec;
        std::filesystem::current_path(old_, ec);
        std::filesystem::remove_all(dir_, ec);
    }
    ScopedDataFolder(const ScopedDataFolder&) = delete;
    ScopedDataFolder& operator=(const ScopedDataFolder&) = delete;
    const std::filesystem::path& Dir() const { return dir_; }

private:
    std::filesystem::path old_;
    std::filesystem::path dir_;
    pf::ScopedModalResponder responder_;
};

}  // namespace chart_doc_test
