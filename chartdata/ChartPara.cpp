/*
 * Holds, copies and archives study descriptions that form a tree through two lists of shared
 * children, studies and overlays. A record can take the defaults of its kind from a table and
 * formats its caption on request. Copying reaches the direct children at most, and removal by
 * probe compares kind and parameters, not ids. Serialize recurses through the child arrays; while
 * loading, a per-thread stack of open records and a flag on each child keep the result a tree, and
 * the record's values change only after its data has been read and checked.
 */
#include "chartdata/ChartPara.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/archive/ObArray.h"
#include "platform/base/Clock.h"

PF_IMPLEMENT_SERIAL(CChartPara, 1)

namespace {

// Records being loaded on this thread, outermost first: a child that points back at one of
// them would make the tree a cycle.
thread_local std::vector<const CChartPara*> t_loading;

// Pushes on entry to a load and pops on exit, also when an exception unwinds, so the stack matches
// the nesting of Serialize calls. A copy would pop twice, hence the deleted copies.
struct LoadingScope {
    explicit LoadingScope(const CChartPara* p) { t_loading.push_back(p); }
    ~LoadingScope() { t_loading.pop_back(); }
    LoadingScope(const LoadingScope&) = delete;
    LoadingScope& operator=(const LoadingScope&) = delete;
};

void WriteChildren(pf::Archive& ar, std::shared_ptr<pf::Object>& holder,
                   const CChartPara::Children& list) {
    if (!holder) holder = std::make_shared<pf::ObArray>();
    auto& arr = static_cast<pf::ObArray&>(*holder);
    arr.items.assign(list.begin(), list.end());
    ar.WriteObject(&arr);
    arr.items.clear();  // the record alone owns its children
}

// Reading the array loads new children through their own Serialize, which is where the nesting
// arises. A null entry fails the cast just as a foreign class does, so the returned list holds no
// nulls.
CChartPara::Children ReadChildren(pf::Archive& ar) {
    std::shared_ptr<pf::Object> obj = ar.ReadObject(&pf::ObArray::classInfo);
    CChartPara::Children out;
    if (!obj) return out;  // a null array holds no children
    auto arr = std::static_pointer_cast<pf::ObArray>(obj);
    if (!arr) throw pf::ArchiveError("CChartPara: children are not a CObArray");
    out.reserve(arr->items.size());
    for (const auto& item : arr->items) {
        auto child = std::dynamic_pointer_cast<CChartPara>(item);
        if (!child) throw pf::ArchiveError("CChartPara: a child is not a CChartPara");
        out.push_back(std::move(child));
    }
    return out;
}

// Needs a size of at least 1. Keeps at most size - 1 bytes and stops at the first NUL: 70
// characters into the 64-byte name leave 63 and a terminator. Clearing the buffer first supplies
// that terminator and removes leftovers of a longer old text, which Serialize would otherwise
// store with the name.
void CopyBounded(std::string_view text, char* dst, size_t size) {
    std::memset(dst, 0, size);
    size_t n = std::min(text.size(), size - 1);
    // An empty view may carry a null pointer, which memchr and memcpy must not be given.
    if (n == 0) return;
    if (const void* nul = std::memchr(text.data(), '\0', n))
        n = static_cast<size_t>(static_cast<const char*>(nul) - text.data());
    std::memcpy(dst, text.data(), n);
}

// A process-wide counter, seeded once from the clock so new ids stay apart from those stored
// by earlier runs: two studies made in the same millisecond never share an id.
uint32_t NextStudyId() {
    static std::atomic<uint32_t> next{pf::GetTickCount()};
    return next.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

CChartPara::CChartPara() : m_id(NextStudyId()) {
    m_enabled.fill(1);
    m_colors.fill(0x00FF00);
}

// The delegated constructor runs first, so a kind that the table lacks keeps six enabled entries,
// zero parameters and the colour 0x00FF00.
CChartPara::CChartPara(int kind) : CChartPara() {
    m_kind = kind;
    ApplyKindDefaults();
}

// The id is copied too, so a copy and its source share it; no new number is drawn.
CChartPara::CChartPara(const CChartPara& other) : pf::Object() { CopyValues(other); }

CChartPara::~CChartPara() = default;

void CChartPara::CopyValues(const CChartPara& other) {
    m_kind = other.m_kind;
    m_id = other.m_id;
    m_name = other.m_name;
    m_compareFlag = other.m_compareFlag;
    m_shown = other.m_shown;
    m_lineWidth = other.m_lineWidth;
    m_enabled = other.m_enabled;
    m_intParams = other.m_intParams;
    m_doubleParams = other.m_doubleParams;
    m_colors = other.m_colors;
    m_displayName.fill('\0');
}

// Each child goes through the copy constructor, which leaves out its own children; null entries
// are dropped.
CChartPara::Children CChartPara::CopyChildren(const Children& from) {
    Children out;
    out.reserve(from.size());
    for (const auto& c : from)
        if (c) out.push_back(std::make_shared<CChartPara>(*c));
    return out;
}

void CChartPara::CopyFrom(const CChartPara& source) {
    // Copies are made before anything of ours is dropped: the source may be our own child.
    Children studies = CopyChildren(source.m_studies);
    Children overlays = CopyChildren(source.m_overlays);
    const double weight = source.m_paneWeight;
    const int32_t flag = source.m_flag;
    if (&source != this) CopyValues(source);
    m_displayName.fill('\0');
    m_paneWeight = weight;
    m_flag = flag;
    // If source was one of our own studies, this assignment may destroy it, so source must not be
    // read from here on.
    m_studies = std::move(studies);
    m_overlays = std::move(overlays);
}

void CChartPara::SetIntParams(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e, int32_t f) {
    m_intParams = {a, b, c, d, e, f};
}

void CChartPara::SetDoubleParams(double a, double b, double c, double d, double e, double f) {
    m_doubleParams = {a, b, c, d, e, f};
}

void CChartPara::SetColors(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t e, uint32_t f) {
    m_colors = {a, b, c, d, e, f};
}

// Looks the kind up and overwrites all ints, doubles and colours of the record; enabled flags,
// line width and shown state stay. A kind without a row changes nothing.
void CChartPara::ApplyKindDefaults() {
    struct Defaults {
        int kind;
        std::array<int32_t, kEntries> ints;
        std::array<double, kEntries> doubles;
        std::array<uint32_t, kEntries> colors;
    };
    static constexpr std::array<double, kEntries> kNoDoubles{};
    static constexpr std::array<int32_t, kEntries> kNoInts{};
    static constexpr std::array<uint32_t, kEntries> kAverageColors{
        0x800080, 0xD09C24, 0x368930, 0x0000FF, 0xFF0000, 0xFF00FF};
    // Entries missing from a braced list become zero. Kind 4 thus gets ints 10,1,1,1,1,1, doubles
    // 2.0 and five 1s, and 0xCC6600 followed by five zero colours, not the 0x00FF00 of the
    // constructor.
    static const Defaults kTable[] = {
        {4, {10, 1, 1, 1, 1, 1}, {2.0, 1, 1, 1, 1, 1}, {0xCC6600}},
        {5, {14, 1, 1, 1, 1, 1}, kNoDoubles, {0x008000}},
        {6, {14, 70, 30, 1, 1, 1}, kNoDoubles, {0x808000}},
        {7, {7, 14, 28, 1, 1, 1}, kNoDoubles, {0x0000FF}},
        {8, {14, 1, 1, 1, 1, 1}, kNoDoubles, {0x00BE00}},
        {9, {12, 26, 1, 1, 1, 1}, kNoDoubles, {0xFF42A0}},
        {10, {14, 1, 1, 1, 1, 1}, kNoDoubles, {0xFF0000}},
        {11, kNoInts, kNoDoubles, {0xFF00FF}},
        {12, kNoInts, kNoDoubles, {0x008C50}},
        {13, {12, 26, 1, 1, 1, 1}, kNoDoubles, {0xC80000}},
        {14, kNoInts, kNoDoubles, {0xFF8000}},
        {15, {5, 3, 5, 1, 1, 1}, kNoDoubles, {0xFF00FF, 0x00C800}},
        {16, {6, 12, 1, 1, 1, 1}, kNoDoubles, {0x0000FF, 0x828200}},
        {17, {14, 3, 5, 80, 20, 0}, kNoDoubles, {0xFF0000, 0x0000CB}},
        {18, {14, 1, 1, 1, 1, 1}, kNoDoubles, {0x919100, 0x0000FF}},
        {19, {12, 26, 9, 1, 1, 1}, kNoDoubles, {0xFF80FF, 0xFF0000, 0x4040FF}},
        {20, kNoInts, kNoDoubles, {0x00A0A0}},
        {24, {20, 1, 1, 1, 1, 1}, kNoDoubles, {0x400080}},
        {36, {10, 2, 1, 1, 1, 1}, {2.0, 1, 1, 1, 1, 1}, {0xFF0080, 0xFF00FF, 0x808000}},
        {37, {20, 1, 1, 1, 1, 1}, {1.5, 1, 1, 1, 1, 1}, {0x0000FF, 0x808000, 0xFF0080}},
        {38, {0, 1, 1, 1, 1, 1}, kNoDoubles, {0xFF0000, 0xFF00FF, 0x0080FF}},
        {39, kNoInts, {63.0, 1, 1, 1, 1, 1}, {0xFF80FF, 0x808080, 0xFF0080}},
        {51, kNoInts, {0.0, 1, 1, 1, 1, 1}, {0xFF0000, 0x0000FF, 0x0000FF}},
        {52, {5, 10, 20, 30, 40, 50}, kNoDoubles, kAverageColors},
        {53, {5, 10, 20, 30, 40, 50}, kNoDoubles, kAverageColors},
        {56, kNoInts, kNoDoubles, {0xFF0080}},
        {57, kNoInts, kNoDoubles, {0xFF80FF}},
    };
    for (const Defaults& d : kTable) {
        if (d.kind != m_kind) continue;
        const auto& i = d.ints;
        const auto& x = d.doubles;
        const auto& c = d.colors;
        SetIntParams(i[0], i[1], i[2], i[3], i[4], i[5]);
        SetDoubleParams(x[0], x[1], x[2], x[3], x[4], x[5]);
        SetColors(c[0], c[1], c[2], c[3], c[4], c[5]);
        // This kind alone also takes a name and a compare flag, so applying the defaults again
        // replaces a name set meanwhile.
        if (m_kind == 56) {
            SetName("USQQQ");
            m_compareFlag = 1;
        }
        return;
    }
}

void CChartPara::SetDisplayName(const char* text) {
    CopyBounded(text, m_displayName.data(), m_displayName.size());
}

// For the kinds with a case below, the caption is rebuilt from the current parameters on each
// call, so a changed period shows at once. The pointer leads into the record's own buffer, which a
// later call, copy or load into this record overwrites.
const char* CChartPara::GetDisplayName() {
    char buf[256];
    const auto& p = m_intParams;
    int n = -1;
    switch (m_kind) {
    case 4: n = std::snprintf(buf, sizeof buf, "BB(%d,%.2f)", p[0], m_doubleParams[0]); break;
    case 5: n = std::snprintf(buf, sizeof buf, "CMO(%d)", p[0]); break;
    case 6: n = std::snprintf(buf, sizeof buf, "RSI(%d)", p[0]); break;
    case 7: n = std::snprintf(buf, sizeof buf, "UOS(%d,%d,%d)", p[0], p[1], p[2]); break;
    case 8: n = std::snprintf(buf, sizeof buf, "VHF(%d)", p[0]); break;
    case 9: n = std::snprintf(buf, sizeof buf, "PVO(%d,%d)", p[0], p[1]); break;
    case 10: n = std::snprintf(buf, sizeof buf, "WR(%d)", p[0]); break;
    case 11: n = std::snprintf(buf, sizeof buf, "WSAD"); break;
    case 12: n = std::snprintf(buf, sizeof buf, "OBV"); break;
    case 13: n = std::snprintf(buf, sizeof buf, "POS(%d,%d)", p[0], p[1]); break;
    case 14: n = std::snprintf(buf, sizeof buf, "PVT"); break;
    case 15: n = std::snprintf(buf, sizeof buf, "KDJ(%d,%d,%d)", p[0], p[1], p[2]); break;
    case 16: n = std::snprintf(buf, sizeof buf, "RMI(%d,%d)", p[0], p[1]); break;
    case 17:
        // The sixth int picks the variant: the defaults 14,3,5,80,20,0 give "Stochastic
        // fast(14,3)", and a 2 in the last place gives "Stochastic full(14,3,5)".
        if (p[5] == 0)
            n = std::snprintf(buf, sizeof buf, "Stochastic fast(%d,%d)", p[0], p[1]);
        else if (p[5] == 1)
            n = std::snprintf(buf, sizeof buf, "Stochastic slow(%d,%d)", p[0], p[1]);
        else
            n = std::snprintf(buf, sizeof buf, "Stochastic full(%d,%d,%d)", p[0], p[1], p[2]);
        break;
    case 18: n = std::snprintf(buf, sizeof buf, "DMI(%d)", p[0]); break;
    case 19: n = std::snprintf(buf, sizeof buf, "MACD(%d,%d,%d)", p[0], p[1], p[2]); break;
    case 20: n = std::snprintf(buf, sizeof buf, "VOLUME"); break;
    case 24: n = std::snprintf(buf, sizeof buf, "CCI(%d)", p[0]); break;
    default: break;
    }
    // A huge width ("%.2f" of 1e300) is cut to the field rather than written past it.
    if (n >= 0) SetDisplayName(buf);
    return m_displayName.data();
}

void CChartPara::AddStudy(std::shared_ptr<CChartPara> study) {
    // A record that owns itself would never be freed, so that is ignored, as is null; equal
    // children may be added more than once.
    if (study && study.get() != this) m_studies.push_back(std::move(study));
}

void CChartPara::AddOverlay(std::shared_ptr<CChartPara> overlay) {
    if (overlay && overlay.get() != this) m_overlays.push_back(std::move(overlay));
}

// Doubles are compared exactly, so a parameter computed another way may not match, and NaN never
// does. Name, colours and id play no part.
bool CChartPara::Matches(const CChartPara& a, const CChartPara& probe) {
    return a.m_kind == probe.m_kind && a.m_intParams == probe.m_intParams &&
           a.m_doubleParams == probe.m_doubleParams;
}

void CChartPara::RemoveMatching(Children& list, const CChartPara& probe) {
    const auto it = std::find_if(list.begin(), list.end(),
                                 [&](const auto& c) { return c && Matches(*c, probe); });
    // Only the first hit goes; of two RSI(14) children the later one stays. The probe is not read
    // after the search, so it may itself be an element of the list.
    if (it != list.end()) list.erase(it);
}

void CChartPara::RemoveStudy(const CChartPara& probe) { RemoveMatching(m_studies, probe); }
void CChartPara::RemoveOverlay(const CChartPara& probe) { RemoveMatching(m_overlays, probe); }

void CChartPara::RemoveStudyAt(size_t index) {
    // An index past the end is ignored, and a negative one converts to a huge size_t and ends the
    // same way.
    if (index < m_studies.size()) m_studies.erase(m_studies.begin() + static_cast<ptrdiff_t>(index));
}

void CChartPara::RemoveOverlayAt(size_t index) {
    if (index < m_overlays.size())
        m_overlays.erase(m_overlays.begin() + static_cast<ptrdiff_t>(index));
}

void CChartPara::ClearStudies() { m_studies.clear(); }
void CChartPara::ClearOverlays() { m_overlays.clear(); }

void CChartPara::SetName(std::string_view name) {
    CopyBounded(name, m_name.data(), m_name.size());
}

// Both branches must keep the same order, which is the stored format: the six entries interleave
// enabled, int, double and colour, the name is 64 raw bytes without a length, and the id comes
// last, after both child arrays. The caption is not stored.
void CChartPara::Serialize(pf::Archive& ar) {
    if (ar.IsStoring()) {
        ar << m_flag << m_paneWeight << m_kind << m_shown << m_lineWidth;
        for (int i = 0; i < kEntries; ++i)
            ar << m_enabled[i] << m_intParams[i] << m_doubleParams[i] << m_colors[i];
        ar.Write(m_name.data(), m_name.size());
        ar << m_compareFlag;
        WriteChildren(ar, m_storeArrays[0], m_studies);
        WriteChildren(ar, m_storeArrays[1], m_overlays);
        ar << m_id;
        return;
    }

    // Everything is read into locals first: a bad archive leaves this record as it was.
    LoadingScope scope(this);
    int32_t flag, kind, shown, lineWidth, compareFlag;
    double weight;
    std::array<int32_t, kEntries> enabled, ints;
    std::array<double, kEntries> doubles;
    std::array<uint32_t, kEntries> colors;
    std::array<char, kNameSize> raw;
    uint32_t id;
    ar >> flag >> weight >> kind >> shown >> lineWidth;
    for (int i = 0; i < kEntries; ++i) ar >> enabled[i] >> ints[i] >> doubles[i] >> colors[i];
    ar.Read(raw.data(), raw.size());
    ar >> compareFlag;
    Children studies = ReadChildren(ar);
    Children overlays = ReadChildren(ar);
    ar >> id;

    // The children must form a tree: no record twice, none that contains its own ancestor.
    for (const Children* list : {&studies, &overlays}) {
        for (const auto& c : *list) {
            // The flag sits on the child, so it catches a record shared between two parents as
            // well as one listed twice here. The stack catches a link back to this record or one
            // above it, which may not carry the flag yet because its own load is still running.
            if (c->m_attached ||
                std::find(t_loading.begin(), t_loading.end(), c.get()) != t_loading.end())
                throw pf::ArchiveError("CChartPara: a child record appears more than once");
            c->m_attached = true;
        }
    }

    m_flag = flag;
    m_paneWeight = weight;
    m_kind = kind;
    m_shown = shown;
    m_lineWidth = lineWidth;
    m_enabled = enabled;
    m_intParams = ints;
    m_doubleParams = doubles;
    m_colors = colors;
    // The stored 64 bytes may lack a NUL; this cuts them to 63 and terminates the text.
    CopyBounded(std::string_view(raw.data(), raw.size()), m_name.data(), m_name.size());
    m_compareFlag = compareFlag;
    m_studies = std::move(studies);
    m_overlays = std::move(overlays);
    m_id = id;
    m_displayName.fill('\0');
}
