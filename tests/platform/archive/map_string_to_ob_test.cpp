// The framework's string-to-object map: its bytes, a round trip, and the files it refuses.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/archive/MapStringToOb.h"
#include "tests/platform/archive/TestClasses.h"

namespace {

using archive_test::Bytes;
using archive_test::Tiny;

// The map is stored as an object itself, so its bytes start with a class tag, and the map uses up
// index 1 for its class and 2 for itself before the first value is written.
std::vector<uint8_t> Store(const pf::MapStringToOb& m) {
    auto ar = pf::Archive::ForStoring();
    ar.WriteObject(&m);
    return ar.Bytes();
}

std::shared_ptr<pf::MapStringToOb> Load(const std::vector<uint8_t>& bytes) {
    auto ar = pf::Archive::ForLoading(bytes);
    auto m = ar.ReadObjectAs<pf::MapStringToOb>();
    EXPECT_TRUE(ar.AtEnd());
    return m;
}

TEST(MapStringToOb, LayoutSortedByKeyAndRoundTrip) {
    pf::MapStringToOb m;
    m.items["USZ"] = std::make_shared<Tiny>(7);
    m.items["USA"] = std::make_shared<Tiny>(9);
    m.items["USN"] = nullptr;
    // Keys come out sorted although USZ was inserted first. That makes the Tiny under USA the one
    // that defines its class, as index 3, and the one under USZ refers to it with 0x8003. The null
    // under USN is a zero word.
    const auto expected = Bytes{}
                              .cls(0, "CMapStringToOb")
                              .w(3)
                              .b({3}).s("USA").cls(1, "Tiny").d(9)
                              .b({3}).s("USN").w(0)
                              .b({3}).s("USZ").w(0x8003).d(7)   // Tiny's class is index 3
                              .v;
    ASSERT_EQ(Store(m), expected);

    auto back = Load(expected);
    // The size has to be right first: operator[] would add a missing key with a null value, and
    // the USN check below would then pass by mistake.
    ASSERT_EQ(back->items.size(), 3u);
    EXPECT_EQ(std::static_pointer_cast<Tiny>(back->items["USA"])->v, 9);
    EXPECT_EQ(back->items["USN"], nullptr);
    EXPECT_EQ(std::static_pointer_cast<Tiny>(back->items["USZ"])->v, 7);
}

TEST(MapStringToOb, EmptyMapIsTagAndZeroCount) {
    const auto bytes = Store(pf::MapStringToOb{});
    EXPECT_EQ(bytes, Bytes{}.cls(0, "CMapStringToOb").w(0).v);
    EXPECT_TRUE(Load(bytes)->items.empty());
}

TEST(MapStringToOb, RefusesDamagedMaps) {
    // Bytes appends to itself, so each case needs a fresh head.
    const auto head = [] { return Bytes{}.cls(0, "CMapStringToOb"); };
    // Both entries of the repeated key are complete, so the duplicate alone is the reason to
    // refuse. The second case announces 500 entries with 4 bytes behind the count.
    const std::vector<std::pair<const char*, std::vector<uint8_t>>> cases = {
        {"repeated key", head().w(2).b({1}).s("A").w(0).b({1}).s("A").w(0).v},
        {"count past the end", head().w(500).b({1}).s("A").w(0).v},
        {"truncated key", head().w(1).b({5}).s("AB").v},
        {"missing value", head().w(1).b({1}).s("A").v},
        {"unknown value class", head().w(1).b({1}).s("A").cls(1, "NoSuchClass").d(1).v},
    };
    for (const auto& [name, bytes] : cases) {
        auto ar = pf::Archive::ForLoading(bytes);
        EXPECT_THROW(ar.ReadObjectAs<pf::MapStringToOb>(), pf::ArchiveError) << name;
    }
}

}  // namespace
