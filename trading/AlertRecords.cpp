/*
 * Turns alert records into request frames, reads the server's stored-alert rows back into records,
 * and words the events and beep of a fired alert. A composer converts its texts for the wire,
 * checks letters and numbers, then formats the frame; if a step fails it returns nullopt, so no
 * partial request gets out. A reader checks the frame's form and account, splits the row into 19
 * fields and fills a record that starts with its default values. Set requests and rows share one
 * field order, so the format strings and the reader indexes must change together. Apart from the
 * beep function and its counter, nothing here keeps state between calls.
 */
#include "trading/AlertRecords.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <mutex>
#include <utility>

#include "net/FieldHelpers.h"
#include "net/ServerFrame.h"
#include "platform/base/Codepage.h"
#include "trading/DecimalText.h"

namespace {

// Splits the text from byte `from` up to the ETX, a NUL or `length`, whichever comes first. All n
// fields are emptied beforehand, so after an early return the caller sees empty strings rather
// than uninitialised memory.
int SplitFrameFields(const char* message, int length, int from, CommaField* fields, int n) {
    for (int i = 0; i < n; ++i) fields[i][0] = '\0';
    if (!message || length <= from) return 0;
    int end = from;
    while (end < length && message[end] != kFrameEtx && message[end] != '\0') ++end;
    return SplitCommaFields(message + from, end - from, fields, n);
}

// Bounded by the field's size, so a field filled to its last byte without a NUL isn't read past
// its end.
size_t FieldLength(const CommaField& f) {
    size_t n = 0;
    while (n < sizeof(CommaField) && f[n]) ++n;
    return n;
}

// A received name the record can hold as the server has it: it fits the field and is text of
// the wire's code page.
bool IsStorableName(const CommaField& f, size_t wireBytes) {
    // The width is tested on the wire bytes, before any conversion: the same name in UTF-8 can be
    // longer and would give a different answer.
    const std::string_view name(f, FieldLength(f));
    return name.size() <= wireBytes && pf::IsValidCp932(name);
}

// Bytes of the UTF-8 character that starts with `lead` (1 for a stray byte).
size_t Utf8CharBytes(unsigned char lead) {
    // 0xF8 to 0xFF fail this test and the upper bound of the next one, so they count as single
    // stray bytes, as do the continuation bytes 0x80 to 0xBF. The result is never 0, which
    // FitAlertName needs to move forward.
    if (lead >= 0xF0 && lead <= 0xF7) return 4;
    if (lead >= 0xE0) return lead <= 0xEF ? 3 : 1;
    if (lead >= 0xC0) return 2;
    return 1;
}

// The wire form of each text, in order; false when one cannot go into a frame.
bool ToWire(std::initializer_list<std::pair<std::string_view, std::string*>> texts) {
    for (const auto& [text, out] : texts) {
        // On a refusal the outputs converted earlier are already overwritten, so callers must drop
        // them all when this returns false.
        std::optional<std::string> w = UserTextToWire(text);
        if (!w) return false;
        *out = std::move(*w);
    }
    return true;
}

// A letter that may stand as one field of a request (a blank is allowed: "none chosen").
bool SafeLetter(char c) { return c >= ' ' && c < 0x7F && c != ','; }

// Only 'T' and 'F' change a flag; an empty or unknown field leaves the value passed as `current`.
int FlagOf(const CommaField& f, int current) {
    if (f[0] == 'T') return 1;
    if (f[0] == 'F') return 0;
    return current;
}

char LetterOr(const CommaField& f, char fallback) { return f[0] ? f[0] : fallback; }

// The fields of a "\x01w,<form>," row from byte 5, and its account check.
bool ReadAlertRow(const char* message, int length, char form, std::string_view selectedAccount,
                  CommaField (&f)[19]) {
    if (!message || length < 5 || message[0] != kFrameSoh || message[1] != 'w' || message[2] != ',' ||
        message[3] != form || message[4] != ',')
        return false;
    // Tested before the comparison, because an empty account field in the row would otherwise
    // equal an empty selection and be accepted.
    if (selectedAccount.empty()) return false;
    char account[51];
    ExtractField(message + 5, length - 5, 0, account, 50);
    if (selectedAccount != account) return false;
    // Splitting starts at the account again, so f[0] is the account and f[1] the alert's name in
    // both forms.
    SplitFrameFields(message, length, 5, f, 19);
    return true;
}

std::optional<std::string> Formatted(const char* format, auto... args) {
    char buf[kMaxRequestLength + 1];
    // snprintf returns the length the whole text needs, even when it had to cut it. A larger n
    // therefore means the frame lost its end, ETX included, and it is refused instead of being
    // sent cut.
    const int n = std::snprintf(buf, sizeof buf, format, args...);
    if (n <= 0 || n > kMaxRequestLength) return std::nullopt;
    return std::string(buf, static_cast<size_t>(n));
}

// An event text is an internal frame: no byte of a field may end or split it.
std::string EventField(std::string_view text) {
    // Control bytes, DEL and commas become blanks, so "A,B" turns into "A B". Bytes from 0x80 up
    // stay as they are, which keeps UTF-8 characters whole.
    std::string out(text);
    for (char& c : out) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F || c == ',') c = ' ';
    }
    return out;
}

// Guards g_Beep only; the counter is atomic and is used without the lock.
std::mutex g_BeepLock;
std::function<void()> g_Beep;
std::atomic<uint64_t> g_BeepCount{0};

}  // namespace

std::string_view FitAlertName(std::string_view utf8, size_t wireBytes) {
    // A code-page-932 character never takes more bytes than its UTF-8 form.
    if (utf8.size() <= wireBytes) return utf8;
    // Adds whole characters while their wire bytes fit. With wireBytes 5 and three characters of 3
    // UTF-8 bytes and 2 wire bytes each, two are kept (4 wire bytes), since a third would make 6;
    // the result is the first 6 bytes of the input. It is a view into the caller's text and lives
    // no longer than that text.
    size_t end = 0, used = 0;
    while (end < utf8.size()) {
        // The minimum keeps a character cut off at the end of the text from reaching beyond it.
        const size_t len = std::min(Utf8CharBytes(static_cast<unsigned char>(utf8[end])), utf8.size() - end);
        const size_t wire = pf::Utf8ToCp932(utf8.substr(end, len)).size();
        if (used + wire > wireBytes) break;
        used += wire;
        end += len;
    }
    return utf8.substr(0, end);
}

// ---- texts ----------------------------------------------------------------------------------------

const char* AlertConditionWord(int condition) {
    switch (condition) {
        case kAlertIncreasesBy: return "Increases by";
        case kAlertDecreasesBy: return "Decreases by";
        case kAlertEquals: return "Equals to";
        case kAlertGains: return "Gains";
        case kAlertLoses: return "Loses";
        default: return "";
    }
}

const char* AlertUnitWord(char unit) {
    if (unit == 'P') return "Dollars";
    if (unit == '%') return "%";
    return "";
}

std::string AlertSymbolText(std::string_view symbolKey) {
    // The start is limited to the key's size because substr throws when it begins past the end; a
    // key of two characters or fewer gives an empty text.
    return std::string(symbolKey.substr(symbolKey.size() > 2 ? 2 : symbolKey.size()));
}

double DeriveTriggerPrice(int priceKind, int condition, double value, char unit, double last, double bid,
                          double ask, double previous) {
    // P&L kinds have no market price to start from. The conditions for gains and loses also keep
    // the previous trigger, through the default case below.
    if (priceKind < kAlertLastTrade || priceKind > kAlertAsk) return previous;
    const double base = priceKind == kAlertLastTrade ? last : priceKind == kAlertBid ? bid : ask;
    switch (condition) {
        // With a base of 50 and a value of 10, '%' gives 1.1 x 50 = 55 and another unit gives 60.
        // The decrease below gives 45 and 40. Equals ignores both base and unit.
        case kAlertIncreasesBy: return unit == '%' ? (value * 0.01 + 1.0) * base : base + value;
        case kAlertDecreasesBy: return unit == '%' ? base - (base * value) * 0.01 : base - value;
        case kAlertEquals: return value;
        default: return previous;
    }
}

// ---- requests ------------------------------------------------------------------------------------

std::optional<std::string> ComposeGeneralAlertSet(const CAlertDefinition& d, std::string_view account,
                                                  std::string_view firstBound, std::string_view secondBound) {
    std::string acct, name, b1, b2;
    if (!ToWire({{account, &acct}, {d.GetName(), &name}, {firstBound, &b1}, {secondBound, &b2}})) return std::nullopt;
    // These letters are written with %c and bypass the text conversion, so a comma here would
    // shift each later field by one.
    if (!SafeLetter(d.GetUpUnit()) || !SafeLetter(d.GetDownUnit()) || !SafeLetter(d.GetFilterMode()))
        return std::nullopt;
    // NaN and infinity would be printed as words such as "nan" or "inf" where the frame needs a
    // decimal number.
    if (!std::isfinite(d.GetUpAmount()) || !std::isfinite(d.GetDownAmount())) return std::nullopt;
    auto tf = [](int flag) { return flag ? 'T' : 'F'; };
    // Amounts go out rounded to four decimals. The constant T after the down unit is field 11,
    // counted from the account as 0, and ReadGeneralAlertRow skips that position.
    return Formatted("\x01W,g,%s,%s,%c,%c,%c,%c,%ld,%.4f,%c,%.4f,%c,T,%c,%s,%s,%c,%c,%c,%c\x03", acct.c_str(),
                     name.c_str(), tf(d.GetCrossed()), tf(d.GetLocked()), tf(d.GetIntradayHigh()),
                     tf(d.GetIntradayLow()), static_cast<long>(d.GetVolume()), d.GetUpAmount(), d.GetUpUnit(),
                     d.GetDownAmount(), d.GetDownUnit(), d.GetFilterMode(), b1.c_str(), b2.c_str(),
                     tf(d.GetNyse()), tf(d.GetNnm()), tf(d.GetSmallCap()), tf(d.GetOtcbb()));
}

namespace {
// Shared by both delete requests; `form` selects the general ('g') or specific ('s') list, and the
// alert is identified by account and name alone.
std::optional<std::string> ComposeDelete(char form, std::string_view account, std::string_view name) {
    std::string acct, n;
    if (!ToWire({{account, &acct}, {name, &n}})) return std::nullopt;
    return Formatted("\x01W,d,%c,%s,%s\x03", form, acct.c_str(), n.c_str());
}
}  // namespace

std::optional<std::string> ComposeGeneralAlertDelete(std::string_view account, std::string_view name) {
    return ComposeDelete('g', account, name);
}

std::optional<std::string> ComposePriceAlertDelete(std::string_view account, std::string_view name) {
    return ComposeDelete('s', account, name);
}

std::optional<std::string> ComposePriceAlertSet(const CPriceAlert& a, std::string_view account) {
    std::string acct, name, symbol, route, orderType, qualifier;
    if (!ToWire({{account, &acct},
                 {a.GetName(), &name},
                 {a.GetSymbol(), &symbol},
                 {a.GetRoute(), &route},
                 {a.GetOrderType(), &orderType},
                 {a.GetQualifier(), &qualifier}}))
        return std::nullopt;
    // The start values of TIF and side are blanks and pass. A NUL letter is refused: Formatted
    // copies by length and would keep it inside the frame, where a reader that stops at NUL loses
    // the rest.
    for (char c : {a.GetSoundFlag(), a.GetMessageFlag(), a.GetAutoOrderFlag(), a.GetValueUnit(), a.GetTif(),
                   a.GetSide(), a.GetOrderBoxFlag(), a.GetSendOrderFlag()})
        if (!SafeLetter(c)) return std::nullopt;
    if (!std::isfinite(a.GetTriggerPrice()) || !std::isfinite(a.GetValue())) return std::nullopt;
    // The order must match the indexes in ReadSpecificAlertRow, from the account as field 0 to the
    // qualifier as field 18. The reference id, currency and triggered state are not part of the
    // request.
    return Formatted("\x01W,s,%s,%s,%s,%c,%c,%c,%d,%d,%.4f,%.4f,%c,%ld,%s,%s,%c,%c,%c,%c,%s\x03", acct.c_str(),
                     name.c_str(), symbol.c_str(), a.GetSoundFlag(), a.GetMessageFlag(), a.GetAutoOrderFlag(),
                     a.GetPriceKind(), a.GetCondition(), a.GetTriggerPrice(), a.GetValue(), a.GetValueUnit(),
                     static_cast<long>(a.GetQuantity()), route.c_str(), orderType.c_str(), a.GetTif(), a.GetSide(),
                     a.GetOrderBoxFlag(), a.GetSendOrderFlag(), qualifier.c_str());
}

// ---- readers -------------------------------------------------------------------------------------

std::optional<CAlertDefinition> ReadGeneralAlertRow(const char* message, int length,
                                                    std::string_view selectedAccount) {
    CommaField f[19];
    if (!ReadAlertRow(message, length, 'g', selectedAccount, f)) return std::nullopt;
    // Checked before SetName, which would silently shorten a name that is too long.
    if (!IsStorableName(f[1], CAlertDefinition::kNameChars)) return std::nullopt;
    CAlertDefinition d;
    d.SetName(WireTextToUser(f[1]));
    d.SetCrossed(FlagOf(f[2], d.GetCrossed()));
    d.SetLocked(FlagOf(f[3], d.GetLocked()));
    d.SetIntradayHigh(FlagOf(f[4], d.GetIntradayHigh()));
    d.SetIntradayLow(FlagOf(f[5], d.GetIntradayLow()));
    d.SetVolume(ParseIntegerText(f[6]));
    d.SetUpAmount(ParseDecimalText(f[7]));
    d.SetUpUnit(LetterOr(f[8], d.GetUpUnit()));
    d.SetDownAmount(ParseDecimalText(f[9]));
    d.SetDownUnit(LetterOr(f[10], d.GetDownUnit()));
    // Field 11 is passed over; the set request carries its constant T there.
    d.SetFilterMode(LetterOr(f[12], d.GetFilterMode()));
    // The bounds are kept as numbers here, while ComposeGeneralAlertSet takes them as separate
    // texts and does not read these two values.
    d.SetFirstBound(ParseDecimalText(f[13]));
    d.SetSecondBound(ParseDecimalText(f[14]));
    d.SetNyse(FlagOf(f[15], d.GetNyse()));
    d.SetNnm(FlagOf(f[16], d.GetNnm()));
    d.SetSmallCap(FlagOf(f[17], d.GetSmallCap()));
    d.SetOtcbb(FlagOf(f[18], d.GetOtcbb()));
    return d;
}

std::optional<CReceivedPriceAlert> ReadSpecificAlertRow(const char* message, int length,
                                                        std::string_view selectedAccount) {
    CommaField f[19];
    if (!ReadAlertRow(message, length, 's', selectedAccount, f)) return std::nullopt;
    if (!IsStorableName(f[1], CPriceAlert::kNameChars)) return std::nullopt;
    CReceivedPriceAlert r;
    CPriceAlert& a = r.alert;
    a.SetName(WireTextToUser(f[1]));
    a.SetSymbol(f[2]);
    a.SetSoundFlag(LetterOr(f[3], a.GetSoundFlag()));
    a.SetMessageFlag(LetterOr(f[4], a.GetMessageFlag()));
    a.SetAutoOrderFlag(LetterOr(f[5], a.GetAutoOrderFlag()));
    a.SetPriceKind(ParseIntegerText(f[6]));
    a.SetCondition(ParseIntegerText(f[7]));
    a.SetTriggerPrice(ParseDecimalText(f[8]));
    a.SetValue(ParseDecimalText(f[9]));
    a.SetValueUnit(LetterOr(f[10], a.GetValueUnit()));
    a.SetQuantity(ParseIntegerText(f[11]));
    a.SetRoute(f[12]);
    a.SetOrderType(f[13]);
    a.SetTif(LetterOr(f[14], a.GetTif()));
    a.SetSide(LetterOr(f[15], a.GetSide()));
    a.SetOrderBoxFlag(LetterOr(f[16], a.GetOrderBoxFlag()));
    a.SetSendOrderFlag(LetterOr(f[17], a.GetSendOrderFlag()));
    a.SetQualifier(f[18]);
    // Kept as text because parsing loses the spelling: "12.50" and "12.5" become the same double.
    r.quantityText = f[11];
    r.triggerPriceText = f[8];
    return r;
}

// ---- events ----------------------------------------------------------------------------------------

std::string FormatPriceAlertEvent(const CPriceAlert& a) {
    // Kinds other than bid and ask, the P&L kinds included, are worded as "Last Trade"; P&L alerts
    // have FormatPnlAlertEvent for their text.
    const char* kindWord = a.GetPriceKind() == kAlertBid ? "Bid" : a.GetPriceKind() == kAlertAsk ? "Ask" : "Last Trade";
    const std::string symbol = EventField(AlertSymbolText(a.GetSymbol()));
    char buf[512];
    // The numbers 1, 4 and 3 are printed as the bytes SOH, 0x04 and ETX. For USMSFT, last trade,
    // increases by 2 dollars with trigger 52, the text reads "MSFT Last Trade Increases by 2.0000
    // Dollars to a price of 52.0000", followed by the condition 0.
    const int n = std::snprintf(buf, sizeof buf, "%cw,e,%c,%s %s %s %.4f %s to a price of %.4f,%d,%c", 1, 4,
                                symbol.c_str(), kindWord, AlertConditionWord(a.GetCondition()), a.GetValue(),
                                AlertUnitWord(a.GetValueUnit()), a.GetTriggerPrice(), a.GetCondition(), 3);
    // n is the length wanted, not the length written, so it is limited to the 511 characters the
    // buffer can hold before its NUL.
    return n > 0 ? std::string(buf, static_cast<size_t>(n < static_cast<int>(sizeof buf) ? n : sizeof buf - 1))
                 : std::string();
}

std::string FormatPnlAlertEvent(const CPriceAlert& a, double profitLoss) {
    // Kinds other than share P&L are worded as trade P&L, and conditions other than gains as
    // loses.
    const bool share = a.GetPriceKind() == kAlertSharePnl;
    const bool gains = a.GetCondition() == kAlertGains;
    const char* word = share ? (gains ? "Share P&L Gains" : "Share P&L Loses")
                             : (gains ? "Trade P&L Gains" : "Trade P&L Loses");
    const std::string symbol = EventField(AlertSymbolText(a.GetSymbol()));
    char buf[512];
    // The amount keeps the sign it was passed with, and unlike the price event no condition field
    // follows it.
    const int n = std::snprintf(buf, sizeof buf, "%cw,e,%c,%s %s %.4f%c", 1, 4, symbol.c_str(), word, profitLoss, 3);
    return n > 0 ? std::string(buf, static_cast<size_t>(n < static_cast<int>(sizeof buf) ? n : sizeof buf - 1))
                 : std::string();
}

// ---- beep ------------------------------------------------------------------------------------------

void SetAlertBeep(std::function<void()> beep) {
    std::lock_guard g(g_BeepLock);
    g_Beep = std::move(beep);
}

void AlertBeep() {
    // Counted before the function is looked up, so a beep with none installed counts too. Relaxed
    // order is enough because no other data depends on the count.
    g_BeepCount.fetch_add(1, std::memory_order_relaxed);
    std::function<void()> beep;
    {
        std::lock_guard g(g_BeepLock);
        // Copied under the lock and called after its release, so the beep may itself call
        // SetAlertBeep without a deadlock. A beep already copied can still run once after another
        // thread has replaced it.
        beep = g_Beep;
    }
    if (beep) beep();
}

uint64_t AlertBeepCount() { return g_BeepCount.load(std::memory_order_relaxed); }
