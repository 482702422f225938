/*
 * Pins down the chart study record: its defaults for each kind, the names it shows, how it copies
 * and removes child records, and its exact archive bytes. A record holds six parallel parameter
 * entries plus two lists of child records, studies and overlays, and most tests set up such a tree
 * and then look at what a copy, a removal or a load leaves of it. The archive tests build the
 * expected bytes by hand with the Put helpers, so that writing and reading are each checked
 * against a fixed layout and not just against each other. The fixture installs a manual clock that
 * stands still during a test.
 */
#include "chartdata/ChartPara.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "chartdata/ChartSingleQuote.h"
#include "platform/base/Clock.h"

namespace {

using Ints = std::array<int32_t, 6>;
using Doubles = std::array<double, 6>;
using Colors = std::array<uint32_t, 6>;

// Collects the six entries into one array so that a test compares them in a single step; DoublesOf
// and ColorsOf do the same for their columns.
Ints IntsOf(const CChartPara& p) {
    Ints r;
    for (int i = 0; i < 6; ++i) r[i] = p.GetIntParam(i);
    return r;
}
Doubles DoublesOf(const CChartPara& p) {
    Doubles r;
    for (int i = 0; i < 6; ++i) r[i] = p.GetDoubleParam(i);
    return r;
}
Colors ColorsOf(const CChartPara& p) {
    Colors r;
    for (int i = 0; i < 6; ++i) r[i] = p.GetColor(i);
    return r;
}

class ChartParaTest : public ::testing::Test {
protected:
    // The clock moves only here, so records made within a test are all made at the same moment.
    void SetUp() override {
        clock_.Advance(123456);
        pf::SetClockSource(&clock_);
    }
    // Must happen before the fixture is destroyed, because clock_ goes with it and the global
    // source would be left pointing at it.
    void TearDown() override { pf::SetClockSource(nullptr); }
    pf::ManualClock clock_;
};

TEST_F(ChartParaTest, DefaultRecord) {
    CChartPara p;
    EXPECT_STREQ(p.GetRuntimeClass().name, "CChartPara");
    EXPECT_EQ(p.GetRuntimeClass().schema, 1);
    EXPECT_EQ(p.GetKind(), 0);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(p.GetEnabled(i), 1);
        EXPECT_EQ(p.GetIntParam(i), 0);
        EXPECT_EQ(p.GetDoubleParam(i), 0.0);
        EXPECT_EQ(p.GetColor(i), 0x00FF00u);
    }
    EXPECT_EQ(p.GetLineWidth(), 3);
    EXPECT_STREQ(p.GetName(), "");
    EXPECT_EQ(p.GetCompareFlag(), 0);
    EXPECT_EQ(p.GetShown(), 1);
    EXPECT_EQ(p.GetPaneWeight(), 1.0);
    EXPECT_EQ(p.GetFlag(), 1);
    EXPECT_TRUE(p.GetStudies().empty());
    EXPECT_TRUE(p.GetOverlays().empty());
    EXPECT_STREQ(p.GetDisplayName(), "");
    // Entries outside 0..5 read 0 and take nothing.
    p.SetIntParam(6, 9);
    // An index clamped to the nearest entry would store this 9 and read it back. The 0 read below
    // also differs from the default colour 0x00FF00, so the index is rejected on both paths.
    p.SetColor(-1, 9);
    EXPECT_EQ(p.GetIntParam(6), 0);
    EXPECT_EQ(p.GetColor(-1), 0u);
}

// The clock stands still here: records made in one millisecond still get ids of their own.
TEST_F(ChartParaTest, IdsDifferWithinOneMillisecond) {
    CChartPara a, b, c(19);
    EXPECT_NE(a.GetId(), b.GetId());
    EXPECT_NE(b.GetId(), c.GetId());
    EXPECT_NE(a.GetId(), c.GetId());
}

// Entries left out of a braced list are 0, so {0xCC6600} stands for one colour followed by five
// zeros, and {} for six zeros. That matters for the colours: a kind in the table has its unused
// entries cleared to 0, while a kind without defaults keeps 0x00FF00 in all six.
TEST_F(ChartParaTest, KindDefaults) {
    struct Case {
        int kind;
        Ints ints;
        Doubles doubles;
        Colors colors;
    } cases[] = {
        {4, {10, 1, 1, 1, 1, 1}, {2, 1, 1, 1, 1, 1}, {0xCC6600}},
        {5, {14, 1, 1, 1, 1, 1}, {}, {0x008000}},
        {6, {14, 70, 30, 1, 1, 1}, {}, {0x808000}},
        {7, {7, 14, 28, 1, 1, 1}, {}, {0x0000FF}},
        {9, {12, 26, 1, 1, 1, 1}, {}, {0xFF42A0}},
        {11, {}, {}, {0xFF00FF}},
        {15, {5, 3, 5, 1, 1, 1}, {}, {0xFF00FF, 0x00C800}},
        {17, {14, 3, 5, 80, 20, 0}, {}, {0xFF0000, 0x0000CB}},
        {19, {12, 26, 9, 1, 1, 1}, {}, {0xFF80FF, 0xFF0000, 0x4040FF}},
        {24, {20, 1, 1, 1, 1, 1}, {}, {0x400080}},
        {36, {10, 2, 1, 1, 1, 1}, {2, 1, 1, 1, 1, 1}, {0xFF0080, 0xFF00FF, 0x808000}},
        {37, {20, 1, 1, 1, 1, 1}, {1.5, 1, 1, 1, 1, 1}, {0x0000FF, 0x808000, 0xFF0080}},
        {38, {0, 1, 1, 1, 1, 1}, {}, {0xFF0000, 0xFF00FF, 0x0080FF}},
        {39, {}, {63, 1, 1, 1, 1, 1}, {0xFF80FF, 0x808080, 0xFF0080}},
        {51, {}, {0, 1, 1, 1, 1, 1}, {0xFF0000, 0x0000FF, 0x0000FF}},
        {52, {5, 10, 20, 30, 40, 50}, {}, {0x800080, 0xD09C24, 0x368930, 0x0000FF, 0xFF0000, 0xFF00FF}},
        {53, {5, 10, 20, 30, 40, 50}, {}, {0x800080, 0xD09C24, 0x368930, 0x0000FF, 0xFF0000, 0xFF00FF}},
        {57, {}, {}, {0xFF80FF}},
        // Kinds the table does not list keep the default record's values.
        {21, {}, {}, {0x00FF00, 0x00FF00, 0x00FF00, 0x00FF00, 0x00FF00, 0x00FF00}},
        {1, {}, {}, {0x00FF00, 0x00FF00, 0x00FF00, 0x00FF00, 0x00FF00, 0x00FF00}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        CChartPara p(c.kind);
        EXPECT_EQ(p.GetKind(), c.kind);
        EXPECT_EQ(IntsOf(p), c.ints);
        EXPECT_EQ(DoublesOf(p), c.doubles);
        EXPECT_EQ(ColorsOf(p), c.colors);
        EXPECT_EQ(p.GetLineWidth(), 3);
        EXPECT_EQ(p.GetEnabled(5), 1);
        EXPECT_STREQ(p.GetName(), "");
        EXPECT_EQ(p.GetCompareFlag(), 0);
    }
    // Kind 56 stands apart from the table because it is given a name and a compare flag, which the
    // loop above expects to be empty and 0.
    CChartPara compare(56);
    EXPECT_STREQ(compare.GetName(), "USQQQ");
    EXPECT_EQ(compare.GetCompareFlag(), 1);
    EXPECT_EQ(compare.GetColor(0), 0xFF0080u);
    EXPECT_EQ(compare.GetColor(1), 0u);
}

// The text is built from the current parameters and shows only some of them: kind 6 holds 14, 70
// and 30 but prints RSI(14). For kind 17 the last integer picks the wording: 0 is fast, 1 is slow,
// and both 2 and 5 give full, the only form that prints the third number. Kinds without a text
// give an empty string on a new record.
TEST_F(ChartParaTest, DisplayNames) {
    struct Case {
        int kind;
        int int5;  // -1: keep the default
        const char* name;
    } cases[] = {
        {4, -1, "BB(10,2.00)"},        {5, -1, "CMO(14)"},       {6, -1, "RSI(14)"},
        {7, -1, "UOS(7,14,28)"},       {8, -1, "VHF(14)"},       {9, -1, "PVO(12,26)"},
        {10, -1, "WR(14)"},            {11, -1, "WSAD"},         {12, -1, "OBV"},
        {13, -1, "POS(12,26)"},        {14, -1, "PVT"},          {15, -1, "KDJ(5,3,5)"},
        {16, -1, "RMI(6,12)"},         {17, -1, "Stochastic fast(14,3)"},
        {17, 1, "Stochastic slow(14,3)"},  {17, 2, "Stochastic full(14,3,5)"},
        {17, 5, "Stochastic full(14,3,5)"}, {18, -1, "DMI(14)"},  {19, -1, "MACD(12,26,9)"},
        {20, -1, "VOLUME"},            {24, -1, "CCI(20)"},      {36, -1, ""},
        {52, -1, ""},                  {56, -1, ""},             {0, -1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CChartPara p(c.kind);
        if (c.int5 >= 0) p.SetIntParam(5, c.int5);
        EXPECT_STREQ(p.GetDisplayName(), c.name);
    }
}

TEST_F(ChartParaTest, DisplayNameStaysWithinItsField) {
    CChartPara p(4);
    // With two decimals 1e300 takes 301 digits and ".00", so the full text would be 6 + 301 + 3 +
    // 1 = 311 characters. It is cut to the field size less one, which leaves room for the
    // terminator.
    p.SetDoubleParam(0, 1e300);
    const std::string name = p.GetDisplayName();
    EXPECT_EQ(name.size(), CChartPara::kDisplayNameSize - 1);
    EXPECT_EQ(name.substr(0, 6), "BB(10,");
    // Other kinds leave what the field holds.
    p.SetKind(36);
    EXPECT_EQ(std::string(p.GetDisplayName()), name);
}

// The copy takes over the id as well, so source and copy both answer 77; code that needs a
// distinct id has to set one.
TEST_F(ChartParaTest, CopyConstructorTakesValuesWithoutChildren) {
    CChartPara src(19);
    src.SetName("USIBM");
    src.SetShown(0);
    src.SetLineWidth(2);
    src.SetCompareFlag(3);
    src.SetEnabled(2, 0);
    src.SetPaneWeight(2.5);
    src.SetFlag(0);
    src.SetId(77);
    src.GetDisplayName();
    src.AddStudy(std::make_shared<CChartPara>(6));

    const CChartPara copy(src);
    EXPECT_EQ(copy.GetKind(), 19);
    EXPECT_EQ(copy.GetId(), 77u);
    EXPECT_STREQ(copy.GetName(), "USIBM");
    EXPECT_EQ(copy.GetShown(), 0);
    EXPECT_EQ(copy.GetLineWidth(), 2);
    EXPECT_EQ(copy.GetCompareFlag(), 3);
    EXPECT_EQ(copy.GetEnabled(2), 0);
    EXPECT_EQ(IntsOf(copy), IntsOf(src));
    EXPECT_EQ(ColorsOf(copy), ColorsOf(src));
    // The source held 2.5 and 0. The copy constructor leaves these two at the values of a default
    // record, unlike CopyFrom, which takes them over.
    EXPECT_EQ(copy.GetPaneWeight(), 1.0);
    EXPECT_EQ(copy.GetFlag(), 1);
    EXPECT_TRUE(copy.GetStudies().empty());
}

// CopyFrom replaces the target's own children with new copies of the source's children. Those
// copies have no children themselves, so the kind 5 record two levels down is lost.
TEST_F(ChartParaTest, CopyFromIsDeepToOneLevel) {
    CChartPara src;
    auto study = std::make_shared<CChartPara>(6);
    study->AddStudy(std::make_shared<CChartPara>(5));  // a grandchild
    src.AddStudy(study);
    src.AddStudy(std::make_shared<CChartPara>(19));
    src.AddOverlay(std::make_shared<CChartPara>(52));
    src.SetPaneWeight(0.4);
    src.SetFlag(7);

    CChartPara dst(17);
    dst.AddStudy(std::make_shared<CChartPara>(4));
    // Watches the old child without owning it. dst is its only owner, so the pointer expires once
    // CopyFrom has dropped the previous list.
    std::weak_ptr<CChartPara> old = dst.GetStudies()[0];
    // Fills the name field with the text of kind 17. After the copy the kind is 0, which writes no
    // text, so the empty name expected below shows that CopyFrom replaced the stored field too.
    dst.GetDisplayName();
    dst.CopyFrom(src);
    EXPECT_TRUE(old.expired());
    EXPECT_EQ(dst.GetKind(), 0);
    EXPECT_STREQ(dst.GetDisplayName(), "");
    ASSERT_EQ(dst.GetStudies().size(), 2u);
    EXPECT_EQ(dst.GetStudies()[0]->GetKind(), 6);
    EXPECT_NE(dst.GetStudies()[0].get(), study.get());
    EXPECT_TRUE(dst.GetStudies()[0]->GetStudies().empty());
    EXPECT_EQ(dst.GetStudies()[1]->GetKind(), 19);
    ASSERT_EQ(dst.GetOverlays().size(), 1u);
    EXPECT_EQ(dst.GetOverlays()[0]->GetKind(), 52);
    EXPECT_EQ(dst.GetPaneWeight(), 0.4);
    EXPECT_EQ(dst.GetFlag(), 7);

    // From itself and from its own child: nothing is read after it is gone.
    dst.CopyFrom(dst);
    EXPECT_EQ(dst.GetStudies().size(), 2u);
    // The source is owned by the very list that is being replaced, so emptying the list first
    // would free the record while it is still needed. The result has no studies because that child
    // lost its own in the copy from src.
    dst.CopyFrom(*dst.GetStudies()[0]);
    EXPECT_EQ(dst.GetKind(), 6);
    EXPECT_TRUE(dst.GetStudies().empty());
}

TEST_F(ChartParaTest, RemovingChildren) {
    CChartPara pane;
    pane.AddOverlay(std::make_shared<CChartPara>(52));
    auto ema = std::make_shared<CChartPara>(53);
    pane.AddOverlay(ema);
    pane.AddOverlay(std::make_shared<CChartPara>(52));

    CChartPara probe(52);
    // Kind 52 starts with 5, 10, 20, 30, 40, 50, so 31 in place of 30 is enough for the probe to
    // match nothing, and all three overlays stay.
    probe.SetIntParam(3, 31);  // one period differs
    pane.RemoveOverlay(probe);
    EXPECT_EQ(pane.GetOverlays().size(), 3u);

    // Enabled flags, colours and names are not compared.
    CChartPara probe2(52);
    probe2.SetEnabled(0, 0);
    probe2.SetColor(0, 1);
    probe2.SetName("x");
    // The width marks the third overlay, which otherwise equals the first. After the removal the
    // marked one is still there at index 1, so one call removes a single record, the earliest
    // match.
    pane.GetOverlays()[2]->SetLineWidth(9);
    pane.RemoveOverlay(probe2);
    ASSERT_EQ(pane.GetOverlays().size(), 2u);
    EXPECT_EQ(pane.GetOverlays()[0].get(), ema.get());
    EXPECT_EQ(pane.GetOverlays()[1]->GetLineWidth(), 9);

    // Kind 52 has 0.0 in this entry. Doubles are part of the comparison, so the probe no longer
    // matches and the list keeps its two records.
    probe2.SetDoubleParam(5, 0.5);
    pane.RemoveOverlay(probe2);
    EXPECT_EQ(pane.GetOverlays().size(), 2u);

    pane.AddStudy(std::make_shared<CChartPara>(6));
    pane.AddStudy(std::make_shared<CChartPara>(17));
    pane.RemoveStudy(CChartPara(17));
    ASSERT_EQ(pane.GetStudies().size(), 1u);
    EXPECT_EQ(pane.GetStudies()[0]->GetKind(), 6);

    pane.RemoveStudyAt(1);  // past the end: nothing
    pane.RemoveOverlayAt(5);
    EXPECT_EQ(pane.GetStudies().size(), 1u);
    EXPECT_EQ(pane.GetOverlays().size(), 2u);
    pane.RemoveOverlayAt(0);
    EXPECT_EQ(pane.GetOverlays()[0]->GetKind(), 52);
    pane.ClearStudies();
    pane.ClearOverlays();
    EXPECT_TRUE(pane.GetStudies().empty());
    EXPECT_TRUE(pane.GetOverlays().empty());

    // A null child is ignored and not stored, so the list stays empty.
    pane.AddStudy(nullptr);
    EXPECT_TRUE(pane.GetStudies().empty());
}

TEST_F(ChartParaTest, SetNameIsBounded) {
    CChartPara p;
    p.SetName(std::string(200, 'N'));
    // The name field is 64 bytes including its terminator, as in the archive layout below, so 63
    // of the 200 letters remain.
    EXPECT_EQ(std::strlen(p.GetName()), 63u);
}

// ---- archive form ----

void Put16(std::vector<uint8_t>& b, uint16_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
// Copies the bits into an integer of the same size, so the shifts give the same byte order on any
// host.
void PutF64(std::vector<uint8_t>& b, double d) {
    uint64_t u;
    std::memcpy(&u, &d, 8);
    for (int i = 0; i < 8; ++i) b.push_back(static_cast<uint8_t>(u >> (8 * i)));
}
void PutText(std::vector<uint8_t>& b, const char* s) {
    for (; *s; ++s) b.push_back(static_cast<uint8_t>(*s));
}
// Writes the tag that introduces a class at its first use: 0xFFFF, the schema, the name's length
// and the letters without a terminator. For CObArray that is 2 + 2 + 2 + 8 = 14 bytes. Later uses
// of the class need just a two-byte reference.
void PutNewClass(std::vector<uint8_t>& b, const char* name, uint16_t schema) {
    Put16(b, 0xFFFF);
    Put16(b, schema);
    Put16(b, static_cast<uint16_t>(std::strlen(name)));
    PutText(b, name);
}

// The fields of a record of kind 6 (RSI) up to and including the compare flag.
void PutRsiFields(std::vector<uint8_t>& b, const char* name, const char* garbage = "") {
    Put32(b, 1);        // flag
    PutF64(b, 2.5);     // pane weight
    Put32(b, 6);        // kind
    Put32(b, 1);        // shown
    Put32(b, 3);        // line width
    const int32_t ints[6] = {14, 70, 30, 1, 1, 1};
    const uint32_t colors[6] = {0x808000, 0, 0, 0, 0, 0};
    // The entries are interleaved: enabled flag, integer, double and colour of entry 0, then the
    // same four for entry 1, and not one column after another.
    for (int i = 0; i < 6; ++i) {
        Put32(b, 1);
        Put32(b, static_cast<uint32_t>(ints[i]));
        PutF64(b, 0.0);
        Put32(b, colors[i]);
    }
    std::vector<uint8_t> nameBytes(64, 0);
    std::memcpy(nameBytes.data(), name, std::strlen(name));
    std::memcpy(nameBytes.data() + std::strlen(name) + 1, garbage, std::strlen(garbage));
    b.insert(b.end(), nameBytes.begin(), nameBytes.end());
    Put32(b, 0);  // compare flag
}

// The object that matches PutRsiFields with the name "USIBM". The weight of 2.5 has to agree with
// the constant there, and the remaining fields come from the defaults of kind 6. The id has four
// different bytes, so a wrong byte order would show.
CChartPara RsiRecord() {
    CChartPara p(6);
    p.SetPaneWeight(2.5);
    p.SetId(0x01020304);
    p.SetName("USIBM");
    return p;
}

TEST_F(ChartParaTest, ArchiveBytesOfARecordWithoutChildren) {
    CChartPara p = RsiRecord();
    auto ar = pf::Archive::ForStoring();
    // Serialize is called directly, so the record gets no class tag of its own and the array class
    // becomes index 1. Through WriteObject the record's class and object would take 1 and 2 first,
    // as in the hand-built record below.
    p.Serialize(ar);

    std::vector<uint8_t> expect;
    PutRsiFields(expect, "USIBM");
    PutNewClass(expect, "CObArray", 0);  // class index 1, the array object index 2
    Put16(expect, 0);                    // no studies
    Put16(expect, 0x8001);               // the same class again; object index 3
    Put16(expect, 0);                    // no overlays
    Put32(expect, 0x01020304);           // id
    EXPECT_EQ(ar.Bytes(), expect);
    // The first array takes a 14-byte class tag and a 2-byte count, the second a 2-byte reference
    // and a count, and the id 4 more: 236 bytes in all.
    EXPECT_EQ(expect.size(), 24u + 6 * 20 + 64 + 4 + 16 + 4 + 4);
}

TEST_F(ChartParaTest, LoadsAHandBuiltRecordWithAChild) {
    std::vector<uint8_t> b;
    PutNewClass(b, "CChartPara", 1);  // class 1, object 2
    PutRsiFields(b, "USIBM", "junk after the name");
    PutNewClass(b, "CObArray", 0);    // class 3, object 4
    Put16(b, 1);
    Put16(b, 0x8001);                 // a CChartPara: object 5
    PutRsiFields(b, "");
    Put16(b, 0x8003);                 // its studies: object 6
    Put16(b, 0);
    Put16(b, 0x8003);                 // its overlays: object 7
    Put16(b, 0);
    Put32(b, 42);                     // the child's id
    Put16(b, 0);                      // a null overlays array: no overlays
    Put32(b, 7);                      // the parent's id

    auto ar = pf::Archive::ForLoading(b);
    auto p = ar.ReadObjectAs<CChartPara>();
    ASSERT_TRUE(p);
    // Being at the end shows that no field was skipped, which the single value checks might not
    // reveal.
    EXPECT_TRUE(ar.AtEnd());
    EXPECT_EQ(p->GetKind(), 6);
    EXPECT_EQ(p->GetPaneWeight(), 2.5);
    EXPECT_EQ(IntsOf(*p), (Ints{14, 70, 30, 1, 1, 1}));
    EXPECT_EQ(p->GetColor(0), 0x808000u);
    EXPECT_STREQ(p->GetName(), "USIBM");
    EXPECT_EQ(p->GetId(), 7u);
    ASSERT_EQ(p->GetStudies().size(), 1u);
    EXPECT_EQ(p->GetStudies()[0]->GetId(), 42u);
    EXPECT_TRUE(p->GetOverlays().empty());
    // The display name is not part of the archive; it is worked out from the loaded kind and
    // parameters when asked for.
    EXPECT_STREQ(p->GetDisplayName(), "RSI(14)");

    // Written again, the name field carries zeros after its terminator.
    auto out = pf::Archive::ForStoring();
    p->GetStudies()[0]->Serialize(out);
    std::vector<uint8_t> head;
    PutRsiFields(head, "");
    EXPECT_TRUE(std::equal(head.begin(), head.end(), out.Bytes().begin()));
}

TEST_F(ChartParaTest, RoundTripKeepsKindsParametersNamesIdsAndOrder) {
    CChartPara pane(0);
    pane.SetId(1000);
    auto s1 = std::make_shared<CChartPara>(17);
    s1->SetIntParam(5, 2);
    s1->SetId(1001);
    s1->AddOverlay(std::make_shared<CChartPara>(36));
    auto s2 = std::make_shared<CChartPara>(4);
    s2->SetDoubleParam(0, 2.5);
    s2->SetShown(0);
    s2->SetId(1002);
    auto o1 = std::make_shared<CChartPara>(56);
    o1->SetName("USMSFT");
    o1->SetCompareFlag(15);
    o1->SetId(1003);
    pane.AddStudy(s1);
    pane.AddStudy(s2);
    pane.AddOverlay(o1);

    auto out = pf::Archive::ForStoring();
    out.WriteObject(&pane);
    out.WriteObject(&pane);  // a document may refer to the same record twice
    auto in = pf::Archive::ForLoading(out.Bytes());
    auto p = in.ReadObjectAs<CChartPara>();
    // The second read returns the same object, not an equal one, because the archive resolves the
    // repeated record to the one it has already loaded.
    EXPECT_EQ(in.ReadObjectAs<CChartPara>(), p);
    EXPECT_TRUE(in.AtEnd());

    EXPECT_EQ(p->GetId(), 1000u);
    ASSERT_EQ(p->GetStudies().size(), 2u);
    ASSERT_EQ(p->GetOverlays().size(), 1u);
    const auto& r1 = *p->GetStudies()[0];
    const auto& r2 = *p->GetStudies()[1];
    EXPECT_EQ(r1.GetKind(), 17);
    EXPECT_EQ(r1.GetId(), 1001u);
    EXPECT_EQ(IntsOf(r1), (Ints{14, 3, 5, 80, 20, 2}));
    ASSERT_EQ(r1.GetOverlays().size(), 1u);
    // The archive keeps children at every level tried here, so this overlay of a study survives,
    // although CopyFrom would have dropped it.
    EXPECT_EQ(r1.GetOverlays()[0]->GetKind(), 36);
    EXPECT_EQ(r2.GetKind(), 4);
    EXPECT_EQ(r2.GetDoubleParam(0), 2.5);
    EXPECT_EQ(r2.GetShown(), 0);
    EXPECT_EQ(p->GetOverlays()[0]->GetKind(), 56);
    EXPECT_STREQ(p->GetOverlays()[0]->GetName(), "USMSFT");
    EXPECT_EQ(p->GetOverlays()[0]->GetCompareFlag(), 15);
    EXPECT_EQ(ColorsOf(*p->GetOverlays()[0]), ColorsOf(*o1));

    // Storing again after a change writes the new children, not the old ones.
    pane.RemoveStudyAt(0);
    auto out2 = pf::Archive::ForStoring();
    out2.WriteObject(&pane);
    auto in2 = pf::Archive::ForLoading(out2.Bytes());
    EXPECT_EQ(in2.ReadObjectAs<CChartPara>()->GetStudies().size(), 1u);
}

TEST_F(ChartParaTest, MalformedArchivesAreRefusedWhole) {
    CChartPara pane(0);
    pane.AddStudy(std::make_shared<CChartPara>(6));
    auto out = pf::Archive::ForStoring();
    out.WriteObject(&pane);
    const auto& good = out.Bytes();
    // Cuts the archive at every seventh length, starting with none at all. Each cut must throw
    // instead of giving back a partly filled record.
    for (size_t n = 0; n < good.size(); n += 7) {
        auto in = pf::Archive::ForLoading(std::span<const uint8_t>(good.data(), n));
        EXPECT_THROW(in.ReadObjectAs<CChartPara>(), pf::ArchiveError) << n;
    }

    // A child that is a bar, not a study record.
    {
        std::vector<uint8_t> b;
        PutRsiFields(b, "");
        PutNewClass(b, "CObArray", 0);
        Put16(b, 1);
        CChartSingleQuote bar;
        auto tmp = pf::Archive::ForStoring();
        tmp.WriteObject(&bar);
        // A stored bar can be spliced in as it is: it starts with its own new-class tag and refers
        // to no earlier index. The array around it is well formed, so only the element's type is
        // wrong.
        b.insert(b.end(), tmp.Bytes().begin(), tmp.Bytes().end());
        Put16(b, 0);
        Put32(b, 1);
        CChartPara p;
        // The bytes carry kind 6, so finding 99 afterwards shows that nothing was assigned before
        // the load failed. Serialize has to read everything first and change the record last.
        p.SetKind(99);
        auto in = pf::Archive::ForLoading(b);
        EXPECT_THROW(p.Serialize(in), pf::ArchiveError);
        EXPECT_EQ(p.GetKind(), 99);  // left as it was
    }
    // The same child twice in one record.
    {
        std::vector<uint8_t> b;
        PutNewClass(b, "CChartPara", 1);  // class 1, object 2
        PutRsiFields(b, "");
        PutNewClass(b, "CObArray", 0);    // class 3, object 4
        Put16(b, 2);
        Put16(b, 0x8001);                 // child: object 5
        PutRsiFields(b, "");
        Put16(b, 0);                      // null arrays
        Put16(b, 0);
        Put32(b, 1);
        // Without the high bit a tag names an object already read, whereas 0x8001 means a new
        // object of class 1. The bytes are valid for the archive itself; the record refuses them
        // because one child may not appear twice in it.
        Put16(b, 5);                      // object 5 again
        Put16(b, 0);
        Put32(b, 2);
        auto in = pf::Archive::ForLoading(b);
        EXPECT_THROW(in.ReadObjectAs<CChartPara>(), pf::ArchiveError);
    }
    // A child that refers back to its parent.
    {
        std::vector<uint8_t> b;
        PutNewClass(b, "CChartPara", 1);  // class 1, object 2
        PutRsiFields(b, "");
        PutNewClass(b, "CObArray", 0);    // class 3, object 4
        Put16(b, 1);
        // Object 2 is already known to the archive while its own fields are being read, so the
        // reference can be resolved. Accepting it would make the record its own study, a ring of
        // shared pointers that is never freed and has no end for code walking the tree.
        Put16(b, 2);                      // the parent, still being read
        Put16(b, 0);
        Put32(b, 2);
        auto in = pf::Archive::ForLoading(b);
        EXPECT_THROW(in.ReadObjectAs<CChartPara>(), pf::ArchiveError);
    }
}

}  // namespace
