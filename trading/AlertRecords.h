#pragma once
// The alert records and their messages.
//
// CAlertDefinition: a general alert, which the main server evaluates; the client keeps the
// account's definitions for the alert setup window and composes their set and delete requests.
// CPriceAlert: a specific price or P&L alert, which the trade engine evaluates on every quote
// and which may carry an order to send when it fires.
//
// Wire forms (main server): REQ_ALERT_SET "\x01W,g,..." / "\x01W,s,...", REQ_ALERT_DELETE
// "\x01W,d,g,<account>,<name>" / "\x01W,d,s,...", and SRV_ALERT ('w') with the forms 'g'
// (a stored general alert), 's' (a stored specific alert) and 'e' (an event). Nothing in a frame
// is escaped, so a composer refuses (nullopt) a text holding a separator of the frame.
//
// Text fields are cut to their widths by the setters; a name's width counts the bytes it takes
// on the wire (code page 932), where the record's field has to hold it. A received alert whose
// name does not fit, or is no valid text of that code page, is refused instead: a cut or
// garbled name would no longer match the server's copy, so it could never be changed or deleted
// there. Names and the other texts are UTF-8 here; composers convert them for the wire and
// refuse what it cannot carry, readers convert them back.
//
// Threading: the records are plain values; their lists live in the trade engine under its lock.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

// The longest start of `utf8`, cut at a whole character, whose code-page-932 form takes at
// most `wireBytes` bytes.
std::string_view FitAlertName(std::string_view utf8, size_t wireBytes);

class CAlertDefinition {
public:
    static constexpr size_t kNameChars = 51;   // bytes on the wire

    CAlertDefinition() = default;
    virtual ~CAlertDefinition() = default;
    CAlertDefinition(const CAlertDefinition&) = default;
    CAlertDefinition& operator=(const CAlertDefinition&) = default;

    const char* GetName() const { return name_.c_str(); }
    void SetName(std::string_view v) { name_.assign(FitAlertName(v, kNameChars)); }
    int GetCrossed() const { return crossed_; }
    void SetCrossed(int v) { crossed_ = v; }
    int GetLocked() const { return locked_; }
    void SetLocked(int v) { locked_ = v; }
    int GetIntradayHigh() const { return intradayHigh_; }
    void SetIntradayHigh(int v) { intradayHigh_ = v; }
    int GetIntradayLow() const { return intradayLow_; }
    void SetIntradayLow(int v) { intradayLow_ = v; }
    int32_t GetVolume() const { return volume_; }
    void SetVolume(int32_t v) { volume_ = v; }
    double GetUpAmount() const { return upAmount_; }
    void SetUpAmount(double v) { upAmount_ = v; }
    char GetUpUnit() const { return upUnit_; }
    void SetUpUnit(char v) { upUnit_ = v; }
    double GetDownAmount() const { return downAmount_; }
    void SetDownAmount(double v) { downAmount_ = v; }
    char GetDownUnit() const { return downUnit_; }
    void SetDownUnit(char v) { downUnit_ = v; }
    int GetFixedFlag() const { return fixedFlag_; }
    char GetFilterMode() const { return filterMode_; }   // '0' between, '1' above, '2' below
    void SetFilterMode(char v) { filterMode_ = v; }
    double GetFirstBound() const { return firstBound_; }
    void SetFirstBound(double v) { firstBound_ = v; }
    double GetSecondBound() const { return secondBound_; }
    void SetSecondBound(double v) { secondBound_ = v; }
    int GetNyse() const { return nyse_; }
    void SetNyse(int v) { nyse_ = v; }
    int GetNnm() const { return nnm_; }
    void SetNnm(int v) { nnm_ = v; }
    int GetSmallCap() const { return smallCap_; }
    void SetSmallCap(int v) { smallCap_ = v; }
    int GetOtcbb() const { return otcbb_; }
    void SetOtcbb(int v) { otcbb_ = v; }

private:
    std::string name_;
    int crossed_ = 0;
    int locked_ = 0;
    int intradayHigh_ = 0;
    int intradayLow_ = 0;
    int32_t volume_ = 0;
    double upAmount_ = 0.0;
    char upUnit_ = 'P';
    double downAmount_ = 0.0;
    char downUnit_ = 'P';
    int fixedFlag_ = 'T';
    char filterMode_ = 'B';
    double firstBound_ = 0.0;
    double secondBound_ = 0.0;
    int nyse_ = 0;
    int nnm_ = 0;
    int smallCap_ = 0;
    int otcbb_ = 0;
};

// Price kinds and conditions of a specific alert.
inline constexpr int kAlertLastTrade = 0;
inline constexpr int kAlertBid = 1;
inline constexpr int kAlertAsk = 2;
inline constexpr int kAlertSharePnl = 3;
inline constexpr int kAlertTradePnl = 4;
inline constexpr int kAlertIncreasesBy = 0;
inline constexpr int kAlertDecreasesBy = 1;
inline constexpr int kAlertEquals = 2;
inline constexpr int kAlertGains = 3;
inline constexpr int kAlertLoses = 4;

class CPriceAlert {
public:
    static constexpr size_t kNameChars = 50;   // bytes on the wire
    static constexpr size_t kSymbolChars = 49;
    static constexpr size_t kRouteChars = 9;
    static constexpr size_t kOrderTypeChars = 9;
    static constexpr size_t kQualifierChars = 15;
    static constexpr size_t kRefIdChars = 35;
    static constexpr size_t kCurrencyChars = 7;

    CPriceAlert() = default;
    virtual ~CPriceAlert() = default;
    CPriceAlert(const CPriceAlert&) = default;
    CPriceAlert& operator=(const CPriceAlert&) = default;

    const char* GetName() const { return name_.c_str(); }
    void SetName(std::string_view v) { name_.assign(FitAlertName(v, kNameChars)); }
    const char* GetSymbol() const { return symbol_.c_str(); }
    void SetSymbol(std::string_view v) { symbol_.assign(v.substr(0, kSymbolChars)); }
    char GetSoundFlag() const { return sound_; }
    void SetSoundFlag(char v) { sound_ = v; }
    char GetMessageFlag() const { return message_; }
    void SetMessageFlag(char v) { message_ = v; }
    char GetAutoOrderFlag() const { return autoOrder_; }
    void SetAutoOrderFlag(char v) { autoOrder_ = v; }
    int GetPriceKind() const { return priceKind_; }
    void SetPriceKind(int v) { priceKind_ = v; }
    int GetCondition() const { return condition_; }
    void SetCondition(int v) { condition_ = v; }
    double GetValue() const { return value_; }
    void SetValue(double v) { value_ = v; }
    char GetValueUnit() const { return valueUnit_; }
    void SetValueUnit(char v) { valueUnit_ = v; }
    int GetQuantity() const { return quantity_; }
    void SetQuantity(int v) { quantity_ = v; }
    const char* GetRoute() const { return route_.c_str(); }
    void SetRoute(std::string_view v) { route_.assign(v.substr(0, kRouteChars)); }
    const char* GetOrderType() const { return orderType_.c_str(); }
    void SetOrderType(std::string_view v) { orderType_.assign(v.substr(0, kOrderTypeChars)); }
    char GetTif() const { return tif_; }
    void SetTif(char v) { tif_ = v; }
    char GetSide() const { return side_; }
    void SetSide(char v) { side_ = v; }
    char GetOrderBoxFlag() const { return orderBox_; }
    void SetOrderBoxFlag(char v) { orderBox_ = v; }
    char GetSendOrderFlag() const { return sendOrder_; }
    void SetSendOrderFlag(char v) { sendOrder_ = v; }
    const char* GetQualifier() const { return qualifier_.c_str(); }
    void SetQualifier(std::string_view v) { qualifier_.assign(v.substr(0, kQualifierChars)); }
    double GetTriggerPrice() const { return triggerPrice_; }
    void SetTriggerPrice(double v) { triggerPrice_ = v; }
    const char* GetRefId() const { return refId_.c_str(); }
    void SetRefId(std::string_view v) { refId_.assign(v.substr(0, kRefIdChars)); }
    const char* GetCurrency() const { return currency_.c_str(); }
    void SetCurrency(std::string_view v) { currency_.assign(v.substr(0, kCurrencyChars)); }
    int IsTriggered() const { return triggered_; }
    void SetTriggered(int v) { triggered_ = v; }

private:
    std::string name_;
    std::string symbol_;
    char sound_ = 'F';
    char message_ = 'F';
    char autoOrder_ = 'F';
    int priceKind_ = 0;
    int condition_ = 0;
    double value_ = 0.0;
    char valueUnit_ = 'P';
    int quantity_ = 0;
    std::string route_;
    std::string orderType_;
    char tif_ = ' ';
    char side_ = ' ';
    char orderBox_ = 'F';
    char sendOrder_ = 'F';
    std::string qualifier_;
    double triggerPrice_ = 0.0;
    std::string refId_;
    std::string currency_ = "USD";
    int triggered_ = 0;
};

// ---- texts ----------------------------------------------------------------------------------------
// "Increases by", "Decreases by", "Equals to", "Gains", "Loses"; "" for other numbers.
const char* AlertConditionWord(int condition);
// "Dollars" for 'P', "%" for '%', "" otherwise.
const char* AlertUnitWord(char unit);
// The symbol key without its two-letter market code ("USMSFT" -> "MSFT").
std::string AlertSymbolText(std::string_view symbolKey);

// The trigger price of a price alert (kinds 0..2) from the last trade, bid or ask its setup
// window received: increases by v ('P' base + v, '%' (v x 0.01 + 1) x base), decreases by v
// ('P' base - v, '%' base - base x v x 0.01), equals v. P&L kinds keep `previous`.
double DeriveTriggerPrice(int priceKind, int condition, double value, char unit, double last, double bid,
                          double ask, double previous);

// ---- requests ------------------------------------------------------------------------------------
// The general REQ_ALERT_SET; the two bounds go as the texts the setup window formed.
std::optional<std::string> ComposeGeneralAlertSet(const CAlertDefinition& def, std::string_view account,
                                                  std::string_view firstBound, std::string_view secondBound);
std::optional<std::string> ComposeGeneralAlertDelete(std::string_view account, std::string_view name);
std::optional<std::string> ComposePriceAlertSet(const CPriceAlert& alert, std::string_view account);
std::optional<std::string> ComposePriceAlertDelete(std::string_view account, std::string_view name);

// ---- SRV_ALERT readers ------------------------------------------------------------------------------
// Each takes the whole frame ("\x01w,<form>," ... ETX) and the selected account. nullopt when
// the frame is not of its form, the row is for another account (or none is selected), or the
// alert's name does not fit the record.
std::optional<CAlertDefinition> ReadGeneralAlertRow(const char* message, int length,
                                                    std::string_view selectedAccount);
struct CReceivedPriceAlert {
    CPriceAlert alert;
    // The quantity and trigger price as received: the automatic-order row carries them.
    std::string quantityText;
    std::string triggerPriceText;
};
// Empty letter fields keep the record's start values ('F' flags, ' ' TIF and side, 'P' unit),
// so a stored alert never carries a NUL letter into a later request.
std::optional<CReceivedPriceAlert> ReadSpecificAlertRow(const char* message, int length,
                                                        std::string_view selectedAccount);

// ---- the event of a fired specific alert (an internal frame: SOH "w,e," 0x04 ...) -----------------
// "\x01w,e,\x04,<SYM> Last Trade <word> <value> <unit> to a price of <trigger>,<condition>\x03"
// (" Bid ", " Ask " for those kinds).
std::string FormatPriceAlertEvent(const CPriceAlert& alert);
// "\x01w,e,\x04,<SYM> <Share|Trade> P&L <Gains|Loses> <pnl>\x03".
std::string FormatPnlAlertEvent(const CPriceAlert& alert, double profitLoss);

// ---- the standard beep of a fired alert with its sound flag set ---------------------------------
// The presenter installs the real beep; without one the beeps are only counted.
void SetAlertBeep(std::function<void()> beep);
void AlertBeep();
uint64_t AlertBeepCount();
