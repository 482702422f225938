#pragma once
// The document of an ECN book window (ARCA, INET, NYSE, INCA): the symbol, the lists' font,
// the seven level colours, the link id and the always-on-top flag, archived in that order with
// no object header:
//   symbol (string) | LOGFONT (14 members, face 32 bytes) | 7 x int32 COLORREF |
//   int32 link id | int32 always on top
// A file with bytes missing or left over is refused as a whole (CDataWindowDoc).
//
// Threading: the user-interface thread only.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/gdi/Objects.h"
#include "platform/gdi/Types.h"
#include "shell/controls/DataWindowDoc.h"

class CEcnBookDoc : public CDataWindowDoc {
public:
    static constexpr int kLevelColors = 7;

    CEcnBookDoc();
    ~CEcnBookDoc() override;

    void Serialize(pf::Archive& ar) override;
    void DeleteContents() override;
    std::vector<uint8_t> StoreToBytes() const override;
    bool LoadFromBytes(std::span<const uint8_t> bytes, std::string* error = nullptr) override;

    std::string GetSymbol() const { return d_.symbol; }
    void SetSymbol(const char* v) { d_.symbol = v != nullptr ? v : ""; }
    const pf::LogFont& GetLogFont() const { return d_.font; }
    void SetLogFont(const pf::LogFont& lf) { d_.font = lf; }
    // i 0..6; outside that range the first colour is read and nothing is written.
    pf::COLORREF GetLevelColor(int i) const;
    void SetLevelColor(int i, pf::COLORREF c);
    int32_t GetLinkId() const { return d_.linkId; }
    void SetLinkId(int32_t v) { d_.linkId = v; }
    int GetAlwaysOnTop() const { return d_.alwaysOnTop; }
    void SetAlwaysOnTop(int v) { d_.alwaysOnTop = v; }

private:
    struct Data {
        std::string symbol;
        pf::LogFont font;
        std::array<pf::COLORREF, kLevelColors> levels{};
        int32_t linkId = -1;
        int32_t alwaysOnTop = 0;
        Data();
    };
    static void Store(const Data& d, pf::Archive& ar);
    static void Load(Data& d, pf::Archive& ar);

    Data d_;
};
