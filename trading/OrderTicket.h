#pragma once
// COrderTicket: the one record of an order. Order windows fill a fresh ticket and post it; the
// trade engine keeps every version of every order as tickets (each server event adds a changed
// copy rather than editing the current one), so the ticket is a plain copyable value.
//
// Text fields keep their fixed widths (the width includes the terminator); a setter cuts a
// longer text instead of writing past the field. Text getters return the field's address, valid
// as long as the ticket.
//
// Threading: a ticket belongs to whoever holds it (its list's lock, or the window that fills it).
#include <climits>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

class COrderTicket {
public:
    // Field widths, terminator included.
    static constexpr size_t kOrderIdChars = 36;
    static constexpr size_t kServerTextChars = 256;
    static constexpr size_t kUserNameChars = 16;
    static constexpr size_t kAccountChars = 16;
    static constexpr size_t kSymbolChars = 64;
    static constexpr size_t kUnderlyingChars = 64;
    static constexpr size_t kMmidChars = 8;
    static constexpr size_t kConditionChars = 4;
    static constexpr size_t kRouteChars = 5;
    static constexpr size_t kQualifierChars = 4;
    static constexpr size_t kOpenCloseChars = 3;
    static constexpr size_t kMarketReferenceChars = 37;
    static constexpr size_t kExecIdChars = 11;
    static constexpr size_t kTimeChars = 20;
    static constexpr size_t kContractTextChars = 23;
    static constexpr size_t kSuffixChars = 24;
    static constexpr size_t kEuroTextChars = 24;
    static constexpr size_t kMessageChars = 1024;
    static constexpr size_t kOriginChars = 1024;
    static constexpr size_t kDropCopyAccountChars = 52;
    static constexpr size_t kOcoTextChars = 8;
    static constexpr size_t kCurrencyChars = 8;

    COrderTicket() { Reset(); }
    COrderTicket(const COrderTicket&) = default;
    COrderTicket& operator=(const COrderTicket&) = default;
    virtual ~COrderTicket() = default;

    // Every field back to its start value: blanks for the letter fields, display flag 'N',
    // listed 1, currency "USD", everything else zero or empty.
    void Reset();

    // ---- numbers ----
    int GetReplacePending() const { return m_replacePending; }
    void SetReplacePending(int v) { m_replacePending = v; }
    int GetListed() const { return m_listed; }
    void SetListed(int v) { m_listed = v; }
    double GetStrike() const { return m_strike; }
    void SetStrike(double v) { m_strike = v; }
    double GetPrice() const { return m_price; }
    void SetPrice(double v) { m_price = v; }
    double GetEntryPrice() const { return m_entryPrice; }
    void SetEntryPrice(double v) { m_entryPrice = v; }
    int GetQuantity() const { return m_quantity; }
    void SetQuantity(int v) { m_quantity = v; }
    int GetPreviousQuantity() const { return m_previousQuantity; }
    void SetPreviousQuantity(int v) { m_previousQuantity = v; }
    int GetUnfilledQty() const { return m_unfilled; }
    void SetUnfilledQty(int v) { m_unfilled = v; }
    // The volume of the last fill (not a running sum).
    int GetLastFill() const { return m_lastFill; }
    void SetLastFill(int v) { m_lastFill = v; }
    int GetTIFPeriod() const { return m_tifPeriod; }
    void SetTIFPeriod(int v) { m_tifPeriod = v; }
    int GetPreviousTIFPeriod() const { return m_previousTifPeriod; }
    void SetPreviousTIFPeriod(int v) { m_previousTifPeriod = v; }
    double GetTrailAmount() const { return m_trailAmount; }
    void SetTrailAmount(double v) { m_trailAmount = v; }
    double GetStopPrice() const { return m_stopPrice; }
    void SetStopPrice(double v) { m_stopPrice = v; }
    double GetPreviousPrice() const { return m_previousPrice; }
    void SetPreviousPrice(double v) { m_previousPrice = v; }
    // The stop price before the last cancel-replace, restored when the replace is refused.
    double GetPreviousStopPrice() const { return m_previousStopPrice; }
    void SetPreviousStopPrice(double v) { m_previousStopPrice = v; }
    int GetSellCloseFlag() const { return m_sellCloseFlag; }
    void SetSellCloseFlag(int v) { m_sellCloseFlag = v; }
    int GetBuyCloseFlag() const { return m_buyCloseFlag; }
    void SetBuyCloseFlag(int v) { m_buyCloseFlag = v; }
    double GetRealizedPnl() const { return m_realizedPnl; }
    void SetRealizedPnl(double v) { m_realizedPnl = v; }
    double GetClosedCost() const { return m_closedCost; }
    void SetClosedCost(double v) { m_closedCost = v; }
    double GetSecondPrice() const { return m_secondPrice; }
    void SetSecondPrice(double v) { m_secondPrice = v; }
    double GetTrailLastBid() const { return m_trailLastBid; }
    void SetTrailLastBid(double v) { m_trailLastBid = v; }
    double GetTrailLastAsk() const { return m_trailLastAsk; }
    void SetTrailLastAsk(double v) { m_trailLastAsk = v; }
    double GetTickValue() const { return m_tickValue; }
    void SetTickValue(double v) { m_tickValue = v; }
    double GetTickSize() const { return m_tickSize; }
    void SetTickSize(double v) { m_tickSize = v; }
    int GetBullet() const { return m_bullet; }
    void SetBullet(int v) { m_bullet = v; }
    // The shown quantity of a reserve order ("RSL", "RSM").
    int GetDisplayType() const { return m_displayType; }
    void SetDisplayType(int v) { m_displayType = v; }
    double GetOcoPrice() const { return m_ocoPrice; }
    void SetOcoPrice(double v) { m_ocoPrice = v; }
    double GetOcoSecondPrice() const { return m_ocoSecondPrice; }
    void SetOcoSecondPrice(double v) { m_ocoSecondPrice = v; }

    // The quantity filled so far: the open quantity is what the fills left of the order.
    // Worked out wide and held within int, so no pair of stored figures can wrap it.
    int GetFilledQty() const {
        const long long v = static_cast<long long>(m_quantity) - m_unfilled;
        return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : static_cast<int>(v);
    }
    // Records one fill of `volume`: it becomes the last fill and leaves the open quantity,
    // which never goes below 0.
    void RecordFill(int volume);

    // ---- letters ----
    char GetOrderKind() const { return m_kind; }   // 'S' stock, 'O' option, 'F' futures, 'B' bullet
    void SetOrderKind(char v) { m_kind = v; }
    char GetStatus() const { return m_status; }
    void SetStatus(char v) { m_status = v; }
    char GetSide() const { return m_side; }        // 'B' or 'S'
    void SetSide(char v) { m_side = v; }
    char GetTIFType() const { return m_tif; }      // 'D' 'M' 'G' 'I' 'S'
    void SetTIFType(char v) { m_tif = v; }
    char GetPreviousTIFType() const { return m_previousTif; }
    void SetPreviousTIFType(char v) { m_previousTif = v; }
    char GetTradeType() const { return m_tradeType; }   // 'C' cash, 'M' margin, 'S' short
    void SetTradeType(char v) { m_tradeType = v; }
    char GetTrailMode() const { return m_trailMode; }   // 'P' points, '%' percent
    void SetTrailMode(char v) { m_trailMode = v; }
    char GetOptionRight() const { return m_optionRight; }   // '1' call, '0' put
    void SetOptionRight(char v) { m_optionRight = v; }
    char GetDisplayFlag() const { return m_displayFlag; }   // 'N', 'D', 'S'
    void SetDisplayFlag(char v) { m_displayFlag = v; }
    char GetLiquidityFlag() const { return m_liquidity; }   // 'T', 'F', 'X'
    void SetLiquidityFlag(char v) { m_liquidity = v; }

    // ---- texts ----
#define KV_TICKET_TEXT(Name, member)                                        \
    const char* Get##Name() const { return member; }                        \
    void Set##Name(std::string_view v) { CopyText(member, sizeof(member), v); }
    KV_TICKET_TEXT(OrderId, m_orderId)
    KV_TICKET_TEXT(ServerText, m_serverText)
    KV_TICKET_TEXT(UserName, m_userName)
    KV_TICKET_TEXT(Account, m_account)
    KV_TICKET_TEXT(Symbol, m_symbol)
    KV_TICKET_TEXT(Underlying, m_underlying)
    KV_TICKET_TEXT(MMID, m_mmid)
    KV_TICKET_TEXT(TradeCondition, m_condition)
    KV_TICKET_TEXT(PreviousCondition, m_previousCondition)
    KV_TICKET_TEXT(Route, m_route)
    KV_TICKET_TEXT(Qualifier, m_qualifier)
    KV_TICKET_TEXT(PreviousQualifier, m_previousQualifier)
    KV_TICKET_TEXT(OpenCloseCode, m_openClose)
    KV_TICKET_TEXT(MarketReference, m_marketReference)
    KV_TICKET_TEXT(ExecId, m_execId)
    KV_TICKET_TEXT(StatusTime, m_statusTime)
    KV_TICKET_TEXT(ContractText, m_contractText)
    KV_TICKET_TEXT(SymbolSuffix, m_symbolSuffix)
    KV_TICKET_TEXT(EuroText, m_euroText)
    KV_TICKET_TEXT(Origin, m_origin)
    KV_TICKET_TEXT(SendTime, m_sendTime)
    KV_TICKET_TEXT(DropCopyAccount, m_dropCopyAccount)
    KV_TICKET_TEXT(OcoText, m_ocoText)
    KV_TICKET_TEXT(Currency, m_currency)
#undef KV_TICKET_TEXT
    // The buffer of the composed wire message and of the descriptions.
    const char* GetMessage() const { return m_message; }

    // ---- wire messages and texts (OrderMessages.cpp) ----
    // Builds the new-order message into the message buffer for `account` (the selected
    // account) and returns the buffer; `sessionFlag` 1 sends NYSE routes as SIAC. Returns null
    // and leaves the buffer as it was when the ticket cannot go on the wire (see
    // CheckOrderFrame): nothing half-formed is ever handed out.
    const char* ComposeMessage(std::string_view account, int sessionFlag);
    // The same with g_SelectedAccount and the trade engine's session flag.
    const char* ComposeMessage();
    // The cancel message: kind 0 plain, kind 1 the option form. Null (buffer unchanged) for any
    // other kind or a field that cannot go on the wire.
    const char* ComposeCancel(int kind);
    // "\x01L," and the new-order message of this (changed) ticket from its kind letter on.
    const char* ComposeCancelReplace(std::string_view account, int sessionFlag);
    const char* ComposeCancelReplace();

    // The status text of a status code; empty for codes without one.
    static std::string GetStatusText(char code);
    // The text of a server reason code.
    static std::string GetReasonText(int code);
    std::string GetSideText() const;
    std::string GetOrderTypeText() const;
    std::string GetSideAndTypeText() const;
    // One-line descriptions, built into the message buffer (replacing a composed message).
    const char* FormatDescription();
    const char* FormatFillDescription();

    // Writes `text` into the message buffer (cut to fit); for the composers.
    void SetMessageText(std::string_view text) { CopyText(m_message, sizeof(m_message), text); }

private:
    static void CopyText(char* dst, size_t width, std::string_view v) {
        const size_t n = v.size() < width ? v.size() : width - 1;
        if (n) std::memcpy(dst, v.data(), n);
        dst[n] = '\0';
    }

    int m_replacePending;
    int m_listed;
    double m_strike;
    char m_orderId[kOrderIdChars]{};
    char m_serverText[kServerTextChars]{};
    char m_userName[kUserNameChars]{};
    char m_account[kAccountChars]{};
    char m_symbol[kSymbolChars]{};
    char m_underlying[kUnderlyingChars]{};
    char m_kind;
    char m_status;
    char m_side;
    double m_price;
    double m_entryPrice;
    int m_quantity;
    int m_previousQuantity;
    int m_unfilled;
    int m_lastFill;
    char m_tif;
    char m_previousTif;
    int m_tifPeriod;
    int m_previousTifPeriod;
    char m_tradeType;
    char m_mmid[kMmidChars]{};
    char m_condition[kConditionChars]{};
    char m_previousCondition[kConditionChars]{};
    char m_route[kRouteChars]{};
    char m_qualifier[kQualifierChars]{};
    char m_previousQualifier[kQualifierChars]{};
    char m_openClose[kOpenCloseChars]{};
    char m_marketReference[kMarketReferenceChars]{};
    char m_execId[kExecIdChars]{};
    char m_statusTime[kTimeChars]{};
    char m_contractText[kContractTextChars]{};
    double m_trailAmount;
    double m_stopPrice;
    double m_previousPrice;
    char m_trailMode;
    char m_optionRight;
    int m_sellCloseFlag;
    int m_buyCloseFlag;
    double m_realizedPnl;
    double m_closedCost;
    double m_secondPrice;
    char m_symbolSuffix[kSuffixChars]{};
    char m_euroText[kEuroTextChars]{};
    double m_trailLastBid;
    double m_trailLastAsk;
    double m_tickValue;
    double m_tickSize;
    int m_bullet;
    char m_displayFlag;
    char m_message[kMessageChars]{};
    char m_origin[kOriginChars]{};
    char m_sendTime[kTimeChars]{};
    char m_liquidity;
    int m_displayType;
    char m_dropCopyAccount[kDropCopyAccountChars]{};
    double m_ocoPrice;
    char m_ocoText[kOcoTextChars]{};
    double m_ocoSecondPrice;
    char m_currency[kCurrencyChars]{};
    double m_previousStopPrice;
};
