#pragma once
// CTopTenViewDoc: the settings of a top lists window ("TopList" or "TopTen" n ".top"),
// archived in this order with no object header:
//   LOGFONT (14 members, face 32 bytes) | text colour | background | row background |
//   alternate row background | up colour | down colour | alternation period | pane count |
//   link id | always on top | left column order (10) | right column order (10) |
//   column widths (12: the left list's six, then the right list's)
// every number an int32. A file with bytes missing or left over is refused as a whole
// (CDataWindowDoc). A period below 1 is read as 1 (the rows divide by it) and a pane count
// other than 2 as 1.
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

struct CTopTenDocData {
    static constexpr int kOrderEntries = 10;
    static constexpr int kColumns = 6;
    static constexpr int kWidths = 2 * kColumns;
    static constexpr int32_t kDefaultWidth = 70;

    pf::LogFont font;
    pf::COLORREF textColor = pf::RGB(0, 0, 0);
    pf::COLORREF backColor = pf::RGB(128, 128, 128);
    pf::COLORREF rowBackColor = pf::RGB(255, 237, 190);
    pf::COLORREF altRowBackColor = pf::RGB(192, 192, 192);
    pf::COLORREF upColor = pf::RGB(0, 128, 0);
    pf::COLORREF downColor = pf::RGB(255, 0, 0);
    int32_t altPeriod = 2;
    int32_t paneCount = 1;
    int32_t linkId = -1;
    int32_t alwaysOnTop = 0;
    std::array<int32_t, kOrderEntries> leftOrder{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    std::array<int32_t, kOrderEntries> rightOrder{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    std::array<int32_t, kWidths> widths;

    CTopTenDocData();
    static void Store(const CTopTenDocData& d, pf::Archive& ar);
    static void Load(CTopTenDocData& d, pf::Archive& ar);
};

class CTopTenViewDoc : public CDataWindowDoc {
public:
    CTopTenViewDoc();
    ~CTopTenViewDoc() override;

    void Serialize(pf::Archive& ar) override;
    void DeleteContents() override;
    std::vector<uint8_t> StoreToBytes() const override;
    bool LoadFromBytes(std::span<const uint8_t> bytes, std::string* error = nullptr) override;

    const CTopTenDocData& Data() const { return d_; }
    CTopTenDocData& Data() { return d_; }

    // The stored order of a header of `columns` columns (pane 0 left, 1 right): its first
    // entries when they are an arrangement of 0 .. columns - 1, otherwise empty (the header
    // keeps its own).
    std::vector<int> HeaderOrder(int pane, int columns) const;

private:
    CTopTenDocData d_;
};
