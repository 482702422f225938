#pragma once
// The bullet window's document ("Bullet<n>.bul"): the column widths of its three lists and the
// always-on-top flag. The header orders of the lists live only as long as the document.
//
// File layout (a framework archive, little-endian int32 each): the widths of OPEN ORDERS
// "Symbol", "Shares", "Time", "Comments", "ID"; of ORDER OUTCOME "Symbol", "Shares", "Time",
// "Action", "ID"; of CURRENT BULLETS "Symbol", "Available Shares", "Locked"; then always on top.
//
// Reading is all or nothing: a truncated file, bytes after the flag, a width outside
// 0..kMaxPixels or a flag other than 0 or 1 refuses the whole file; the window then starts from
// the defaults under a new name. Writing goes through a temporary file (CDataWindowDoc).
//
// Threading: the user-interface thread only.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "shell/controls/DataWindowDoc.h"

struct BulletDocData {
    static constexpr int kOrderColumns = 5;     // the widths kept per order list (column 0 apart)
    static constexpr int kBulletColumns = 3;
    static constexpr int kOrderEntries = 50;
    static constexpr int kLists = 3;

    BulletDocData();

    std::array<int32_t, kOrderColumns> openWidths{60, 60, 80, 100, 120};
    std::array<int32_t, kOrderColumns> outcomeWidths{60, 60, 80, 100, 120};
    std::array<int32_t, kBulletColumns> bulletWidths{60, 100, 80};
    // Per list (open orders, outcome, current bullets): the header order; not stored.
    std::array<std::array<int32_t, kOrderEntries>, kLists> columnOrders{};
    int32_t alwaysOnTop = 0;

    static void Store(const BulletDocData& d, pf::Archive& ar);
    // Throws pf::ArchiveError on the first damaged value.
    static void Load(BulletDocData& d, pf::Archive& ar);
};

class CBulletDoc : public CDataWindowDoc, public BulletDocData {
public:
    static constexpr int32_t kMaxPixels = 16384;

    CBulletDoc();
    ~CBulletDoc() override;

    void Serialize(pf::Archive& ar) override;
    std::vector<uint8_t> StoreToBytes() const override;
    bool LoadFromBytes(std::span<const uint8_t> bytes, std::string* error = nullptr) override;
    void DeleteContents() override;
};
