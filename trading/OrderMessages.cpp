/*
 * Turns a ticket into the server's order, cancel and cancel-replace frames, and into the readable
 * lines about an order's state. A build checks what it will send, appends the frame piece by piece
 * to a fixed buffer, and hands back either a whole frame or a refusal with empty text.
 * Cancel-replace reuses the finished new-order frame, so both share the same checks and format
 * choices. The composers copy a good frame into the ticket's message buffer, and the descriptions
 * write to that same buffer, so a caller must use or copy one result before asking for the next.
 */
#include "trading/OrderMessages.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "net/ServerFrame.h"
#include "net/ServiceHooks.h"
#include "platform/ui/Resource.h"
#include "res/ResourceIds.h"
#include "shell/controls/SessionState.h"
#include "trading/OrderTicket.h"

namespace {

// A frame built bit by bit into a buffer the size of the ticket's message field; any piece
// that does not fit marks the whole frame as too long.
class FrameWriter {
public:
    // The format attribute counts the hidden this pointer as argument 1, hence 2 and 3. Once a
    // piece has failed, later ones are ignored, so a builder can append everything and test
    // Overflow once at the end.
    void Printf(const char* format, ...) __attribute__((format(printf, 2, 3))) {
        if (overflow_) return;
        va_list args;
        va_start(args, format);
        const int n = std::vsnprintf(buf_ + len_, sizeof(buf_) - len_, format, args);
        va_end(args);
        // vsnprintf returns the length the piece needed without its terminator, so a result equal
        // to the room left was already cut. With len_ at 1000, 24 bytes remain: 23 characters fit,
        // 24 do not.
        if (n < 0 || static_cast<size_t>(n) >= sizeof(buf_) - len_) {
            overflow_ = true;
            return;
        }
        len_ += static_cast<size_t>(n);
    }
    bool Overflow() const { return overflow_; }
    // The view points into this writer, so it must be copied before the writer goes out of scope.
    // After an overflow it holds just the pieces before the failing one.
    std::string_view Text() const { return {buf_, len_}; }

private:
    char buf_[COrderTicket::kMessageChars];
    size_t len_ = 0;
    bool overflow_ = false;
};

bool Eq(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

bool IsOcoCondition(const char* c) { return Eq(c, "OCO") || Eq(c, "OCL") || Eq(c, "OCT"); }
bool IsSuffixRoute(const char* r) { return Eq(r, "SGRD") || Eq(r, "ENXT") || Eq(r, "XTRA"); }

// A one-letter field: a printable character that is not the field separator.
bool IsSafeLetter(char c) { return c >= 0x20 && c < 0x7f && c != ','; }

// Each test ends in true or in Refuse, which returns false, so tests chain with && and || and stop
// at the first failure. The frame keeps the name pointer itself, so pass string literals.
struct Check {
    OrderFrame* out;
    bool Text(const char* name, std::string_view text, std::string_view extra = {}) {
        if (IsSafeFieldText(text, extra)) return true;
        return Refuse(OrderRefusal::UnsafeField, name);
    }
    bool Letter(const char* name, char c) {
        return IsSafeLetter(c) || Refuse(OrderRefusal::UnsafeField, name);
    }
    bool Number(const char* name, double v) {
        // A NaN or infinity would be printed as a word such as "nan" in a numeric field.
        return std::isfinite(v) || Refuse(OrderRefusal::BadNumber, name);
    }
    bool Refuse(OrderRefusal why, const char* name) {
        out->refusal = why;
        out->field = name;
        out->text.clear();
        return false;
    }
};

// The kind is not looked at here; the caller combines this with its stock-format test.
bool IsBulletSell(const COrderTicket& t) {
    return t.GetSide() == 'S' && t.GetTradeType() == 'S' && t.GetBullet() == 1;
}

// Checks every field the new-order message carries; false (and `out` refused) at the first
// one that cannot go on the wire.
bool CheckOrderFields(const COrderTicket& t, std::string_view account, bool stockFormat, OrderFrame& out) {
    Check c{&out};
    // The suffix is checked from its second character because the frame also skips the first. The
    // test for an empty suffix keeps suffix + 1 from pointing past the terminator.
    const char* suffix = t.GetSymbolSuffix();
    // '@' is barred from the contract text because the frame uses it to divide that text from the
    // strike. The display flag is tested just for stock-format INET orders, whose frame carries
    // it.
    return c.Letter("kind", t.GetOrderKind()) && c.Text("symbol", t.GetSymbol(), "|") &&
           c.Text("symbol suffix", suffix[0] ? suffix + 1 : "", "|") &&
           c.Text("underlying", t.GetUnderlying()) && c.Text("account", account) &&
           c.Letter("side", t.GetSide()) && c.Letter("time in force", t.GetTIFType()) &&
           c.Letter("trade type", t.GetTradeType()) && c.Text("MMID", t.GetMMID()) &&
           c.Text("trade condition", t.GetTradeCondition()) && c.Text("route", t.GetRoute()) &&
           c.Text("qualifier", t.GetQualifier()) && c.Text("open/close code", t.GetOpenCloseCode()) &&
           c.Text("user name", t.GetUserName()) && c.Letter("option right", t.GetOptionRight()) &&
           c.Text("order id", t.GetOrderId()) && c.Text("contract text", t.GetContractText(), "@") &&
           (!stockFormat || !Eq(t.GetRoute(), "INET") || c.Letter("display flag", t.GetDisplayFlag())) &&
           c.Text("OCO text", t.GetOcoText()) && c.Text("currency", t.GetCurrency()) &&
           c.Number("price", t.GetPrice()) && c.Number("stop price", t.GetStopPrice()) &&
           c.Number("strike", t.GetStrike()) && c.Number("second price", t.GetSecondPrice()) &&
           c.Number("OCO price", t.GetOcoPrice()) && c.Number("OCO second price", t.GetOcoSecondPrice());
}

}  // namespace

// "LOS" is not in this set although it reads as a stop market order in the texts, so such an order
// still needs a price above 0.
bool IsUnpricedCondition(std::string_view c) {
    return c == "MKT" || c == "MOO" || c == "MOC" || c == "RSM";
}

OrderFrame BuildOrderFrame(const COrderTicket& t, std::string_view account, int sessionFlag) {
    OrderFrame out;
    const char kind = t.GetOrderKind();
    const bool stockFormat = kind == 'S' || kind == 'B';
    if (!stockFormat && kind != 'O' && kind != 'F') {
        Check{&out}.Refuse(OrderRefusal::UnknownKind, "kind");
        return out;
    }
    // The field checks come before the price test, so a NaN is reported as BadNumber and not as
    // BadPrice. After them, a "MKT" order at price 0 passes, while a "PNP" order at 0 is refused.
    if (!CheckOrderFields(t, account, stockFormat, out)) return out;
    if (!IsUnpricedCondition(t.GetTradeCondition()) && !(t.GetPrice() > 0)) {
        Check{&out}.Refuse(OrderRefusal::BadPrice, "price");
        return out;
    }

    const char* route = t.GetRoute();
    const char* condition = t.GetTradeCondition();
    // These flags all require the stock format, so an option order with route "INET" gets no
    // display tag and keeps its route.
    const bool suffixRoute = stockFormat && IsSuffixRoute(route);
    const bool inet = stockFormat && Eq(route, "INET");
    const bool arcaReserve = stockFormat && Eq(route, "ARCA") && Eq(condition, "RSL");
    // Only plain stock orders take the session's NYSE substitution; the suffix routes, INET and
    // ARCA reserves (and every option or futures order) name their venue as it stands.
    const char* sentRoute = route;
    if (stockFormat && !suffixRoute && !inet && !arcaReserve && sessionFlag == 1) {
        if (Eq(route, "NYSE")) sentRoute = "SIAC";
        else if (Eq(route, "NYS+")) sentRoute = "SIA+";
    }
    // A stock ticket with side 'S', trade type 'S' and bullet 1 is sent with kind letter 'B' and
    // trade type 'M'. The ticket keeps its own values, so its side text still depends on the
    // originals.
    const bool bulletSell = stockFormat && IsBulletSell(t);
    const char kindLetter = bulletSell ? 'B' : kind;
    const char tradeType = bulletSell ? 'M' : t.GetTradeType();
    const char* suffix = t.GetSymbolSuffix();

    FrameWriter w;
    w.Printf("\x01%c,", kindLetter);
    // Symbol "XYZ" with suffix ".AB" becomes "XYZ|AB". On other routes the suffix is left out of
    // the frame, though it was checked.
    if (suffixRoute && suffix[0] != '\0') w.Printf("%s|%s", t.GetSymbol(), suffix + 1);
    else w.Printf("%s", t.GetSymbol());
    // Both formats end with a comma after the strike, which opens the second-price field. Options
    // and futures fill it; stock orders leave it empty, so with strike 0 and no optional tags the
    // frame ends "@0.0000,,?19=USD" and ETX.
    const char* priceFormat = stockFormat ? ",%s,%.*s,%.4f,%d,%c,%c,%d,%c,%s,%s,%s,%s,%.4f,%s,%s,%c,%s,%s@%.4f,"
                                          : ",%s,%.*s,%.7f,%d,%c,%c,%d,%c,%s,%s,%s,%s,%.7f,%s,%s,%c,%s,%s@%.4f,";
    // The format differs only in its decimals; both have the same arguments.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    w.Printf(priceFormat, t.GetUnderlying(), static_cast<int>(account.size()), account.data(), t.GetPrice(),
             t.GetQuantity(), t.GetSide(), t.GetTIFType(), t.GetTIFPeriod(), tradeType, t.GetMMID(), condition,
             sentRoute, t.GetQualifier(), t.GetStopPrice(), t.GetOpenCloseCode(), t.GetUserName(),
             t.GetOptionRight(), t.GetOrderId(), t.GetContractText(), t.GetStrike());
#pragma GCC diagnostic pop
    if (stockFormat) {
        if (suffixRoute) w.Printf(",?14=%d", t.GetDisplayType());
        else if (inet) w.Printf(",?10=%c", t.GetDisplayFlag());
        else if (arcaReserve) w.Printf(",?14=%d", t.GetDisplayType());
        // This is separate from the display tags above, so an INET order with condition "OCO"
        // carries ?10 first and then ?16, ?17 and ?18.
        if (!arcaReserve && IsOcoCondition(condition))
            w.Printf(",?16=%.4f,?17=%s,?18=%.4f", t.GetOcoPrice(), t.GetOcoText(), t.GetOcoSecondPrice());
    } else {
        w.Printf("%.4f", t.GetSecondPrice());
    }
    w.Printf(",?19=%s\x03", t.GetCurrency());
    if (w.Overflow()) {
        Check{&out}.Refuse(OrderRefusal::TooLong, "message");
        return out;
    }
    out.text.assign(w.Text());
    return out;
}

// Kind 0 checks the order id alone, since nothing else from the ticket is sent; kind 1 also checks
// the four fields it adds.
OrderFrame BuildCancelFrame(const COrderTicket& t, int kind) {
    OrderFrame out;
    Check c{&out};
    if (kind != 0 && kind != 1) {
        c.Refuse(OrderRefusal::UnknownKind, "cancel kind");
        return out;
    }
    if (!c.Text("order id", t.GetOrderId())) return out;
    FrameWriter w;
    if (kind == 0) {
        // The literal is split because C is a hex digit and would otherwise be read as part of the
        // \x01 escape. Both forms have five commas, so fields keep their positions: id A1 gives
        // "C,A1,,,,".
        w.Printf("\x01" "C,%s,,,,\x03", t.GetOrderId());
    } else {
        if (!c.Text("contract text", t.GetContractText(), "@") || !c.Number("strike", t.GetStrike()) ||
            !c.Letter("option right", t.GetOptionRight()) || !c.Text("open/close code", t.GetOpenCloseCode()))
            return out;
        w.Printf("\x01" "C,%s,%s,%.4f,%c,%s\x03", t.GetOrderId(), t.GetContractText(), t.GetStrike(),
                 t.GetOptionRight(), t.GetOpenCloseCode());
    }
    if (w.Overflow()) {
        c.Refuse(OrderRefusal::TooLong, "message");
        return out;
    }
    out.text.assign(w.Text());
    return out;
}

OrderFrame BuildCancelReplaceFrame(const COrderTicket& t, std::string_view account, int sessionFlag) {
    OrderFrame out = BuildOrderFrame(t, account, sessionFlag);
    if (!out.Ok()) return out;
    // One byte is replaced by three below, so the frame grows by 2 and must still leave room for
    // the terminator. A frame of 1021 characters becomes 1023 and fits; one of 1022 is refused.
    if (out.text.size() + 2 >= COrderTicket::kMessageChars) {
        Check{&out}.Refuse(OrderRefusal::TooLong, "message");
        return out;
    }
    // The old SOH is overwritten, so a stock order starting "S,XYZ" behind its SOH now reads
    // "L,S,XYZ" behind a single one.
    out.text.replace(0, 1, "\x01L,");
    return out;
}

std::string OrderRefusalText(OrderRefusal r) {
    switch (r) {
        case OrderRefusal::None: return "";
        case OrderRefusal::UnknownKind: return pf::LoadString(IDS_ORDER_REFUSED_UNKNOWN_KIND);
        case OrderRefusal::UnsafeField: return pf::LoadString(IDS_ORDER_REFUSED_UNSAFE_FIELD);
        case OrderRefusal::BadPrice: return pf::LoadString(IDS_ORDER_REFUSED_BAD_PRICE);
        case OrderRefusal::BadNumber: return pf::LoadString(IDS_ORDER_REFUSED_BAD_NUMBER);
        case OrderRefusal::TooLong: return pf::LoadString(IDS_ORDER_REFUSED_TOO_LONG);
    }
    // Reached just for a value outside the enum. Leaving out a default case lets the compiler warn
    // when a new refusal has no text.
    return "";
}

// ---- the ticket's composers ---------------------------------------------------------------

namespace {
// A refused frame returns before the buffer is touched. A good one fits without being cut, because
// the builders hold frames below the buffer's size.
const char* Store(COrderTicket& t, const OrderFrame& f) {
    if (!f.Ok()) return nullptr;
    t.SetMessageText(f.text);
    return t.GetMessage();
}
}  // namespace

const char* COrderTicket::ComposeMessage(std::string_view account, int sessionFlag) {
    return Store(*this, BuildOrderFrame(*this, account, sessionFlag));
}

// The account and session flag are read at each call; the ticket's own account field plays no part
// in the message.
const char* COrderTicket::ComposeMessage() {
    return ComposeMessage(g_SelectedAccount.Get(), TradeEngineService().SessionFlag());
}

const char* COrderTicket::ComposeCancel(int kind) { return Store(*this, BuildCancelFrame(*this, kind)); }

const char* COrderTicket::ComposeCancelReplace(std::string_view account, int sessionFlag) {
    return Store(*this, BuildCancelReplaceFrame(*this, account, sessionFlag));
}

const char* COrderTicket::ComposeCancelReplace() {
    return ComposeCancelReplace(g_SelectedAccount.Get(), TradeEngineService().SessionFlag());
}

// ---- texts --------------------------------------------------------------------------------

std::string COrderTicket::GetStatusText(char code) {
    // Codes are case-sensitive: 'C' is a rejected cancel, 'c' a rejected replace. An unknown code
    // returns empty without a resource lookup.
    uint32_t id = 0;
    switch (code) {
        case '4': id = IDS_STATUS_MARKET_CANCEL; break;
        case 'A': id = IDS_STATUS_CANCEL_SENT; break;
        case 'B': id = IDS_STATUS_CANCEL_CONFIRMED; break;
        case 'C': id = IDS_STATUS_CANCEL_REJECTED; break;
        case 'D': id = IDS_STATUS_CANCEL_EXPIRED; break;
        case 'E': id = IDS_STATUS_EXECUTED; break;
        case 'F': id = IDS_STATUS_PARTIAL; break;
        case 'G': id = IDS_STATUS_PENDING_CANCEL; break;
        case 'H': id = IDS_STATUS_BUSTED; break;
        case 'J': id = IDS_STATUS_REJECTED; break;
        case 'K': id = IDS_STATUS_CORRECT_PRICE; break;
        case 'L': id = IDS_STATUS_CANCELLED; break;
        case 'M': id = IDS_STATUS_CONFIRMED; break;
        case 'O': id = IDS_STATUS_STOP; break;
        case 'P': id = IDS_STATUS_PENDING; break;
        case 'R': id = IDS_STATUS_PREVIEW; break;
        case 'S': id = IDS_STATUS_SENT; break;
        case 'T': id = IDS_STATUS_TRADE_ENDED; break;
        case 'X': id = IDS_STATUS_EXPIRED; break;
        case 'Y': id = IDS_STATUS_REPLACE_SENT; break;
        case 'a': id = IDS_STATUS_REPLACE_DONE; break;
        case 'c': id = IDS_STATUS_REPLACE_REJECTED; break;
        case 'd': id = IDS_STATUS_REPLACE_PENDING; break;
        case 'm': id = IDS_STATUS_REPLACE_CONFIRMED; break;
        default: return {};
    }
    return pf::LoadString(id);
}

std::string COrderTicket::GetReasonText(int code) {
    // Indexed by the negated code, so the order is fixed and new reasons belong at the end. Code 0
    // takes the first entry and -5 takes IDS_REASON_OVER_LIMIT.
    static constexpr uint32_t kByCode[] = {
        IDS_REASON_CORRECTED,          IDS_REASON_DATA_FORMAT,       IDS_REASON_ORDER_FORMAT,
        IDS_REASON_TRADE_NOT_ALLOWED,  IDS_REASON_CLOSING_ONLY,      IDS_REASON_OVER_LIMIT,
        IDS_REASON_OVER_DAY_POWER,     IDS_REASON_OVER_CASH_LONGS,   IDS_REASON_OVER_LONGS,
        IDS_REASON_SHORT_SHORTAGE,     IDS_REASON_NO_OPTIONS,        IDS_REASON_OVER_OPTIONS,
        IDS_REASON_COVER_SHORTAGE,     IDS_REASON_CLIENT_ID,         IDS_REASON_DATABASE_OFFLINE,
        IDS_REASON_BAD_CONDITION,      IDS_REASON_BAD_SIZE,          IDS_REASON_CANCELLED_AT_MARKET,
        IDS_REASON_CANCEL_TIMEOUT,     IDS_REASON_ALREADY_FILLED,    IDS_REASON_CANCEL_PENDING,
        IDS_REASON_CANCEL_LATER,       IDS_REASON_MARKET_OFFLINE,    IDS_REASON_NOT_LOGGED_IN,
        IDS_REASON_CLOSE_LONGS_FIRST,  IDS_REASON_TRADE_ID_UNKNOWN,  IDS_REASON_NO_BALANCE,
        IDS_REASON_NETWORK,            IDS_REASON_ORDER_SERVER,      IDS_REASON_DATABASE_ERROR,  // -29
        IDS_REASON_OVER_BULLETS,       IDS_REASON_DATABASE_NOT_READY, IDS_REASON_STOP_SERVER,
        IDS_REASON_REPLACE_COUNT,      IDS_REASON_STOP_TIMEOUT,      IDS_REASON_NOT_SHORTABLE,
    };
    constexpr int kCount = static_cast<int>(sizeof(kByCode) / sizeof(kByCode[0]));
    // The table covers 0 down to -35; anything else, including positive codes, reads as a database
    // error. The range is tested before the negation, so even INT_MIN is never negated.
    const uint32_t id = (code <= 0 && code > -kCount) ? kByCode[-code] : IDS_REASON_DATABASE_ERROR;
    return pf::LoadString(id);
}

std::string COrderTicket::GetSideText() const {
    if (m_side == 'S') {
        // Short and bullet wording needs kind 'S'; any other kind with side 'S' reads "SELL",
        // whatever its trade type.
        if (m_tradeType == 'S' && m_kind == 'S') return m_bullet == 1 ? "BULLET SELL" : "SELL SHORT";
        return "SELL";
    }
    if (m_side == 'B') return "BUY";
    return {};
}

// Specific conditions are tested before the general stop rule. A stock "PNP" with code "ST" must
// give "STOP PNP"; were the last rule tried first, it would read "STOP LMT". A condition without a
// wording is returned as it stands.
std::string COrderTicket::GetOrderTypeText() const {
    const char* c = m_condition;
    const bool stop = Eq(m_openClose, "ST");
    if (Eq(c, "RSL")) return "RESERVE LMT";
    if (Eq(c, "RSM")) return "RESERVE MKT";
    if (Eq(c, "TSS")) return "TRAIL";
    if (Eq(c, "LOS")) return "STOP MKT";
    if (Eq(c, "PNP") && stop) return "STOP PNP";
    if (Eq(c, "OCO")) return "STOP OCO";
    if (Eq(c, "OCL")) return "STOP OCO LMT";
    if (Eq(c, "OCP")) return "STOP OCO PNP";
    if (Eq(c, "OCT")) return "STOP OCO TRAIL";
    if (m_kind == 'O' || m_kind == 'F') {
        if (Eq(c, "STP")) return "STOP MKT";
        if (Eq(c, "STL")) return "STOP LMT";
    } else if (stop) {
        return "STOP LMT";
    }
    return c;
}

std::string COrderTicket::GetSideAndTypeText() const { return GetSideText() + " " + GetOrderTypeText(); }

std::string DescriptionSymbolText(std::string_view key) {
    // A key needs at least one character after its two-letter code to be split: "USXYZ" gives
    // "XYZ", "CAXYZ" gives "CA:XYZ", and "US" alone stays "US".
    if (key.size() < 3) return std::string(key);
    if (key.substr(0, 2) == "US") return std::string(key.substr(2));
    return std::string(key.substr(0, 2)) + ":" + std::string(key.substr(2));
}

char DescriptionLiquidityLetter(char l) {
    switch (l) {
        case 'T': return 'A';
        case 'F': return 'R';
        case 'X': return 'X';
        default: return ' ';
    }
}

namespace {
// Holds while nothing is filled. With quantity 100 and 100 open the line says "@ MKT"; once 40 are
// open the descriptions show the ticket's price instead.
bool IsMarketDescription(const COrderTicket& t) {
    const char* c = t.GetTradeCondition();
    return (Eq(c, "MKT") || Eq(c, "MOO") || Eq(c, "MOC") || Eq(c, "RSM") || Eq(c, "LOS")) &&
           t.GetQuantity() == t.GetUnfilledQty() && !Eq(t.GetOpenCloseCode(), "ST");
}
bool IsUnfilledTrail(const COrderTicket& t) {
    return Eq(t.GetTradeCondition(), "TSS") && t.GetQuantity() == t.GetUnfilledQty();
}
}  // namespace

// The texts are held in locals so that their c_str() pointers stay valid through the snprintf
// calls. A line too long for the buffer is cut, not refused.
const char* COrderTicket::FormatDescription() {
    const std::string status = GetStatusText(m_status);
    const std::string side = GetSideText();
    const std::string type = GetOrderTypeText();
    const std::string symbol = DescriptionSymbolText(m_symbol);
    const char liq = DescriptionLiquidityLetter(m_liquidity);
    char buf[kMessageChars];
    if (IsMarketDescription(*this)) {
        std::snprintf(buf, sizeof buf, "%s %s %s %s %d @ MKT %s %c %s %s", status.c_str(), side.c_str(),
                      type.c_str(), symbol.c_str(), m_quantity, m_route, liq, m_statusTime, m_orderId);
    } else if (IsUnfilledTrail(*this)) {
        std::snprintf(buf, sizeof buf, "%s %s %s %s %d @ %.7f %s %c %s %s", status.c_str(), side.c_str(),
                      type.c_str(), symbol.c_str(), m_quantity, m_stopPrice, m_route, liq, m_statusTime, m_orderId);
    } else if (m_status == 'L') {
        // A cancelled order shows what was still open: 100 ordered with 60 filled prints 40. An
        // unfilled market or trail order is caught earlier, where quantity and open quantity are
        // equal anyway.
        std::snprintf(buf, sizeof buf, "%s %s %s %s %d @ %.7f %s %c %s %s", status.c_str(), side.c_str(),
                      type.c_str(), symbol.c_str(), m_unfilled, m_price, m_route, liq, m_statusTime, m_orderId);
    } else {
        std::snprintf(buf, sizeof buf, "%s %s  %s %s  %d  @ %.7f %s %c %s %s", status.c_str(), side.c_str(),
                      type.c_str(), symbol.c_str(), m_quantity, m_price, m_route, liq, m_statusTime, m_orderId);
    }
    SetMessageText(buf);
    return m_message;
}

// Needs no branch for status 'L', because total, filled and open quantities are all printed: 100
// with 40 open gives "total:100 fill:60 unfill:40". The order id is left out.
const char* COrderTicket::FormatFillDescription() {
    const std::string status = GetStatusText(m_status);
    const std::string side = GetSideText();
    const std::string type = GetOrderTypeText();
    const std::string symbol = DescriptionSymbolText(m_symbol);
    const char liq = DescriptionLiquidityLetter(m_liquidity);
    char buf[kMessageChars];
    if (IsMarketDescription(*this)) {
        std::snprintf(buf, sizeof buf, "%s %s %s %s  total:%d fill:%d unfill:%d @ MKT %s %c %s", status.c_str(),
                      side.c_str(), type.c_str(), symbol.c_str(), m_quantity, GetFilledQty(), m_unfilled, m_route,
                      liq, m_statusTime);
    } else {
        // An untouched trail order shows its stop price; from the first fill on, the ticket's
        // price is shown.
        const double price = IsUnfilledTrail(*this) ? m_stopPrice : m_price;
        std::snprintf(buf, sizeof buf, "%s %s %s %s  total:%d fill:%d unfill:%d @ %.7f %s %c %s", status.c_str(),
                      side.c_str(), type.c_str(), symbol.c_str(), m_quantity, GetFilledQty(), m_unfilled, price,
                      m_route, liq, m_statusTime);
    }
    SetMessageText(buf);
    return m_message;
}
