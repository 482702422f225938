#pragma once
// CAccelOrderOb: the order template a hotkey applies in an order window (price base and
// offset, shares, route, type, time in force, qualifier, MMID, display, repeat count, the quick
// order dialog first, the advanced route selection), bound to the hotkey by its key text.
// g_HotkeyOrderList holds every template and is stored in "KeyBoardPara.txt" as an archive of
// the list: a count, then each template as an object of class "CAccelOrderOb", schema 1.
//
// Reading is all or nothing: a damaged file (short, another class, a count past the bytes,
// bytes left over) is refused and the list keeps what it held. The file is rewritten through
// a temporary file and a rename.
//
// Threading: user-interface thread only (the configuration command replaces the list while
// its dialog is modal, so no hotkey command runs meanwhile).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/archive/Archive.h"

class CAccelOrderOb : public pf::Object {
    PF_DECLARE_SERIAL(CAccelOrderOb)
public:
    static constexpr int kScanRoutes = 50;
    static constexpr size_t kScanSlot = 8;   // a text of at most 6 characters and its terminator
    static constexpr size_t kScanStored = 7; // bytes of a slot the archive carries

    CAccelOrderOb();
    CAccelOrderOb(const CAccelOrderOb&) = default;
    CAccelOrderOb& operator=(const CAccelOrderOb&) = default;

    void Serialize(pf::Archive& ar) override;

    char GetPriceBase() const { return m_cPriceBase; }
    void SetPriceBase(char v) { m_cPriceBase = v; }
    double GetDollarOffset() const { return m_dDollarOffset; }
    void SetDollarOffset(double v) { m_dDollarOffset = v; }
    char GetSharesMode() const { return m_cSharesMode; }
    void SetSharesMode(char v) { m_cSharesMode = v; }
    int32_t GetShares() const { return m_nShares; }
    void SetShares(int32_t v) { m_nShares = v; }
    std::string GetRoute() const { return m_strRoute; }
    void SetRoute(std::string_view v) { m_strRoute = v; }
    std::string GetOrderType() const { return m_strOrderType; }
    void SetOrderType(std::string_view v) { m_strOrderType = v; }
    char GetTif() const { return m_cTif; }
    void SetTif(char v) { m_cTif = v; }
    std::string GetQualifier() const { return m_strQualifier; }
    void SetQualifier(std::string_view v) { m_strQualifier = v; }
    int32_t GetMinutes() const { return m_nMinutes; }
    void SetMinutes(int32_t v) { m_nMinutes = v; }
    std::string GetKeyText() const { return m_strKeyText; }
    void SetKeyText(std::string_view v) { m_strKeyText = v; }
    std::string GetName() const { return m_strName; }
    void SetName(std::string_view v) { m_strName = v; }
    std::string GetMmid() const { return m_strMmid; }
    void SetMmid(std::string_view v) { m_strMmid = v; }
    double GetPercentOffset() const { return m_dPercentOffset; }
    void SetPercentOffset(double v) { m_dPercentOffset = v; }
    int32_t GetPlus() const { return m_nPlus; }
    void SetPlus(int32_t v) { m_nPlus = v; }
    int32_t GetMinus() const { return m_nMinus; }
    void SetMinus(int32_t v) { m_nMinus = v; }
    int32_t GetDollarMode() const { return m_nDollarMode; }
    void SetDollarMode(int32_t v) { m_nDollarMode = v; }
    int32_t GetPercentMode() const { return m_nPercentMode; }
    void SetPercentMode(int32_t v) { m_nPercentMode = v; }
    int32_t GetFrequency() const { return m_nFrequency; }
    void SetFrequency(int32_t v) { m_nFrequency = v; }
    int32_t GetSeparateWindow() const { return m_nSeparateWindow; }
    void SetSeparateWindow(int32_t v) { m_nSeparateWindow = v; }
    char GetDisplay() const { return m_cDisplay; }
    void SetDisplay(char v) { m_cDisplay = v; }
    int32_t GetAdvancedMode() const { return m_nAdvancedMode; }
    void SetAdvancedMode(int32_t v) { m_nAdvancedMode = v; }
    // Route-scan slots 0..49; a text is cut to 6 characters. An index outside the slots is
    // ignored (empty text on reading).
    void SetScanRoute(int index, std::string_view route);
    std::string GetScanRoute(int index) const;
    void ClearScanRoutes();

    // The price of an order made from this template on `base` (the window's last, bid or ask):
    // plus before minus, the dollar offset before the percent one; the base itself when no
    // offset applies.
    double ApplyOffset(double base) const;

private:
    char m_cPriceBase = ' ';
    double m_dDollarOffset = 0;
    char m_cSharesMode = ' ';
    int32_t m_nShares = 1;
    std::string m_strRoute;
    std::string m_strOrderType;
    char m_cTif = ' ';
    std::string m_strQualifier;
    int32_t m_nMinutes = 0;
    std::string m_strKeyText;
    std::string m_strName;
    std::string m_strMmid;
    double m_dPercentOffset = 0;
    int32_t m_nPlus = 1;
    int32_t m_nMinus = 0;
    int32_t m_nDollarMode = 1;
    int32_t m_nPercentMode = 0;
    int32_t m_nFrequency = 1;
    int32_t m_nSeparateWindow = 0;
    char m_cDisplay = 'N';
    int32_t m_nAdvancedMode = 0;
    char m_scanRoutes[kScanRoutes][kScanSlot]{};
};

using CAccelOrderList = std::vector<std::unique_ptr<CAccelOrderOb>>;

// The templates the order windows search, in the order they were made or read.
extern CAccelOrderList g_HotkeyOrderList;
// The configuration dialog's working copy, and the start-up snapshot its reset restores.
extern CAccelOrderList g_HotkeyOrderWorkList;
extern CAccelOrderList g_StartupHotkeyOrders;

// The first template of the list whose key text equals `keyText` exactly (letter case
// counts); null when none.
CAccelOrderOb* FindHotkeyOrder(std::string_view keyText);
CAccelOrderOb* FindHotkeyOrder(const CAccelOrderList& list, std::string_view keyText);

// The archive of a list, and its reader: the templates of `bytes`, or none when damaged.
std::vector<uint8_t> EncodeHotkeyOrders(const CAccelOrderList& list);
std::optional<CAccelOrderList> DecodeHotkeyOrders(const std::vector<uint8_t>& bytes);

// Appends the templates of the file to `list`. False (the list as it was) when the file is
// missing or damaged.
bool LoadHotkeyOrderTemplates(const std::string& path, CAccelOrderList& list);
// Writes the whole list; false when the file cannot be written (the old file then stays).
bool SaveHotkeyOrderTemplates(const std::string& path, const CAccelOrderList& list);
// The same with g_HotkeyOrderList and the file's path set at start-up.
bool SaveHotkeyOrderTemplates();
void SetHotkeyOrderFilePath(std::string path);
const std::string& GetHotkeyOrderFilePath();

// A deep copy of every template of `from` appended to `to`.
void AppendHotkeyOrderCopies(const CAccelOrderList& from, CAccelOrderList& to);
