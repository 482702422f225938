/*
 * Maps an alert row's kind character to a colour slot and reads and writes the window's settings
 * as one fixed run of values. Store and Load mirror each other field by field, and the shared
 * record helpers run them for an archive or a byte buffer. Load throws at the first value out of
 * range, so nothing after that value is read.
 */
#include "alerts/AlertsViewDoc.h"

#include <string>

namespace {

[[noreturn]] void Refuse(const std::string& what) { throw pf::ArchiveError(what); }

// Both limits are allowed values. The 64-bit argument keeps an unsigned colour positive:
// 0xFF000000 arrives as 4278190080 and fails the upper limit.
void RequireRange(int64_t v, int64_t lo, int64_t hi, const char* what) {
    if (v < lo || v > hi) Refuse(std::string(what) + " out of range: " + std::to_string(v));
}

}  // namespace

std::optional<AlertColour> AlertColourOfKind(char kind) {
    switch (kind) {
        case 'c': return kAlertColourCrossed;
        case 'l': return kAlertColourLocked;
        case 'h': return kAlertColourIntradayHigh;
        case 'w': return kAlertColourIntradayLow;
        case 'r': return kAlertColourVolumeReached;
        case 'u': return kAlertColourPriceUp;
        case 'd': return kAlertColourPriceDown;
        case '0': return kAlertColourIncreasesBy;
        case '1': return kAlertColourDecreasesBy;
        case '2': return kAlertColourEqualsTo;
        case '3': return kAlertColourGains;
        case '4': return kAlertColourLoses;
        default: return std::nullopt;
    }
}

bool IsSpecificAlertKind(char kind) { return kind >= '0' && kind <= '4'; }
// The digits have colours too, so they must be excluded first: 'c' passes, while '2' fails as a
// specific condition and 'x' for want of a colour.
bool IsGeneralAlertKind(char kind) { return !IsSpecificAlertKind(kind) && AlertColourOfKind(kind).has_value(); }

AlertsViewDocData::AlertsViewDocData() : font(DefaultDataWindowFont()) {}

// A refused file opens the window from the defaults under a new name; the file stays as it is.
CAlertsViewDoc::CAlertsViewDoc() { SetStartsFromDefaultsWhenRefused(true); }

CAlertsViewDoc::~CAlertsViewDoc() = default;

// The order of these writes is the file format; a change here needs the same change in Load.
void CAlertsViewDoc::Store(const AlertsViewDocData& d, pf::Archive& ar) {
    ar << d.alwaysOnTop;
    StoreDocFont(ar, d.font);
    for (const pf::COLORREF c : d.colours) StoreDocColour(ar, c);
}

// Values go into d before they are checked, so after a throw d holds a mix of old and new fields.
void CAlertsViewDoc::Load(AlertsViewDocData& d, pf::Archive& ar) {
    ar >> d.alwaysOnTop;
    RequireRange(d.alwaysOnTop, 0, 1, "always-on-top switch");
    LoadDocFont(ar, d.font);
    // A font a font dialog could have given.
    RequireRange(d.font.height, -1000, 1000, "font height");
    RequireRange(d.font.width, -1000, 1000, "font width");
    RequireRange(d.font.weight, 0, 1000, "font weight");
    RequireRange(d.font.escapement, -3600, 3600, "font escapement");
    RequireRange(d.font.orientation, -3600, 3600, "font orientation");
    for (pf::COLORREF& c : d.colours) {
        c = LoadDocColour(ar);
        RequireRange(static_cast<int64_t>(c), 0, 0xFFFFFF, "colour");
    }
}

void CAlertsViewDoc::Serialize(pf::Archive& ar) { SerializeDocRecord<AlertsViewDocData>(ar, *this, &Store, &Load); }

std::vector<uint8_t> CAlertsViewDoc::StoreToBytes() const { return StoreDocRecord<AlertsViewDocData>(*this, &Store); }

bool CAlertsViewDoc::LoadFromBytes(std::span<const uint8_t> bytes, std::string* error) {
    return LoadDocRecord<AlertsViewDocData>(bytes, "an Alerts window", *this, &Load, error);
}

// Assigning through the data base class resets the switch, font and colours and leaves the rest of
// the document object alone.
void CAlertsViewDoc::DeleteContents() { static_cast<AlertsViewDocData&>(*this) = AlertsViewDocData(); }

std::optional<pf::COLORREF> CAlertsViewDoc::ColourOfKind(char kind) const {
    const std::optional<AlertColour> c = AlertColourOfKind(kind);
    if (!c) return std::nullopt;
    return GetColour(*c);
}
