// The option order box's market data: the dispatcher copies accepted messages into the ring,
// the worker takes them apart and hands them over, and the user-interface thread applies them
// to the quote state, the values, the montages, the message line and the title, in the order
// they came.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "net/FieldHelpers.h"
#include "net/ServerFrame.h"
#include "net/Subscriptions.h"
#include "options/OptionOrderBox.h"
#include "options/OptionOrderBoxDoc.h"
#include "platform/ui/Resource.h"
#include "platform/ui/dlg/MessageBox.h"
#include "res/ResourceIds.h"
#include "shell/controls/SessionState.h"
#include "trading/OrderList.h"
#include "trading/PositionList.h"
#include "trading/TradeEngine.h"

namespace {

constexpr char kFullMark = '\x04';
constexpr size_t kContractChars = 30;

// A number as strtod reads it; no number, or one that is not finite, is 0.
double Decimal(const std::string& text) {
    const double v = std::strtod(text.c_str(), nullptr);
    return std::isfinite(v) ? v : 0.0;
}

// An integer as atol reads it, held inside the 32-bit range.
int32_t Int32(const std::string& text) {
    const long long v = std::strtoll(text.c_str(), nullptr, 10);
    return static_cast<int32_t>(std::clamp<long long>(v, std::numeric_limits<int32_t>::min(),
                                                      std::numeric_limits<int32_t>::max()));
}

std::string Price4(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.4f", v);
    return buf;
}

int End(const char* message, int length) {
    return length > 0 && message[length - 1] == kFrameEtx ? length - 1 : length;
}

pf::COLORREF StatusColor(char kind, char letter) {
    switch (letter) {
        case 'A': case 'S': case 'Y': return 0x000080;
        case 'E': case 'T': return 0x008000;
        case 'L': return kind == 'm' ? 0x008000 : 0x808000;
        case 'F': return kind == 'm' ? 0xC08000 : 0xFF0000;
        case 'G': case 'P': return kind == 'm' ? 0xC08000 : 0xFF0000;
        case 'd': return 0xFF0000;
        case 'a': return 0x808000;
        case 'C': case 'D': case 'J': case 'X': return 0x0000FF;
        default: return 0;
    }
}

// "CALL" when the key's second-to-last character is below 'M', else "PUT"; nothing for a key
// too short to carry the right.
const char* RightWordOf(const std::string& key) {
    if (key.size() < 2) return "";
    return key[key.size() - 2] < 'M' ? "CALL" : "PUT";
}

}  // namespace

// ---------------------------------------------------------------- parsing (any thread)

const std::string& COptionBoxMessage::Field(size_t i) const {
    static const std::string empty;
    return i < fields.size() ? fields[i] : empty;
}

bool OptionBoxCarriesSymbol(char kind) {
    return kind == '2' || kind == '3' || kind == '4' || kind == '6' || kind == 'H' || kind == 'P';
}

bool AcceptOptionBoxFrame(const char* message, int length) {
    if (message == nullptr || length < 2 || message[0] != kFrameSoh) return false;
    const int end = End(message, length);
    switch (message[1]) {
        case '3': {
            // The marker field's third character, as the handler tests it.
            const std::vector<std::string> f = SplitFieldStrings(message, 2, end, 2, COptionBoxMessage::kFieldChars);
            return f.size() >= 2 && CharAt(f[1], 2) == 'O';
        }
        case '4': {
            if (end < 3) return false;
            const std::vector<std::string> f = SplitFieldStrings(message, 3, end, 3, COptionBoxMessage::kFieldChars);
            return f.size() >= 3 && CharAt(f[1], 2) == 'O';
        }
        case '2': case '6': case 'H': case 'P': case '!': case 'a': case 'm': case 'o':
            return true;
        default:
            return false;
    }
}

bool ParseOptionBoxMessage(const char* message, int length, COptionBoxMessage& out) {
    out = COptionBoxMessage{};
    if (!AcceptOptionBoxFrame(message, length)) return false;
    out.kind = message[1];
    int end = End(message, length);
    switch (out.kind) {
        case '6':
            if (end > 2 && message[end - 1] == kFullMark) {
                out.full = true;
                --end;
            }
            out.fields = SplitFieldStrings(message, 2, end, 26, COptionBoxMessage::kFieldChars);
            return true;
        case '2':
        case '4':
        case 'H':
            if (end < 3) return false;
            out.code = message[2];
            out.fields = SplitFieldStrings(message, 3, end, out.kind == '4' ? 3 : 6, COptionBoxMessage::kFieldChars);
            return true;
        case '3':
        case 'P':
            out.fields = SplitFieldStrings(message, 2, end, 6, COptionBoxMessage::kFieldChars);
            return true;
        case '!':
            return true;
        case 'm':
        case 'o':
            // Fields count from the frame's first byte: field 0 is SOH, the kind and the letter.
            if (end < 3) return false;
            out.code = message[2];
            out.fields = SplitFieldStrings(message, 0, end, out.kind == 'm' ? 3 : 4, COptionBoxMessage::kFieldChars);
            return true;
        default:
            // 'a' and anything else: nothing the box shows.
            return false;
    }
}

// ---------------------------------------------------------------- intake and worker

void COptionOrderBox::OnServerMessage(const char* message, short* length, int32_t /*source*/) {
    if (message == nullptr || length == nullptr) return;
    const int n = *length;
    if (n < 2 || n > CMessageRing::kSlotBytes) return;
    if (!AcceptOptionBoxFrame(message, n)) return;
    m_Ring->Put(message, n);
}

void COptionOrderBox::FeedWorker(Handover& h, const char* message, int length) {
    COptionBoxMessage m;
    if (!ParseOptionBoxMessage(message, length, m)) return;
    pf::HWND window{};
    {
        std::lock_guard<std::mutex> g(h.lock);
        // Another symbol's message can change nothing but a '3' quote's exchange value and the
        // underlying's last price ('2' and '6').
        if (OptionBoxCarriesSymbol(m.kind) && m.kind != '3' && m.Field(0) != h.symbol) {
            const bool underlying = (m.kind == '2' || m.kind == '6') && !h.underlying.empty() &&
                                    m.Field(0) == h.underlying;
            if (!underlying) return;
        }
        h.messages.push_back(std::move(m));
        window = h.window;
    }
    h.handedOver.fetch_add(1);
    if (!h.postOutstanding.exchange(true)) pf::PostMessage(window, WM_BOX_FEED, 0, 0);
}

void COptionOrderBox::StartWorker() {
    if (m_Worker) return;
    std::shared_ptr<Handover> h = m_Handover;
    m_Worker = std::make_unique<CRingWorker>(
        m_Ring, [h](const char* message, int length) { FeedWorker(*h, message, length); }, "OptionOrderBox");
    m_Worker->Start();
}

void COptionOrderBox::StopWorker() {
    if (!m_Worker) return;
    if (!m_Worker->Stop(CRingWorker::kStopTimeoutMs)) WriteConnectionLog("OptionOrderBox worker did not end in time");
    m_Worker.reset();
}

bool COptionOrderBox::WorkerRunning() const { return m_Worker != nullptr && !m_Worker->HasEnded(); }

pf::LRESULT COptionOrderBox::OnBoxFeed(pf::WPARAM, pf::LPARAM) {
    m_Handover->postOutstanding.store(false);
    ApplyPendingMessages();
    return 0;
}

int COptionOrderBox::ApplyPendingMessages() {
    // A message box of an earlier message is open: later messages wait behind it.
    if (m_Applying || m_Initialised == 0) return 0;
    m_Applying = true;
    int n = 0;
    for (;;) {
        COptionBoxMessage m;
        {
            std::lock_guard<std::mutex> g(m_Handover->lock);
            if (m_Handover->messages.empty()) break;
            m = std::move(m_Handover->messages.front());
            m_Handover->messages.pop_front();
        }
        ApplyMessage(m);
        m_Applied.fetch_add(1);
        ++n;
    }
    m_Applying = false;
    return n;
}

// ---------------------------------------------------------------- applying (user-interface thread)

void COptionOrderBox::ApplyMessage(const COptionBoxMessage& m) {
    pf::CsGuard guard(m_BoxLock);
    switch (m.kind) {
        case '2': ApplyTrade(m); break;
        case '3': ApplyBidAsk(m); break;
        case '4': ApplyFieldUpdate(m); break;
        case '6': ApplyLevel1(m); break;
        case 'H': ApplySnapshotRow(m); break;
        case 'P': ApplyMarketMaker(m); break;
        case '!':
            if (g_ServerLock.load() != 0) DisableOrderButtons();
            else EnableOrderButtons();
            break;
        case 'm':
        case 'o': ApplyOrderStatus(m); break;
        default: break;
    }
}

void COptionOrderBox::ShowNetChange() {
    const double change = m_OptionQuote.last - m_OptionQuote.previousClose;
    m_TickColor = change >= 0 ? 0x008000 : 0x0000FF;
    SetControlText(static_cast<int>(IDC_OB_CHANGE), Price4(change));
    if (pf::Wnd* c = GetDlgItem(static_cast<int>(IDC_OB_CHANGE))) c->Invalidate();
}

void COptionOrderBox::ApplyTrade(const COptionBoxMessage& m) {
    CQuoteSnapshot& q = m_OptionQuote;
    if (!m_Symbol.empty() && m.Field(0) == m_Symbol) {
        if (m.code == '1') {
            q.volume = Int32(m.Field(3));
            SetControlText(static_cast<int>(IDC_OB_VOLUME), m.Field(3));
        } else if (m.code == '2') {
            if (m.fields.size() >= 6) {
                q.volume = Int32(m.Field(5));
                SetControlText(static_cast<int>(IDC_OB_VOLUME), m.Field(5));
            } else {
                const long long sum = static_cast<long long>(q.volume) + Int32(m.Field(3));
                q.volume = static_cast<int>(std::clamp<long long>(sum, std::numeric_limits<int32_t>::min(),
                                                                  std::numeric_limits<int32_t>::max()));
                SetControlText(static_cast<int>(IDC_OB_VOLUME), std::to_string(q.volume));
            }
        }
        const double price = Decimal(m.Field(2));
        if (price == 0) return;
        const std::string text = Price4(price);
        q.last = price;
        SetControlText(static_cast<int>(IDC_OB_LAST), text);
        if (q.high < price) {
            q.high = price;
            SetControlText(static_cast<int>(IDC_OB_HIGH), text);
        }
        if (q.low == 0 || q.low > price) {
            q.low = price;
            SetControlText(static_cast<int>(IDC_OB_LOW), text);
        }
        if (q.open == 0) {
            q.open = price;
            SetControlText(static_cast<int>(IDC_OB_OPEN), text);
        }
        ShowNetChange();
        return;
    }
    if (!m_UnderlyingSymbol.empty() && m.Field(0) == m_UnderlyingSymbol) {
        const double price = Decimal(m.Field(2));
        if (price != 0) m_UnderlyingQuote.last = price;
    }
}

void COptionOrderBox::ApplyBidAsk(const COptionBoxMessage& m) {
    const std::string& marker = m.Field(1);
    if (CharAt(marker, 2) != 'O') return;
    std::string exchange;
    for (const char c : {m_OptionQuote.listingExchange, CharAt(marker, 1)}) {
        if (c == '\0') break;
        exchange += c;
    }
    SetControlText(static_cast<int>(IDC_OB_EXCHANGE), exchange);
    if (m_Symbol.empty() || m.Field(0) != m_Symbol) return;

    CQuoteSnapshot& q = m_OptionQuote;
    if (!m.Field(2).empty()) q.bid = Decimal(m.Field(2));
    if (!m.Field(3).empty()) q.bidSize = Int32(m.Field(3));
    if (!m.Field(4).empty()) q.ask = Decimal(m.Field(4));
    if (!m.Field(5).empty()) q.askSize = Int32(m.Field(5));
    if (q.bid > m_PrevBid) SetBidBackColor(0x00FF00);
    else if (q.bid < m_PrevBid) SetBidBackColor(0x0000FF);
    m_PrevBid = q.bid;
    SetControlText(static_cast<int>(IDC_OB_BID), Price4(q.bid));
    SetControlText(static_cast<int>(IDC_OB_ASK), Price4(q.ask));
    SetControlText(static_cast<int>(IDC_OB_SIZE), std::to_string(q.bidSize) + "x" + std::to_string(q.askSize));
}

void COptionOrderBox::ApplyFieldUpdate(const COptionBoxMessage& m) {
    if (m.fields.size() < 3 || CharAt(m.Field(1), 2) != 'O' || m_Symbol.empty() || m.Field(0) != m_Symbol) return;
    CQuoteSnapshot& q = m_OptionQuote;
    const double v = Decimal(m.Field(2));
    const std::string text = Price4(v);
    switch (m.code) {
        case 'G':
            q.open = v;
            SetControlText(static_cast<int>(IDC_OB_OPEN), text);
            break;
        case 'E':
            q.high = v;
            SetControlText(static_cast<int>(IDC_OB_HIGH), text);
            break;
        case 'F':
            q.low = v;
            SetControlText(static_cast<int>(IDC_OB_LOW), text);
            break;
        case 'I':
            q.previousClose = v;
            SetControlText(static_cast<int>(IDC_OB_CLOSE), text);
            break;
        case 'A':
        case 'J':
            // The last value on screen waits for the next trade.
            q.last = v;
            if (q.low == 0 || q.low > v) {
                q.low = v;
                SetControlText(static_cast<int>(IDC_OB_LOW), text);
            }
            if (q.high < v) {
                q.high = v;
                SetControlText(static_cast<int>(IDC_OB_HIGH), text);
            }
            ShowNetChange();
            break;
        case 'V':
            q.volume = Int32(m.Field(2));
            SetControlText(static_cast<int>(IDC_OB_VOLUME), m.Field(2));
            break;
        case 'L':
            q.previousClose = v;
            q.open = q.high = q.low = q.bid = q.ask = 0;
            q.bidSize = q.askSize = q.volume = 0;
            for (const uint32_t id : {IDC_OB_CLOSE, IDC_OB_OPEN, IDC_OB_HIGH, IDC_OB_LOW, IDC_OB_VOLUME, IDC_OB_BID,
                                      IDC_OB_ASK})
                SetControlText(static_cast<int>(id), text);
            SetBidBackColor(0x00FF00);
            SetControlText(static_cast<int>(IDC_OB_SIZE), " X ");
            break;
        default:
            break;
    }
}

void COptionOrderBox::ApplyLevel1(const COptionBoxMessage& m) {
    const std::string& key = m.Field(0);
    CQuoteSnapshot& q = m_OptionQuote;
    if (!m_Symbol.empty() && key == m_Symbol) {
        const char status = CharAt(m.Field(1), 0);
        const std::string caption = pf::LoadString(pf::AFX_IDS_APP_TITLE);
        if (status == '*') {
            g_OptionSubscriptions.Remove(m_Symbol, this, kMaskOption);
            ClearValues();
            m_BidList.ClearRows();
            m_AskList.ClearRows();
            pf::MessageBox(this, "'" + m_Symbol + "' " + pf::LoadString(IDS_SYMBOL_NOT_FOUND), caption,
                           pf::MB_OK | pf::MB_ICONSTOP);
            return;
        }
        if (status == '$') {
            ClearValues();
            pf::MessageBox(this, pf::LoadString(IDS_DATA_NOT_PERMITTED) + " '" + key + "'(Level 1)", caption,
                           pf::MB_OK | pf::MB_ICONSTOP);
            return;
        }
        q.listingExchange = status;
        if (m.full) {
            // The server may send the full record again; only its first one counts.
            if (m_FullQuoteSeen == 1) return;
            m_FullQuoteSeen = 1;
        }
        struct PriceField {
            size_t index;
            double* value;
            uint32_t label;
        };
        const PriceField prices[] = {{2, &q.open, IDC_OB_OPEN},
                                     {3, &q.high, IDC_OB_HIGH},
                                     {4, &q.low, IDC_OB_LOW},
                                     {5, &q.previousClose, IDC_OB_CLOSE}};
        for (const PriceField& p : prices) {
            if (m.Field(p.index).empty()) continue;
            *p.value = Decimal(m.Field(p.index));
            SetControlText(static_cast<int>(p.label), Price4(*p.value));
        }
        if (!m.Field(6).empty()) {
            q.last = Decimal(m.Field(6));
            const std::string text = Price4(q.last);
            SetControlText(static_cast<int>(IDC_OB_LAST), text);
            m_Price = q.last;
            SetControlText(static_cast<int>(IDC_OB_PRICE), text);
        }
        if (!m.Field(7).empty()) {
            q.bid = Decimal(m.Field(7));
            SetControlText(static_cast<int>(IDC_OB_BID), Price4(q.bid));
            m_PrevBid = q.bid;
        }
        if (!m.Field(8).empty()) {
            q.ask = Decimal(m.Field(8));
            SetControlText(static_cast<int>(IDC_OB_ASK), Price4(q.ask));
        }
        if (!m.Field(9).empty()) q.bidSize = Int32(m.Field(9));
        if (!m.Field(10).empty()) q.askSize = Int32(m.Field(10));
        if (!m.Field(11).empty()) {
            q.volume = Int32(m.Field(11));
            SetControlText(static_cast<int>(IDC_OB_VOLUME), m.Field(11));
        }
        SetControlText(static_cast<int>(IDC_OB_SIZE), std::to_string(q.bidSize) + "x" + std::to_string(q.askSize));
        if (m.full) {
            q.description = m.Field(14).substr(0, kContractChars);
            m_FurtherPrice = Decimal(m.Field(18));
            m_Strike = Decimal(m.Field(19));
            m_UnderlyingSymbol = m.Field(20).substr(0, kMaxSubscriptionSymbol);
            const size_t textChars = CQuoteSnapshot::kTextChars - 1;
            const std::string t1 = m.Field(21).substr(0, textChars), t2 = m.Field(22).substr(0, textChars);
            std::memcpy(q.text1, t1.c_str(), t1.size() + 1);
            std::memcpy(q.text2, t2.c_str(), t2.size() + 1);
            SetControlText(static_cast<int>(IDC_OB_EXCHANGE), status != '\0' ? std::string(1, status) : "");
            ShowPosition(m_Symbol);
            SubscribeUnderlying(m_UnderlyingSymbol);
            std::string currency = m.Field(25);
            if (!currency.empty() && (currency[0] == 'T' || currency[0] == 'F')) currency.erase(0, 1);
            q.SetCurrency(currency);
        }
        ShowNetChange();
        return;
    }
    if (!m_UnderlyingSymbol.empty() && key == m_UnderlyingSymbol) {
        const double last = Decimal(m.Field(6));
        if (last != 0) m_UnderlyingQuote.last = last;
    }
}

void COptionOrderBox::EndSnapshot() {
    if (m_ClearAtFirstRow != 0) {
        m_BidList.ClearRows();
        m_AskList.ClearRows();
    }
    // Whatever marker ends the snapshot, the box paints again.
    RestoreRedraw();
    m_SnapshotPhase = 0;
    m_LivePhase = 1;
    m_ClearAtFirstRow = 0;
}

void COptionOrderBox::ApplySnapshotRow(const COptionBoxMessage& m) {
    if (m_SnapshotPhase == 0 || m_Symbol.empty() || m.Field(0) != m_Symbol) return;
    const std::string& mmid = m.Field(1);
    switch (CharAt(mmid, 0)) {
        case '*':
        case '@':
            EndSnapshot();
            return;
        case '$':
            EndSnapshot();
            pf::MessageBox(this, pf::LoadString(IDS_DATA_NOT_PERMITTED) + " '" + m.Field(0) + "'.(Level 2)",
                           pf::LoadString(pf::AFX_IDS_APP_TITLE), pf::MB_OK | pf::MB_ICONSTOP);
            return;
        default:
            break;
    }
    if (m_ClearAtFirstRow != 0) {
        m_BidList.ClearRows();
        m_AskList.ClearRows();
        SetRedraw(false);
        m_RedrawSuspended = 1;
        m_ClearAtFirstRow = 0;
    }
    if (m.code == 'B') m_BidList.InsertQuoteRow(mmid, m.Field(2), m.Field(3), "", 'B');
    else if (m.code == 'A') m_AskList.InsertQuoteRow(mmid, m.Field(2), m.Field(3), "", 'S');
}

void COptionOrderBox::ApplyMarketMaker(const COptionBoxMessage& m) {
    if (m_LivePhase == 0 || m_Symbol.empty() || m.Field(0) != m_Symbol) return;
    m_BidList.UpdateMarketMaker(m.Field(1), m.Field(2), m.Field(3), 'B', m_OptionQuote.bid);
    m_AskList.UpdateMarketMaker(m.Field(1), m.Field(4), m.Field(5), 'S', m_OptionQuote.ask);
}

void COptionOrderBox::ApplyOrderStatus(const COptionBoxMessage& m) {
    m_MessageColor = StatusColor(m.kind, m.code);
    if (m.kind == 'm') {
        if (m.code == 'E' || m.code == 'F') ShowPosition(m_Symbol);
        if (m_LastOrderId[0] != '\0' && m.Field(1) == m_LastOrderId) ShowMessage(m.Field(2));
        else ShowMessage(ControlText(static_cast<int>(IDC_OB_MESSAGE)));   // repaint in the new colour
        return;
    }
    if (m_LastRefId != -1 && !m.Field(1).empty() && Int32(m.Field(1)) == m_LastRefId) {
        // An order id longer than the field keeps its first 35 characters.
        const std::string id = m.Field(2).substr(0, sizeof m_LastOrderId - 1);
        std::memcpy(m_LastOrderId, id.c_str(), id.size() + 1);
        ShowMessage(m.Field(3));
    } else {
        ShowMessage(ControlText(static_cast<int>(IDC_OB_MESSAGE)));
    }
}

// ---------------------------------------------------------------- position line

void COptionOrderBox::ShowPosition(const std::string& symbol) {
    if (symbol.empty() && m_UnderlyingSymbol.empty()) return;
    int longQty = 0, shortQty = 0, pendingSells = 0, pendingBuys = 0;
    if (g_TradeEngine != nullptr) {
        if (auto list = g_TradeEngine->GetOptionMarginLongs()) longQty += list->GetQuantity(symbol);
        if (auto list = g_TradeEngine->GetOptionCashLongs()) longQty += list->GetQuantity(symbol);
        if (auto list = g_TradeEngine->GetOptionShorts()) shortQty = list->GetQuantity(symbol);
        if (auto orders = g_TradeEngine->GetWorkingOrders()) {
            pendingSells = orders->SumPendingSells(symbol, 1, 0);
            pendingBuys = orders->SumPendingBuys(symbol, 1, 0);
        }
    }
    const int availableLong = longQty - std::min(pendingSells, longQty);
    const int availableShort = shortQty - std::min(pendingBuys, shortQty);

    const char* right = RightWordOf(m_Symbol);
    const std::string longText = availableLong > 0 ? "Long " + std::to_string(availableLong) + " " : "";
    char line[512];
    if (availableShort > 0)
        std::snprintf(line, sizeof line, "%s Short %d %s %s %.4f %s", longText.c_str(), availableShort,
                      m_UnderlyingSymbol.c_str(), m_OptionQuote.description.c_str(), m_Strike, right);
    else
        std::snprintf(line, sizeof line, "%s %s %s %.4f %s", longText.c_str(), m_UnderlyingSymbol.c_str(),
                      m_OptionQuote.description.c_str(), m_Strike, right);

    const size_t dash = m_TitleText.find('-');
    std::string head = m_TitleText;
    if (dash != std::string::npos) head = m_TitleText.substr(0, dash == 0 ? 0 : dash - 1);
    m_TitleText = head + " -- " + line;
    SendMessage(WM_UPDATE_TITLE, 0, 0);

    COptionOrderBoxDoc* doc = GetBoxDoc();
    if (doc == nullptr) return;
    int quantity = m_Quantity;
    if (doc->m_UsePositionQuantity != 0)
        quantity = availableLong > 0 ? availableLong : availableShort > 0 ? availableShort : doc->m_DefaultQuantity;
    else if (doc->m_UseDefaultQuantity != 0)
        quantity = doc->m_DefaultQuantity;
    else
        return;
    m_Quantity = quantity;
    SetControlText(static_cast<int>(IDC_OB_QUANTITY), std::to_string(quantity));
}
