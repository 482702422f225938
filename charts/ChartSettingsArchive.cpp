/*
 * Builds, copies and archives the chart settings record and the field groups stored around it. The
 * plain fields carry no tags, so each Store function and its Load counterpart must keep the same
 * order and widths. LoadStudyRecords and LoadWholeChartKey change their target only after the
 * checks have passed. The colour, font and study default loaders write into the target as they
 * read, so after a throw the caller must discard it.
 */
#include "charts/ChartSettingsArchive.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "charts/ChartPane.h"
#include "platform/archive/ObArray.h"
#include "platform/base/Codepage.h"

namespace {

// The two ranges are the first bytes of two-byte characters in code page 932; the bytes 0xA0 to
// 0xDF between them stand alone.
bool IsLeadByte(uint8_t c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

std::shared_ptr<CChartPara> CopyRecord(const CChartPara& from) {
    auto copy = std::make_shared<CChartPara>();
    copy->CopyFrom(from);
    return copy;
}

CChartPara::Children CopyRecords(const CChartPara::Children& from) {
    CChartPara::Children out;
    out.reserve(from.size());
    // Null entries are dropped, so the copy can be shorter than the source and indexes need not
    // match.
    for (const auto& r : from)
        if (r) out.push_back(CopyRecord(*r));
    return out;
}

}  // namespace

// ---- study defaults ----

void SetStudyDefaults(StudyDefaultsTable& t, int kind, int32_t i1, int32_t i2, int32_t i3, int32_t e1, int32_t e2,
                      int32_t e3, double d1) {
    if (kind < 0 || kind >= kStudyKindCount) return;
    StudyDefaults& d = t[static_cast<size_t>(kind)];
    d.intParam = {i1, i2, i3, 0, 0, 0};
    d.enabled = {e1, e2, e3, 1, 1, 1};
    d.doubleParam = {d1, 0.0, 0.0};
}

void SetStudyColours(StudyDefaultsTable& t, int kind, pf::COLORREF c1, pf::COLORREF c2, pf::COLORREF c3) {
    if (kind < 0 || kind >= kStudyKindCount) return;
    t[static_cast<size_t>(kind)].colour = {c1, c2, c3, 0, 0, 0};
}

// Kinds that get no values here stay all zero. Kinds given only colours, such as 11, also keep
// their enabled flags at 0, because only SetStudyDefaults sets those.
StudyDefaultsTable MakeStudyDefaults(double keltnerFactor) {
    StudyDefaultsTable t{};
    auto both = [&t](int kind, int32_t i1, int32_t i2, int32_t i3, double d1, pf::COLORREF c1, pf::COLORREF c2,
                     pf::COLORREF c3) {
        SetStudyDefaults(t, kind, i1, i2, i3, 1, 1, 1, d1);
        SetStudyColours(t, kind, c1, c2, c3);
    };
    both(4, 10, 2, 0, 2.0, 0xCC6600, 0xFF, 0xFF);
    both(5, 14, 0, 0, 0.0, 0x8000, 0xFF, 0xFF);
    both(6, 14, 70, 30, 0.0, 0x808000, 0xFF, 0xFF);
    both(7, 7, 28, 14, 0.0, 0xFF, 0xFF, 0xFF);
    both(8, 14, 0, 0, 0.0, 0xBE00, 0xFF, 0xFF);
    both(9, 12, 26, 0, 0.0, 0xFF42A0, 0xFF, 0xFF);
    both(10, 14, 0, 0, 0.0, 0xFF0000, 0xFF, 0xFF);
    SetStudyColours(t, 11, 0xFF00FF, 0xFF, 0xFF);
    SetStudyColours(t, 12, 0x8C50, 0xFF, 0xFF);
    both(13, 12, 26, 0, 0.0, 0xC80000, 0xFF, 0xFF);
    SetStudyColours(t, 14, 0xFF8000, 0xFF, 0xFF);
    both(15, 5, 3, 5, 0.0, 0xFF00FF, 0xC800, 0xFF);
    both(16, 6, 12, 0, 0.0, 0xFF, 0x828200, 0xFF);
    both(17, 14, 3, 5, 0.0, 0xFF0000, 0xCB, 0xFF);
    // Must follow the call above, which resets doubleParam[1] and doubleParam[2] to 0.
    t[17].doubleParam[1] = 80.0;
    t[17].doubleParam[2] = 20.0;
    both(18, 14, 0, 0, 0.0, 0x919100, 0xFF, 0);
    both(19, 12, 26, 9, 0.0, 0xFF80FF, 0xFF0000, 0x4040FF);
    SetStudyColours(t, 20, 0xA0A0, 0xFF, 0xFF);
    both(24, 20, 0, 0, 0.0, 0x400080, 0xFF, 0xFF);
    both(36, 10, 2, 0, 2.0, 0xFF0080, 0xFF00FF, 0x808000);
    // Set without the helper because the first three enabled flags of this kind are 0, while the
    // helper passes 1 for them.
    SetStudyDefaults(t, 37, 20, 0, 0, 0, 0, 0, keltnerFactor);
    SetStudyColours(t, 37, 0xFF, 0x808000, 0xFF0080);
    both(38, 255, 255, 255, 0.0, 0xFF0000, 0xFF00FF, 0x80FF);
    both(39, 0, 0, 0, 63.0, 0xFF80FF, 0x808080, 0xFF0080);
    both(51, 0, 0, 0, 0.0, 0xFF0000, 0xFF, 0xFF);
    for (int kind : {52, 53}) {
        // The two kinds differ only in the first parameter, 2 for kind 52 and 5 for kind 53. The
        // call zeroes the upper three parameters and colours, so they are filled in afterwards.
        both(kind, kind == 52 ? 2 : 5, 20, 10, 0.0, 0x800080, 0xD09C24, 0x368930);
        StudyDefaults& d = t[static_cast<size_t>(kind)];
        d.intParam[3] = 30;
        d.intParam[4] = 40;
        d.intParam[5] = 50;
        d.doubleParam[1] = 3.0;
        d.colour[3] = 0xFF;
        d.colour[4] = 0xFF0000;
        d.colour[5] = 0xFF00FF;
    }
    both(56, 0, 0, 0, 1.0, 0xFF0080, 0xFF, 0xFF);
    t[56].symbolText = "USYHOO";
    t[56].symbolKind = 1;
    both(57, 0, 0, 0, 0.0, 0xFF0000, 0xFF, 0xFF);
    return t;
}

// ---- the settings record ----

ChartSettings::ChartSettings() : studyDefaults(MakeStudyDefaults(1.5)) {}

// The default constructor does not run here, so the table of defaults is not built only to be
// overwritten; the assignment fills every field except storeArray.
ChartSettings::ChartSettings(const ChartSettings& other) { *this = other; }

ChartSettings& ChartSettings::operator=(const ChartSettings& other) {
    if (this == &other) return *this;
    chartKind = other.chartKind;
    chartStyle = other.chartStyle;
    mainStudy.CopyFrom(other.mainStudy);
    studies = CopyRecords(other.studies);
    pfReversal = other.pfReversal;
    ticksPerCandle = other.ticksPerCandle;
    spreadPriceType = other.spreadPriceType;
    pfBoxFixed = other.pfBoxFixed;
    pfBoxSize = other.pfBoxSize;
    spreadMultiplier2 = other.spreadMultiplier2;
    spreadMultiplier1 = other.spreadMultiplier1;
    autoPriceRange = other.autoPriceRange;
    priceRangeHigh = other.priceRangeHigh;
    priceRangeLow = other.priceRangeLow;
    legendBox = other.legendBox;
    studyDefaults = other.studyDefaults;
    return *this;
}

// The price pane's record has no move of its own; its children are moved, not copied.
ChartSettings::ChartSettings(ChartSettings&& other) noexcept { *this = std::move(other); }

ChartSettings& ChartSettings::operator=(ChartSettings&& other) noexcept {
    // Without this check a self-move would reach other.studies.clear() and drop the object's own
    // pane records.
    if (this == &other) return *this;
    // These local lists share ownership of the children, so the records survive when the source's
    // lists are cleared.
    CChartPara::Children mainStudies = other.mainStudy.GetStudies();
    CChartPara::Children mainOverlays = other.mainStudy.GetOverlays();
    other.mainStudy.ClearStudies();
    other.mainStudy.ClearOverlays();
    mainStudy.CopyFrom(other.mainStudy);   // values only: its children were taken above
    for (auto& r : mainStudies) mainStudy.AddStudy(std::move(r));
    for (auto& r : mainOverlays) mainStudy.AddOverlay(std::move(r));
    studies = std::move(other.studies);
    // A moved-from vector has no guaranteed content; clearing makes the source empty for certain.
    other.studies.clear();
    chartKind = other.chartKind;
    chartStyle = other.chartStyle;
    pfReversal = other.pfReversal;
    ticksPerCandle = other.ticksPerCandle;
    spreadPriceType = other.spreadPriceType;
    pfBoxFixed = other.pfBoxFixed;
    pfBoxSize = other.pfBoxSize;
    spreadMultiplier2 = other.spreadMultiplier2;
    spreadMultiplier1 = other.spreadMultiplier1;
    autoPriceRange = other.autoPriceRange;
    priceRangeHigh = other.priceRangeHigh;
    priceRangeLow = other.priceRangeLow;
    legendBox = other.legendBox;
    studyDefaults = std::move(other.studyDefaults);
    return *this;
}

ChartSettings::~ChartSettings() = default;

void SaveStudiesFromPanes(ChartSettings& s, CChartPane* const* panes, int count, bool withChildren) {
    s.studies.clear();
    // With no panes the study list ends up empty, while mainStudy keeps its earlier content.
    if (panes == nullptr || count <= 0) return;
    // Starts at 1 because pane 0 is the price pane, which goes into mainStudy below.
    for (int i = 1; i < count; ++i) {
        const CChartPane* pane = panes[i];
        if (pane == nullptr || (pane->Kind >= 1 && pane->Kind <= 3)) continue;
        auto rec = CopyRecord(pane->Para);
        // Set explicitly, so the height ratio does not depend on what CopyFrom carries over.
        rec->SetPaneWeight(pane->Para.GetPaneWeight());
        if (withChildren) {
            // Removes children that came along with the copied record, so that the tabs' current
            // records replace them instead of being added to them.
            rec->ClearStudies();
            for (const auto& tab : pane->Tabs)
                if (tab) rec->AddStudy(std::make_shared<CChartPara>(tab->Para));
        }
        s.studies.push_back(std::move(rec));
    }
    const CChartPane* price = panes[0];
    // Without a price pane the study list has already been rebuilt, but mainStudy is left as it
    // was.
    if (price == nullptr) return;
    s.mainStudy.CopyFrom(price->Para);
    s.mainStudy.SetPaneWeight(price->Para.GetPaneWeight());
    if (!withChildren) return;
    s.mainStudy.ClearOverlays();
    for (const auto& ov : price->Overlays)
        if (ov) s.mainStudy.AddOverlay(std::make_shared<CChartPara>(ov->Para));
    s.mainStudy.ClearStudies();
    for (const auto& tab : price->Tabs)
        if (tab) s.mainStudy.AddStudy(std::make_shared<CChartPara>(tab->Para));
}

// ---- archive pieces ----

void RequireRange(int32_t v, int32_t lo, int32_t hi, const char* what) {
    // Both bounds are allowed values: with 0 and 1, a flag of 2 or -1 throws.
    if (v < lo || v > hi) throw pf::ArchiveError(std::string(what) + " out of range: " + std::to_string(v));
}

void RequireFinite(double v, const char* what) {
    // Infinities fail this test as well as NaN, although the message names only the latter.
    if (!std::isfinite(v)) throw pf::ArchiveError(std::string(what) + " out of range: not a number");
}

void StoreChartColours(pf::Archive& ar, const std::array<pf::COLORREF, kChartColourCount>& c) {
    for (int i = 0; i < 10; ++i) ar << static_cast<uint32_t>(c[static_cast<size_t>(i)]);
    // Twelve values for eleven colours. Leaving out the repeated one would shift every field that
    // follows it in the file.
    ar << static_cast<uint32_t>(c[5]) << static_cast<uint32_t>(c[10]);
}

void LoadChartColours(pf::Archive& ar, std::array<pf::COLORREF, kChartColourCount>& c) {
    uint32_t v = 0;
    for (int i = 0; i < 10; ++i) {
        ar >> v;
        c[static_cast<size_t>(i)] = v;
    }
    ar >> v;
    c[5] = v;
    ar >> v;
    c[10] = v;
}

void StoreFixedText(pf::Archive& ar, std::string_view utf8, size_t size, bool terminated) {
    const std::string cp = pf::Utf8ToCp932(utf8);
    // A terminated field needs a size of at least 1, since size - 1 would wrap around at 0.
    const size_t room = terminated ? size - 1 : size;
    size_t n = 0;
    while (n < cp.size()) {
        const size_t len = IsLeadByte(static_cast<uint8_t>(cp[n])) ? 2 : 1;
        // A two-byte character that does not fit whole is left out. With room for 16 bytes, 15
        // single bytes followed by a two-byte character stop at n = 15, and the last byte stays
        // zero.
        if (n + len > room) break;
        n += len;
    }
    // The zero fill supplies both padding and terminator. The whole buffer is written, so the
    // field has the same length for any text.
    std::vector<char> buf(size, '\0');
    std::memcpy(buf.data(), cp.data(), n);
    ar.Write(buf.data(), size);
}

std::string LoadFixedText(pf::Archive& ar, size_t size) {
    std::vector<char> buf(size + 1, '\0');   // the extra byte terminates a full field
    ar.Read(buf.data(), size);
    // Text ends at the first zero byte, so the padding does not become part of the string.
    return pf::Cp932ToUtf8(std::string_view(buf.data(), std::strlen(buf.data())));
}

// Measured in code page bytes, not UTF-8 bytes: 16 bytes still fit the field, 17 need the trailer.
bool ChartKeyNeedsTrailer(const std::string& key) { return pf::Utf8ToCp932(key).size() > kChartKeyBytes; }

void StoreWholeChartKey(pf::Archive& ar, const std::string& key) {
    std::string cp = pf::Utf8ToCp932(key);
    // Keeps the length within the limit that LoadWholeChartKey accepts.
    if (cp.size() > kChartKeyMaxBytes) cp.resize(kChartKeyMaxBytes);
    ar << static_cast<int32_t>(cp.size());
    ar.Write(cp.data(), cp.size());
}

void LoadWholeChartKey(pf::Archive& ar, std::string& key) {
    int32_t len = 0;
    ar >> len;
    // The negative test comes first because the cast to size_t would turn -1 into a huge number.
    // Checking against the bytes left in the archive, before anything is allocated, rejects a bad
    // length with a clear message.
    if (len < 0 || static_cast<size_t>(len) > kChartKeyMaxBytes || static_cast<size_t>(len) > ar.Remaining())
        throw pf::ArchiveError("symbol key length out of range: " + std::to_string(len));
    std::string cp(static_cast<size_t>(len), '\0');
    ar.Read(cp.data(), cp.size());
    // A key is held in memory as zero-terminated text, so a zero byte inside it would cut it short
    // there.
    if (cp.find('\0') != std::string::npos) throw pf::ArchiveError("symbol key holds a zero byte");
    std::string whole = pf::Cp932ToUtf8(cp);
    // On entry key holds the text read from the fixed field, and the trailer must begin with it.
    // This works in UTF-8 because a field cut at a character boundary converts to a true prefix.
    // An empty key matches any trailer.
    if (whole.compare(0, key.size(), key) != 0) throw pf::ArchiveError("symbol key trailer does not match");
    key = std::move(whole);
}

void StoreChartFont(pf::Archive& ar, std::string_view face, int32_t height, int32_t weight, int32_t italic) {
    StoreFixedText(ar, face, kChartFaceBytes, true);
    ar << height << weight << italic;
}

void LoadChartFont(pf::Archive& ar, std::string& face, int32_t& height, int32_t& weight, int32_t& italic) {
    face = LoadFixedText(ar, kChartFaceBytes);
    ar >> height >> weight >> italic;
    // Checked after all three values are read. A negative height is accepted down to -1000.
    RequireRange(height, -1000, 1000, "font height");
    RequireRange(weight, 0, 1000, "font weight");
    RequireRange(italic, 0, 1, "font italic flag");
}

void StoreStudyDefaults(pf::Archive& ar, const StudyDefaultsTable& t) {
    for (const StudyDefaults& d : t) {
        // The order is the file layout: 24 bytes of parameters, 24 of flags, the first double at
        // offset 48, 24 bytes of colours at 56 and the last two doubles at 80, 96 in all. The
        // first double stands apart from the other two, so it cannot be folded into one loop.
        for (int32_t v : d.intParam) ar << v;
        for (int32_t v : d.enabled) ar << v;
        ar << d.doubleParam[0];
        for (pf::COLORREF c : d.colour) ar << static_cast<uint32_t>(c);
        ar << d.doubleParam[1] << d.doubleParam[2];
    }
}

void LoadStudyDefaults(pf::Archive& ar, StudyDefaultsTable& t) {
    for (StudyDefaults& d : t) {
        for (int32_t& v : d.intParam) ar >> v;
        for (int32_t& v : d.enabled) ar >> v;
        ar >> d.doubleParam[0];
        for (pf::COLORREF& c : d.colour) {
            // Read through a 32-bit variable so that the width in the file matches the cast in
            // StoreStudyDefaults.
            uint32_t v = 0;
            ar >> v;
            c = v;
        }
        ar >> d.doubleParam[1] >> d.doubleParam[2];
        for (double v : d.doubleParam) RequireFinite(v, "study default");
    }
}

void StoreStudyRecords(pf::Archive& ar, const ChartSettings& s) {
    ar.WriteObject(&s.mainStudy);
    auto arr = std::make_shared<pf::ObArray>();
    // The array shares the records with the settings; nothing is copied for the save.
    arr->items.assign(s.studies.begin(), s.studies.end());
    // Keeps the array alive after this function returns. If it were freed, another object could
    // get its address while the archive still refers to it. The next save from this record
    // replaces it.
    s.storeArray = arr;
    ar.WriteObject(arr.get());
}

void LoadStudyRecords(pf::Archive& ar, ChartSettings& s) {
    std::shared_ptr<CChartPara> main = ar.ReadObjectAs<CChartPara>();
    if (!main) throw pf::ArchiveError("chart settings: no price pane record");
    std::shared_ptr<pf::ObArray> arr = ar.ReadObjectAs<pf::ObArray>();
    if (!arr) throw pf::ArchiveError("chart settings: no study pane records");
    CChartPara::Children studies;
    studies.reserve(arr->items.size());
    for (const auto& item : arr->items) {
        // The class must be tested here because static_pointer_cast below checks nothing.
        if (!item || !item->IsKindOf(CChartPara::classInfo))
            throw pf::ArchiveError("chart settings: a study pane record of another class");
        studies.push_back(std::static_pointer_cast<CChartPara>(item));
    }
    // Reached only when both objects and every item have passed, so a refused file leaves the
    // settings untouched. The price record is copied into the member, while the pane records are
    // taken over as read.
    s.mainStudy.CopyFrom(*main);
    s.studies = std::move(studies);
}
