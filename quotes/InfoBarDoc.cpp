#include "quotes/InfoBarDoc.h"

// A damaged file still opens the bar, from the defaults (a layout keeps its other windows).
CInfoBarViewDoc::CInfoBarViewDoc() { SetStartsFromDefaultsWhenRefused(true); }
CInfoBarViewDoc::~CInfoBarViewDoc() = default;

void CInfoBarViewDoc::Store(const InfoBarSettings& d, pf::Archive& ar) { ar << d.alwaysOnTop << d.horizontal; }

void CInfoBarViewDoc::Load(InfoBarSettings& d, pf::Archive& ar) { ar >> d.alwaysOnTop >> d.horizontal; }

void CInfoBarViewDoc::Serialize(pf::Archive& ar) { SerializeDocRecord(ar, d_, &Store, &Load); }

void CInfoBarViewDoc::DeleteContents() { d_ = InfoBarSettings(); }

std::vector<uint8_t> CInfoBarViewDoc::StoreToBytes() const { return StoreDocRecord(d_, &Store); }

bool CInfoBarViewDoc::LoadFromBytes(std::span<const uint8_t> bytes, std::string* error) {
    return LoadDocRecord(bytes, "an info bar", d_, &Load, error);
}
