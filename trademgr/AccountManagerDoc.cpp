/*
 * Converts the window's one setting between memory and its saved form; Store and Load define the
 * layout, and both the archive route and the byte route hand them to the shared record helpers.
 */
#include "trademgr/AccountManagerDoc.h"

// A damaged file still opens the window, from the default (a layout keeps its other windows).
CAccountManagerDoc::CAccountManagerDoc() { SetStartsFromDefaultsWhenRefused(true); }
CAccountManagerDoc::~CAccountManagerDoc() = default;

void CAccountManagerDoc::Store(const AccountManagerSettings& d, pf::Archive& ar) { ar << d.alwaysOnTop; }

// Must read the same fields in the same order as Store writes them.
void CAccountManagerDoc::Load(AccountManagerSettings& d, pf::Archive& ar) { ar >> d.alwaysOnTop; }

void CAccountManagerDoc::Serialize(pf::Archive& ar) { SerializeDocRecord(ar, d_, &Store, &Load); }

void CAccountManagerDoc::DeleteContents() { d_ = AccountManagerSettings(); }

std::vector<uint8_t> CAccountManagerDoc::StoreToBytes() const { return StoreDocRecord(d_, &Store); }

bool CAccountManagerDoc::LoadFromBytes(std::span<const uint8_t> bytes, std::string* error) {
    return LoadDocRecord(bytes, "an account manager", d_, &Load, error);
}
