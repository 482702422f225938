#pragma once
// CHammerDoc: the settings of an Axe window ("Axe" n ".ham"), archived in this order with no
// object header:
//   LOGFONT (14 members, face 32 bytes) | table count | 4 current-table flags |
//   4 table symbols (strings) | link id | always on top
// every number an int32. The three colours live in the document but not in the file: a window
// reopened from its file starts with the default colours. A file with bytes missing or left
// over is refused as a whole (CDataWindowDoc) and the window starts from the defaults; a table
// count outside 1 to 4 reads as the nearest of the two, a symbol longer than 19 characters is
// cut.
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

struct CHammerDocData {
    static constexpr int kTables = 4;

    // Not stored.
    pf::COLORREF background = pf::RGB(128, 128, 128);
    pf::COLORREF textBackground = pf::RGB(192, 192, 192);
    pf::COLORREF text = 0;

    pf::LogFont font;
    std::array<int32_t, kTables> currentTable{1, 0, 0, 0};
    std::array<std::string, kTables> symbols;
    int32_t tableCount = 1;
    int32_t linkId = -1;
    int32_t alwaysOnTop = 0;

    CHammerDocData();
    static void Store(const CHammerDocData& d, pf::Archive& ar);
    static void Load(CHammerDocData& d, pf::Archive& ar);
};

class CHammerDoc : public CDataWindowDoc {
public:
    CHammerDoc();
    ~CHammerDoc() override;

    void Serialize(pf::Archive& ar) override;
    void DeleteContents() override;
    std::vector<uint8_t> StoreToBytes() const override;
    bool LoadFromBytes(std::span<const uint8_t> bytes, std::string* error = nullptr) override;

    const CHammerDocData& Data() const { return d_; }
    CHammerDocData& Data() { return d_; }

private:
    CHammerDocData d_;
};
