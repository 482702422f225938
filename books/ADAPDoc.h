#pragma once
// CADAPDoc: the settings of one ADAP book window, its ".ada" file: symbol, font, link id,
// always on top, the five column widths, the five level colours and the header's column
// order, in that order, with no object header and no version field.
//
// Loading is all or nothing: a truncated or damaged file (a length past the end, bytes left
// over) is refused as a whole and the document keeps its defaults.
//
// Threading: the user-interface thread only (the window copies what its worker needs).
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/archive/Archive.h"
#include "platform/gdi/Objects.h"
#include "platform/gdi/Types.h"
#include "shell/controls/DataWindowDoc.h"

class CADAPDoc : public CDataWindowDoc {
public:
    static constexpr int kLevels = 5;
    static constexpr int kWidths = 5;        // "Level" .. the ask "Total Depth"
    static constexpr int kOrderEntries = 50;

    CADAPDoc();
    ~CADAPDoc() override;

    void Serialize(pf::Archive& ar) override;
    void DeleteContents() override;

    std::vector<uint8_t> StoreToBytes() const override;
    // False (the reason in *error, the document unchanged) when the bytes are not a whole
    // ADAP document.
    bool LoadFromBytes(std::span<const uint8_t> bytes, std::string* error = nullptr) override;

    std::string GetSymbol() const { return d_.symbol; }
    void SetSymbol(const std::string& v) { d_.symbol = v; }

    const pf::LogFont& GetFont() const { return d_.font; }
    void SetFont(const pf::LogFont& lf) { d_.font = lf; }

    int GetLinkId() const { return d_.linkId; }
    void SetLinkId(int v) { d_.linkId = v; }

    int GetAlwaysOnTop() const { return d_.alwaysOnTop; }
    void SetAlwaysOnTop(int v) { d_.alwaysOnTop = v; }

    // i 0..4; other indices read 0 and write nothing.
    int GetColumnWidth(int i) const;
    void SetColumnWidth(int i, int v);
    pf::COLORREF GetLevelColor(int i) const;
    void SetLevelColor(int i, pf::COLORREF v);
    // i 0..49.
    int GetColumnOrder(int i) const;
    void SetColumnOrder(int i, int v);

private:
    struct Data {
        std::string symbol;
        pf::LogFont font;
        int32_t linkId = -1;
        int32_t alwaysOnTop = 0;
        std::array<int32_t, kWidths> widths{60, 70, 70, 70, 70};
        std::array<pf::COLORREF, kLevels> colors{};
        std::array<int32_t, kOrderEntries> order{};
        Data();
    };
    static void Store(const Data& d, pf::Archive& ar);
    static void Load(Data& d, pf::Archive& ar);

    Data d_;
};
