#pragma once
// CAlertsViewDoc: the document of the triggered-alerts window ("Alerts<n>.ale"), shared by its
// two panes: the always-on-top switch, the lists' font and sixteen colours (each pane's text and
// background, one row colour per general alert kind and per specific alert condition).
//
// File layout (the framework's archive, little-endian, 128 bytes, no header): always on top
// (int32), the LOGFONT's 14 members in the order of their names (60 bytes), the sixteen
// colours in the order of AlertColour (4 bytes each).
//
// Reading is all or nothing: a file of another length, an always-on-top value other than 0 or
// 1, a colour above 0xFFFFFF or an unlikely font refuses the whole file; the window then opens
// from the defaults under a new name and the file stays as it is. Writing goes through a
// temporary file (CDataWindowDoc::WriteToFile).
//
// Threading: the user-interface thread only.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/gdi/Objects.h"
#include "shell/controls/DataWindowDoc.h"

// The sixteen colours, in their file order.
enum AlertColour : int {
    kAlertColourGeneralBack,
    kAlertColourGeneralText,
    kAlertColourSpecificBack,
    kAlertColourVolumeReached,   // kind r
    kAlertColourSpecificText,
    kAlertColourLoses,           // condition '4'
    kAlertColourIncreasesBy,     // condition '0'
    kAlertColourGains,           // condition '3'
    kAlertColourEqualsTo,        // condition '2'
    kAlertColourDecreasesBy,     // condition '1'
    kAlertColourPriceUp,         // kind u
    kAlertColourPriceDown,       // kind d
    kAlertColourIntradayLow,     // kind w
    kAlertColourLocked,          // kind l
    kAlertColourIntradayHigh,    // kind h
    kAlertColourCrossed,         // kind c
    kAlertColourCount
};

using AlertColours = std::array<pf::COLORREF, kAlertColourCount>;

// The colour of a row's kind: a general kind letter (c, l, h, w, r, u, d) or a specific
// condition digit ('0' to '4'); none for any other character.
std::optional<AlertColour> AlertColourOfKind(char kind);
// The general kinds and the specific conditions.
bool IsGeneralAlertKind(char kind);
bool IsSpecificAlertKind(char kind);

struct AlertsViewDocData {
    static constexpr AlertColours kDefaultColours = {
        pf::RGB(255, 255, 255), pf::RGB(0, 0, 0),       pf::RGB(255, 255, 255), pf::RGB(210, 210, 166),
        pf::RGB(0, 0, 0),       pf::RGB(210, 210, 166), pf::RGB(129, 192, 192), pf::RGB(166, 255, 210),
        pf::RGB(191, 191, 223), pf::RGB(191, 225, 223), pf::RGB(255, 159, 159), pf::RGB(192, 192, 192),
        pf::RGB(166, 255, 210), pf::RGB(191, 225, 223), pf::RGB(191, 191, 223), pf::RGB(129, 192, 192)};

    AlertsViewDocData();

    int32_t alwaysOnTop = 0;
    pf::LogFont font;
    AlertColours colours = kDefaultColours;
};

class CAlertsViewDoc : public CDataWindowDoc, public AlertsViewDocData {
public:
    static constexpr size_t kFileBytes = 128;

    CAlertsViewDoc();
    ~CAlertsViewDoc() override;

    void Serialize(pf::Archive& ar) override;
    static void Store(const AlertsViewDocData& d, pf::Archive& ar);
    // Throws pf::ArchiveError at the first damaged value.
    static void Load(AlertsViewDocData& d, pf::Archive& ar);
    std::vector<uint8_t> StoreToBytes() const override;
    bool LoadFromBytes(std::span<const uint8_t> bytes, std::string* error = nullptr) override;
    void DeleteContents() override;

    pf::COLORREF GetColour(AlertColour c) const { return colours[static_cast<size_t>(c)]; }
    void SetColour(AlertColour c, pf::COLORREF v) { colours[static_cast<size_t>(c)] = v; }
    // The row colour of a kind (AlertColourOfKind); none for another character.
    std::optional<pf::COLORREF> ColourOfKind(char kind) const;
};
