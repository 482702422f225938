// What documents and frames read from outside: arbitrary bytes opened as a document file
// (a bad file is refused as a whole and leaves the document at its defaults), and the same
// bytes as a stored window rectangle (accepted only when well formed).
// link: platform_ui_doc
#include <filesystem>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/File.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/dlg/ModalHost.h"
#include "platform/ui/doc/Document.h"
#include "platform/ui/doc/Frame.h"

namespace {

class FuzzDoc : public pf::Document {
public:
    int32_t count = 0;
    std::string symbol;
    std::vector<std::string> names;
    double price = 0;
    void Serialize(pf::Archive& ar) override {
        if (ar.IsStoring()) {
            ar << count << symbol;
            ar.WriteStringArray(names);
            ar << price;
        } else {
            ar >> count >> symbol;
            names = ar.ReadStringArray();
            ar >> price;
        }
    }
    void DeleteContents() override {
        count = 0;
        symbol.clear();
        names.clear();
        price = 0;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The refusal's message box needs a user-interface thread; the responder answers it.
    static pf::MessageLoop loop;
    static pf::ScopedModalResponder responder([](pf::ModalRequest&) { return pf::INT_PTR{pf::IDOK}; });
    static const bool quiet = (pf::SetModalLogSink([](const std::string&) {}), true);
    // TMPDIR (the test command points it at the build folder), else the system's.
    static const std::string path =
        (std::filesystem::temp_directory_path() / ("kv_fuzz_doc_open_" + std::to_string(::getpid()) + ".bin")).string();
    (void)quiet;

    pf::RECT rc;
    if (pf::ParseWindowRectText(std::string_view(reinterpret_cast<const char*>(data), size), &rc) &&
        (rc.right <= rc.left || rc.bottom <= rc.top))
        std::abort();

    if (!pf::WriteFileAtomic(path, std::vector<uint8_t>(data, data + size))) return 0;
    FuzzDoc doc;
    if (doc.OnOpenDocument(path)) {
        // What was read saves and reopens; saving that again writes the same bytes (a text
        // the code page could not hold exactly may change once, on the first save).
        if (!doc.OnSaveDocument(path)) std::abort();
        const auto first = pf::ReadFileBytes(path);
        FuzzDoc again;
        if (!again.OnOpenDocument(path)) {
            std::fprintf(stderr, "saved document does not reopen: %s\n", again.m_strLastError.c_str());
            std::abort();
        }
        if (again.count != doc.count || again.names.size() != doc.names.size() || !again.OnSaveDocument(path) ||
            pf::ReadFileBytes(path) != first) {
            std::fprintf(stderr, "reopened document differs\n");
            std::abort();
        }
    } else if (doc.count != 0 || !doc.symbol.empty() || !doc.names.empty() || doc.price != 0 || doc.IsModified()) {
        std::abort();   // a refused file must leave the defaults
    }
    return 0;
}
