/*
 * Stores and restores an outside alert window's settings as a versioned record and checks each
 * value as it is read. Loading goes through Load, which throws on the first bad value, while
 * Serialize and StoreToBytes both write through Store. Serialize first refreshes the two
 * configuration strings from the live control, unless the keep-stored flag holds them back;
 * StoreToBytes writes them as they stand.
 */
#include "alerts/ActiveXAlertsDoc.h"

#include <string>

#include "alerts/ActiveXAlerts.h"

namespace {

[[noreturn]] void Refuse(const std::string& what) { throw pf::ArchiveError(what); }

void LoadConfig(pf::Archive& ar, std::string& s, const char* what) {
    ar >> s;
    if (s.size() > ActiveXAlertsDocData::kMaxConfigBytes) Refuse(std::string(what) + " too long");
    for (const char c : s)
        if (static_cast<unsigned char>(c) < 0x20) Refuse(std::string(what) + " holds a control character");
}

}  // namespace

void ActiveXAlertsDocData::Store(const ActiveXAlertsDocData& d, pf::Archive& ar) {
    // The order is the file format: Load reads the fields in the same sequence, so a new field
    // goes at the end together with a higher version.
    ar << kVersion << d.alwaysOnTop << d.layoutId << d.dataConfig << d.windowConfig;
}

void ActiveXAlertsDocData::Load(ActiveXAlertsDocData& d, pf::Archive& ar) {
    int32_t version = 0;
    ar >> version;
    if (version < 1) return;   // nothing more: the document stays as constructed
    if (version > kVersion) Refuse("unknown version " + std::to_string(version));
    ar >> d.alwaysOnTop >> d.layoutId;
    if (d.alwaysOnTop != 0 && d.alwaysOnTop != 1)
        Refuse("always-on-top switch out of range: " + std::to_string(d.alwaysOnTop));
    // Version 1 records end here, so reading on would run past their data.
    if (version < 2) return;   // the strings keep their defaults
    LoadConfig(ar, d.dataConfig, "data config");
    LoadConfig(ar, d.windowConfig, "window config");
}

// A refused file opens the window from the defaults under a new name; the file stays as it is.
CActiveXAlertsDoc::CActiveXAlertsDoc() { SetStartsFromDefaultsWhenRefused(true); }

CActiveXAlertsDoc::~CActiveXAlertsDoc() = default;

void CActiveXAlertsDoc::RefreshConfigs() {
    if (keepStoredConfig != 0) return;
    // The result can be ignored, since a failed read leaves both strings unchanged.
    CActiveXAlerts::ReadControlConfigs(layoutId, dataConfig, windowConfig);
}

void CActiveXAlertsDoc::Serialize(pf::Archive& ar) {
    if (ar.IsStoring()) RefreshConfigs();
    SerializeDocRecord<ActiveXAlertsDocData>(ar, *this, &ActiveXAlertsDocData::Store, &ActiveXAlertsDocData::Load);
}

std::vector<uint8_t> CActiveXAlertsDoc::StoreToBytes() const {
    return StoreDocRecord<ActiveXAlertsDocData>(*this, &ActiveXAlertsDocData::Store);
}

bool CActiveXAlertsDoc::LoadFromBytes(std::span<const uint8_t> bytes, std::string* error) {
    return LoadDocRecord<ActiveXAlertsDocData>(bytes, "an outside alert window", *this, &ActiveXAlertsDocData::Load,
                                               error);
}

void CActiveXAlertsDoc::DeleteContents() {
    static_cast<ActiveXAlertsDocData&>(*this) = ActiveXAlertsDocData();
    // Not part of the record reset above, so it is set separately; it keeps the default strings
    // from being overwritten by a control's until a window has finished opening.
    keepStoredConfig = 1;
}
