#include "options/OptionOrderBoxDoc.h"

#include <numeric>
#include <utility>

#include "shell/controls/WindowRegistry.h"

CSessionText g_OptionBoxSymbol;

namespace {

[[noreturn]] void Refuse(const char* what, int64_t v) {
    throw pf::ArchiveError(std::string(what) + " out of range: " + std::to_string(v));
}

void RequireRange(int64_t v, int64_t lo, int64_t hi, const char* what) {
    if (v < lo || v > hi) Refuse(what, v);
}

void RequireFlag(int32_t v, const char* what) { RequireRange(v, 0, 1, what); }

// A text that goes into frames or lists: bounded and free of control bytes.
void RequireText(const std::string& s, size_t maxBytes, const char* what) {
    if (s.size() > maxBytes) Refuse(what, static_cast<int64_t>(s.size()));
    for (const char c : s)
        if (static_cast<unsigned char>(c) < 0x20) Refuse(what, static_cast<unsigned char>(c));
}

void RequireFont(const pf::LogFont& lf) {
    RequireRange(lf.height, -1000, 1000, "font height");
    RequireRange(lf.width, -1000, 1000, "font width");
    RequireRange(lf.weight, 0, 1000, "font weight");
    RequireRange(lf.escapement, -3600, 3600, "font escapement");
    RequireRange(lf.orientation, -3600, 3600, "font orientation");
}

}  // namespace

OptionOrderBoxDocData::OptionOrderBoxDocData() : m_Font(DefaultDataWindowFont()), m_Symbol(g_OptionBoxSymbol.Get()) {
    std::iota(m_BidColumnOrder.begin(), m_BidColumnOrder.end(), 0);
    std::iota(m_AskColumnOrder.begin(), m_AskColumnOrder.end(), 0);
}

// A refused file opens the window from the defaults under a new name; the file stays as it is.
COptionOrderBoxDoc::COptionOrderBoxDoc() { SetStartsFromDefaultsWhenRefused(true); }
COptionOrderBoxDoc::~COptionOrderBoxDoc() = default;

void COptionOrderBoxDoc::Store(const OptionOrderBoxDocData& d, pf::Archive& ar) {
    StoreDocFont(ar, d.m_Font);
    ar << d.m_Symbol << d.m_LayoutId;
    ar << d.m_TifText << d.m_QualifierText << d.m_OrderTypeText << d.m_OpenCloseText << d.m_ExchangeText;
    ar << d.m_AlwaysOnTop;
    for (int i = 0; i < kColumnOrderEntries; ++i) ar << d.m_BidColumnOrder[i] << d.m_AskColumnOrder[i];
    StoreDocInts(ar, d.m_BidColumnWidths);
    StoreDocInts(ar, d.m_AskColumnWidths);
    ar << d.m_Quantity << d.m_SpareInt << d.m_SpareDouble;
    for (const pf::COLORREF c : d.m_LevelColors) StoreDocColour(ar, c);
    ar << d.m_SpareInt2 << d.m_UseDefaultQuantity << d.m_UsePositionQuantity << d.m_DefaultQuantity;
}

// Each value is checked as it is read; the first error ends the reading and the file is refused.
void COptionOrderBoxDoc::Load(OptionOrderBoxDocData& d, pf::Archive& ar) {
    LoadDocFont(ar, d.m_Font);
    RequireFont(d.m_Font);
    ar >> d.m_Symbol;
    RequireText(d.m_Symbol, kMaxSymbolBytes, "symbol");
    ar >> d.m_LayoutId;
    for (std::string* text : {&d.m_TifText, &d.m_QualifierText, &d.m_OrderTypeText, &d.m_OpenCloseText,
                              &d.m_ExchangeText}) {
        ar >> *text;
        RequireText(*text, kMaxTextBytes, "order text");
    }
    ar >> d.m_AlwaysOnTop;
    RequireFlag(d.m_AlwaysOnTop, "always-on-top flag");
    for (int i = 0; i < kColumnOrderEntries; ++i) {
        ar >> d.m_BidColumnOrder[i] >> d.m_AskColumnOrder[i];
        RequireRange(d.m_BidColumnOrder[i], 0, kColumnOrderEntries - 1, "column order entry");
        RequireRange(d.m_AskColumnOrder[i], 0, kColumnOrderEntries - 1, "column order entry");
    }
    LoadDocInts(ar, d.m_BidColumnWidths);
    LoadDocInts(ar, d.m_AskColumnWidths);
    for (const int32_t w : d.m_BidColumnWidths) RequireRange(w, 0, kMaxPixels, "column width");
    for (const int32_t w : d.m_AskColumnWidths) RequireRange(w, 0, kMaxPixels, "column width");
    ar >> d.m_Quantity >> d.m_SpareInt >> d.m_SpareDouble;
    for (pf::COLORREF& c : d.m_LevelColors) c = LoadDocColour(ar);
    ar >> d.m_SpareInt2 >> d.m_UseDefaultQuantity >> d.m_UsePositionQuantity >> d.m_DefaultQuantity;
    RequireFlag(d.m_UseDefaultQuantity, "default-quantity flag");
    RequireFlag(d.m_UsePositionQuantity, "position-quantity flag");
}

void COptionOrderBoxDoc::Serialize(pf::Archive& ar) {
    SerializeDocRecord<OptionOrderBoxDocData>(ar, *this, &Store, &Load);
}

std::vector<uint8_t> COptionOrderBoxDoc::StoreToBytes() const {
    return StoreDocRecord<OptionOrderBoxDocData>(*this, &Store);
}

bool COptionOrderBoxDoc::LoadFromBytes(std::span<const uint8_t> bytes, std::string* error) {
    return LoadDocRecord<OptionOrderBoxDocData>(bytes, "an option order box", *this, &Load, error);
}

void COptionOrderBoxDoc::DeleteContents() { static_cast<OptionOrderBoxDocData&>(*this) = OptionOrderBoxDocData(); }

bool COptionOrderBoxDoc::OnOpenDocument(const std::string& path) {
    const bool opened = CDataWindowDoc::OnOpenDocument(path);
    m_PathName = GetFilePath();
    return opened;
}

pf::COLORREF COptionOrderBoxDoc::GetLevelColor(int index) const {
    if (index < 0 || index >= kLevelColors) return 0;
    return m_LevelColors[static_cast<size_t>(index)];
}

void COptionOrderBoxDoc::SetLevelColor(int index, pf::COLORREF color) {
    if (index < 0 || index >= kLevelColors) return;
    m_LevelColors[static_cast<size_t>(index)] = color;
}

std::string COptionOrderBoxDoc::DocumentPath(int number) {
    return GetWindowDocumentPath(std::string(kOptionOrderBoxKindName) + std::to_string(number) +
                                 kOptionOrderBoxExtension);
}
