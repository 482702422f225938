// The Axe window's document against bytes written out by hand.
#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "quotes/HammerDoc.h"
#include "tests/support/ArchiveBytes.h"

namespace {

using Bytes = ArchiveBytes;

// A document with a value of its own in every stored field.
std::vector<uint8_t> Fixture(int32_t tableCount = 3, const std::string& symbol4 = "USIBM") {
    // "ＭＳ Ｐゴシック" in code page 932, padded to 32 bytes.
    std::vector<uint8_t> face = {0x82, 0x6C, 0x82, 0x72, 0x20, 0x82, 0x6F, 0x83, 0x53, 0x83, 0x56, 0x83, 0x62, 0x83, 0x4E};
    face.resize(32, 0);
    Bytes b;
    // Font: character set, clip precision, escapement, face, height (-15), italic (1),
    // orientation, output precision, pitch and family, quality, strike-out, underline, weight
    // (700), width.
    b.u8(128).u8(2).i32(0).raw(face).i32(-15).u8(1).i32(0).u8(3).u8(0x32).u8(1).u8(0).u8(0).i32(700).i32(0);
    b.i32(tableCount);
    b.i32(0).i32(0).i32(1).i32(0);                        // table 3 current
    b.str("USMSFT").str("").str("FRABC").str(symbol4);    // table symbols
    b.i32(42).i32(1);                                     // link id, always on top
    return b.v;
}

TEST(HammerDoc, BytesAreTheHandBuiltFixtureAndRoundTrip) {
    CHammerDoc doc;
    std::string err;
    ASSERT_TRUE(doc.LoadFromBytes(Fixture(), &err)) << err;
    const CHammerDocData& d = doc.Data();
    EXPECT_EQ(d.font.faceName, "ＭＳ Ｐゴシック");
    EXPECT_EQ(d.font.height, -15);
    EXPECT_EQ(d.font.italic, 1);
    EXPECT_EQ(d.font.weight, 700);
    EXPECT_EQ(d.tableCount, 3);
    EXPECT_EQ(d.currentTable, (std::array<int32_t, 4>{0, 0, 1, 0}));
    EXPECT_EQ(d.symbols, (std::array<std::string, 4>{"USMSFT", "", "FRABC", "USIBM"}));
    EXPECT_EQ(d.linkId, 42);
    EXPECT_EQ(d.alwaysOnTop, 1);
    EXPECT_EQ(doc.StoreToBytes(), Fixture()) << "round trip";

    // The colours are not part of the file.
    CHammerDoc coloured;
    ASSERT_TRUE(coloured.LoadFromBytes(Fixture()));
    coloured.Data().background = 0x123456;
    coloured.Data().textBackground = 0x654321;
    coloured.Data().text = 0x00FF00;
    EXPECT_EQ(coloured.StoreToBytes(), Fixture());
    EXPECT_EQ(doc.Data().background, pf::RGB(128, 128, 128));
    EXPECT_EQ(doc.Data().textBackground, pf::RGB(192, 192, 192));
    EXPECT_EQ(doc.Data().text, 0u);
}

TEST(HammerDoc, DefaultsAndDamagedFiles) {
    CHammerDoc fresh;
    const std::vector<uint8_t> defaults = fresh.StoreToBytes();
    // 60 bytes of font, the count, four flags, four empty strings, link id, always on top.
    EXPECT_EQ(defaults.size(), 60u + 4 + 16 + 4 + 8);
    CHammerDoc back;
    ASSERT_TRUE(back.LoadFromBytes(defaults));
    EXPECT_EQ(back.Data().tableCount, 1);
    EXPECT_EQ(back.Data().currentTable, (std::array<int32_t, 4>{1, 0, 0, 0}));
    EXPECT_EQ(back.Data().linkId, -1);
    EXPECT_EQ(back.Data().font.height, -12);

    // Cut anywhere or with bytes after it: refused whole, the document unchanged.
    const std::vector<uint8_t> full = Fixture();
    std::string err;
    for (size_t n : {size_t{0}, size_t{3}, size_t{59}, size_t{70}, full.size() / 2 + 7, full.size() - 1}) {
        EXPECT_FALSE(back.LoadFromBytes(std::span<const uint8_t>(full.data(), n), &err)) << n;
        EXPECT_EQ(back.StoreToBytes(), defaults);
    }
    std::vector<uint8_t> longer = full;
    longer.push_back(0);
    EXPECT_FALSE(back.LoadFromBytes(longer, &err));

    // A count the layout cannot use reads as the nearest it can; an over-long symbol is cut.
    for (auto [stored, read] : {std::pair{0, 1}, std::pair{-3, 1}, std::pair{9, 4}}) {
        ASSERT_TRUE(back.LoadFromBytes(Fixture(stored)));
        EXPECT_EQ(back.Data().tableCount, read);
    }
    ASSERT_TRUE(back.LoadFromBytes(Fixture(2, std::string(30, 'Z'))));
    EXPECT_EQ(back.Data().symbols[3], std::string(19, 'Z'));
}

}  // namespace
