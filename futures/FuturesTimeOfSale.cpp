// The futures time-and-sales panes: the parser of the DOM pane's messages, the panes' list
// set-up and layout, and the DOM pane's worker and user-interface application.
#include "futures/FuturesTimeOfSale.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "net/FieldHelpers.h"
#include "net/MarketData.h"
#include "net/SendQueue.h"
#include "net/Subscriptions.h"
#include "platform/threads/Event.h"
#include "platform/threads/Thread.h"
#include "platform/threads/ThreadRole.h"
#include "platform/ui/MessageMap.h"
#include "platform/ui/Resource.h"
#include "platform/ui/controls/TextKeys.h"
#include "platform/ui/dlg/CommonDialogs.h"
#include "platform/ui/doc/DocIds.h"
#include "platform/ui/doc/Splitter.h"
#include "quotes/ColumnChooserDlg.h"
#include "quotes/PrintFilters.h"
#include "res/ids/FuturesTimeOfSale.h"
#include "shell/controls/DataWindowDoc.h"
#include "shell/controls/FractionPrice.h"
#include "shell/controls/SessionState.h"

namespace {

// A message starts with kSoh and a kind character. A closing kEtx is optional, and Parse cuts it
// off before it hands the body on.
constexpr char kSoh = '\x01';
constexpr char kEtx = '\x03';
// Stands last in a '6' message, before any kEtx, when the record is complete. Parse strips it so
// that it does not end up in the last field.
constexpr char kCompleteMark = '\x04';
// Both the subscription and the history request go to this server.
constexpr int kOptionServer = 2;
// The DOM window's context menu, popup "先物".
constexpr pf::UINT kFuturesMenu = 180;
// The DOM window's commands the pane passes on.
constexpr pf::UINT kForwardedCommands[] = {33218, 33029, 33168, 33220, 33262, 33286, 33294, pf::ID_FILE_SAVE_AS};

bool IsForwarded(pf::UINT id) {
    return std::find(std::begin(kForwardedCommands), std::end(kForwardedCommands), id) != std::end(kForwardedCommands);
}

// The code ' ' asks for plain decimal reading, the same value that TakeNotation takes as "not a
// fraction".
double Decimal(std::string_view text) { return ParseFractionPrice(text, ' '); }

// The longest long long, "-9223372036854775808", takes 20 characters and the terminator, so 24
// bytes suffice.
std::string CountText(long long v) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "%lld", v);
    return buf;
}

// The owner's settings are reached through pointers that may be null: reading then yields the
// fallback, and Write does nothing.
int32_t Read(const int32_t* field, int32_t fallback) { return field != nullptr ? *field : fallback; }
void Write(int32_t* field, int32_t value) {
    if (field != nullptr) *field = value;
}

}  // namespace

// ================================================================ parser

bool CFuturesPrintFeed::IsQueuedKind(char kind) {
    // These are the kinds Parse has a case for, and OnServerMessage drops the rest before they
    // take a ring slot. A kind added to Parse has to be added here too, or it never arrives.
    return kind == '2' || kind == '3' || kind == '4' || kind == '6' || kind == 'W';
}

// Each of the three characters carries one value, offset by 45. "6KX" has the codes 54, 75 and 88,
// giving 9, 30 and 43, so the text is "09:30:43". A field of another length gives an empty text.
std::string CFuturesPrintFeed::TimeText(std::string_view field) {
    if (field.size() != 3) return {};
    char buf[16];
    int v[3];
    for (int i = 0; i < 3; ++i) {
        v[i] = static_cast<unsigned char>(field[static_cast<size_t>(i)]) - 45;
        // Two digits a value: anything outside 0..99 is not a time.
        if (v[i] < 0 || v[i] > 99) return {};
    }
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", v[0], v[1], v[2]);
    return buf;
}

// Starts a new generation for the symbol and returns its number. The symbol is set before
// TakeNotation, which looks the notation up by it, and the counter moves under m_lock, so Parse
// sees either the old state with the old number or the new with the new.
uint64_t CFuturesPrintFeed::Reset(std::string_view symbol) {
    std::lock_guard g(m_lock);
    m_symbol.assign(symbol);
    m_quote = CFuturesPrintQuote{};
    // A contract whose notation is known already reads right before its own record comes.
    TakeNotation({}, false);
    // History rows still on their way are refused until ExpectHistory is called again, so a reset
    // has to come before the request and not after it.
    m_historyPending = false;
    return m_generation.fetch_add(1) + 1;
}

// Opens the gate that ParseHistory checks. It closes again at the '@' row or at the next Reset.
void CFuturesPrintFeed::ExpectHistory() {
    std::lock_guard g(m_lock);
    m_historyPending = true;
}

bool CFuturesPrintFeed::IsHistoryPending() const {
    std::lock_guard g(m_lock);
    return m_historyPending;
}

std::string CFuturesPrintFeed::Symbol() const {
    std::lock_guard g(m_lock);
    return m_symbol;
}

CFuturesPrintQuote CFuturesPrintFeed::Quote() const {
    std::lock_guard g(m_lock);
    return m_quote;
}

// Takes no lock of its own, like TakeNotation and PrintText: the parsers call it while Parse holds
// m_lock. The notation has to be taken first, since the same text reads differently under another
// fraction code.
double CFuturesPrintFeed::PriceOf(std::string_view text) const {
    return ReadFuturesPrice(text, m_quote.fractionCode);
}

// A code of 0 means that nothing is known, and the notation in use stays. A ' ' means decimal
// prices; any other code switches to fractions.
void CFuturesPrintFeed::TakeNotation(std::string_view descriptor, bool record) {
    const char c = FuturesReadingCode(m_symbol, descriptor, record);
    if (c == 0) return;
    m_quote.fractionCode = c;
    m_quote.fraction = c != ' ';
}

// Checks the frame, then appends the list operations of one message to out without clearing it.
// Nothing here touches the list, so this can run on the worker while the pane applies the results
// later.
void CFuturesPrintFeed::Parse(const char* m, int n, uint64_t generation, std::vector<CFuturesPrintOp>& out) {
    if (m == nullptr || n < 2 || m[0] != kSoh) return;
    // end is the index just past the last byte of content, so the body lengths below are end minus
    // the index at which the body starts.
    int end = n;
    if (m[end - 1] == kEtx) --end;
    std::lock_guard g(m_lock);
    // Taken before the last reset: its symbol's state is gone.
    if (generation != m_generation.load() || m_symbol.empty()) return;
    switch (m[1]) {
        case '2':
            // Kinds '2' and '4' carry a sub-kind in m[2], so their body starts at 3; the other
            // kinds start theirs at 2.
            if (end > 3) ParseTrade(m[2], m + 3, end - 3, out);
            return;
        case '3':
            if (end > 2) ParseBidAsk(m + 2, end - 2, out);
            return;
        case '4':
            if (end > 3) ParseFieldUpdate(m[2], m + 3, end - 3);
            return;
        case '6': {
            if (end <= 2) return;
            const bool complete = m[end - 1] == kCompleteMark;
            // With 20 bytes that end in kCompleteMark and kEtx, end is 19 and the body is 16 bytes
            // long, m[2] to m[17].
            ParseLevel1(m + 2, complete ? end - 3 : end - 2, complete, out);
            return;
        }
        case 'W':
            if (end > 2) ParseHistory(m + 2, end - 2, out);
            return;
        default: return;
    }
}

void CFuturesPrintFeed::ParseTrade(char subKind, const char* body, int length, std::vector<CFuturesPrintOp>& out) {
    CommaField f[6];
    SplitCommaFields(body, length, f, 6);
    // The third character of the descriptor has to be 'F'. Messages for another symbol or another
    // type leave the quote as it was.
    if (m_symbol != f[0] || f[1][2] != 'F') return;
    TakeNotation(f[1], false);
    long long size = 0;
    bool sized = true;
    // Sub-kind '1' carries the day's running volume, so the trade size is the difference to the
    // last one: after 1200, a value of 1205 is a trade of 5. The new total is stored even if it is
    // lower.
    if (subKind == '1') {
        const long long volume = prints::ReadInteger(f[3]);
        size = volume - m_quote.volume;
        m_quote.volume = volume;
    } else if (subKind == '2') {
        // Sub-kind '2' carries the trade size itself. The total comes from field 5 when that is
        // not zero, and otherwise grows by the size.
        size = prints::ReadInteger(f[3]);
        if (Decimal(f[5]) != 0.0) m_quote.volume = prints::ReadInteger(f[5]);
        else m_quote.volume += size;
    } else {
        sized = false;
    }
    // Without a price there is no row to add, but the volume taken above still counts, so that the
    // next difference is right.
    if (f[2][0] == '\0') return;
    CFuturesPrintOp op;
    op.kind = CFuturesPrintOp::Kind::AddPrint;
    op.price = PriceOf(f[2]);
    op.priceText = PrintText(f[2], op.price);
    // A volume that went backwards (a day the reset has not reached yet) gives no trade size.
    op.volumeText = sized && size >= 0 ? CountText(size) : std::string();
    op.timeText = TimeText(f[4]);
    // The exchange is the first two characters of the descriptor; the one after them is the type
    // checked above.
    op.exchangeText.assign(f[1], std::min<size_t>(2, std::char_traits<char>::length(f[1])));
    out.push_back(std::move(op));
}

// A fraction price is formatted from the text as it was sent; a decimal one from the parsed value
// together with the symbol and the text.
std::string CFuturesPrintFeed::PrintText(std::string_view text, double price) const {
    if (m_quote.fraction) return FuturesPriceText(text, m_quote.fractionCode);
    return FuturesDecimalText(m_symbol, price, text);
}

void CFuturesPrintFeed::ParseBidAsk(const char* body, int length, std::vector<CFuturesPrintOp>& out) {
    CommaField f[6];
    SplitCommaFields(body, length, f, 6);
    if (m_symbol != f[0] || f[1][2] != 'F') return;
    TakeNotation(f[1], false);
    // An empty side keeps its last price. The operation still carries both sides, so the list gets
    // the held price again for the one that did not change.
    if (f[2][0] != '\0') m_quote.bid = PriceOf(f[2]);
    if (f[4][0] != '\0') m_quote.ask = PriceOf(f[4]);
    CFuturesPrintOp op;
    op.kind = CFuturesPrintOp::Kind::SetBest;
    op.hasBid = op.hasAsk = true;
    op.bid = m_quote.bid;
    op.ask = m_quote.ask;
    out.push_back(std::move(op));
}

// Changes only the quote and yields no operation. With 'L' the volume returns to 0, so the first
// '1' trade of the new day is measured from there. An empty or zero value is ignored for either
// code.
void CFuturesPrintFeed::ParseFieldUpdate(char code, const char* body, int length) {
    CommaField f[3];
    SplitCommaFields(body, length, f, 3);
    if (m_symbol != f[0] || f[1][2] != 'F' || Decimal(f[2]) == 0.0) return;
    if (code == 'V') {
        m_quote.volume = prints::ReadInteger(f[2]);
    } else if (code == 'L') {
        // A new trading day; the fraction notation is the contract's and stays.
        m_quote.bid = m_quote.ask = 0.0;
        m_quote.volume = 0;
    }
}

void CFuturesPrintFeed::ParseLevel1(const char* body, int length, bool complete, std::vector<CFuturesPrintOp>& out) {
    CommaField f[21];
    SplitCommaFields(body, length, f, 21);
    if (m_symbol != f[0]) return;
    if (f[1][0] == '*' || f[1][0] == '$' || f[1][2] != 'F') return;
    // Only here can the notation be taken as coming from a full record; trades, quotes and history
    // pass false.
    TakeNotation(f[1], complete);
    if (f[11][0] != '\0') m_quote.volume = prints::ReadInteger(f[11]);
    CFuturesPrintOp op;
    op.kind = CFuturesPrintOp::Kind::SetBest;
    // Unlike in ParseBidAsk, an empty side is left out of the operation, and the list keeps what
    // it has for it.
    if (f[7][0] != '\0') {
        m_quote.bid = PriceOf(f[7]);
        op.hasBid = true;
        op.bid = m_quote.bid;
    }
    if (f[8][0] != '\0') {
        m_quote.ask = PriceOf(f[8]);
        op.hasAsk = true;
        op.ask = m_quote.ask;
    }
    if (op.hasBid || op.hasAsk) out.push_back(std::move(op));
}

void CFuturesPrintFeed::ParseHistory(const char* body, int length, std::vector<CFuturesPrintOp>& out) {
    CommaField f[6];
    SplitCommaFields(body, length, f, 6);
    // Only the answer to this pane's own request, up to its end.
    if (!m_historyPending || m_symbol != f[0]) return;
    const char status = f[1][0];
    // Rows with these marks are skipped without ending the history, so the rows that follow are
    // still accepted.
    if (status == '*' || status == '$') return;
    CFuturesPrintOp op;
    // The end row closes the gate, so that a later history message is ignored, and asks the list
    // to refresh once after all rows.
    if (status == '@') {
        m_historyPending = false;
        op.kind = CFuturesPrintOp::Kind::Refresh;
        out.push_back(std::move(op));
        return;
    }
    // History rows set the notation but leave bid, ask and volume alone: they are past trades and
    // must not disturb the size of the next live one.
    TakeNotation(f[1], false);
    op.kind = CFuturesPrintOp::Kind::AppendHistory;
    op.timeText = TimeText(f[2]);
    op.price = PriceOf(f[3]);
    op.priceText = PrintText(f[3], op.price);
    op.volumeText = f[5];
    op.exchangeText = f[1];
    out.push_back(std::move(op));
}

// Carries out one parsed operation on the list. It belongs on the thread that owns the list; the
// worker only queues operations.
void ApplyFuturesPrintOp(CPrintListCtrl& list, const CFuturesPrintOp& op) {
    switch (op.kind) {
        case CFuturesPrintOp::Kind::AddPrint:
            list.AddPrintRowDouble(op.priceText, op.price, op.volumeText, op.timeText, op.exchangeText, "", 0, 'L');
            return;
        case CFuturesPrintOp::Kind::AppendHistory:
            list.AppendHistoryRowDouble(op.priceText, op.price, op.volumeText, op.timeText, op.exchangeText);
            return;
        case CFuturesPrintOp::Kind::SetBest:
            // A side that is not flagged has a price that means nothing, so it must not reach the
            // list.
            if (op.hasBid) list.SetBestBid(op.bid);
            if (op.hasAsk) list.SetBestAsk(op.ask);
            return;
        case CFuturesPrintOp::Kind::Refresh: list.RefreshRows(); return;
    }
}

// ================================================================ both panes

PF_BEGIN_MESSAGE_MAP(CFuturesPrintPane, CFormViewUpdateWnd)
    ON_MESSAGE(WM_COLUMN_WIDTHS, OnColumnWidths)
    ON_MESSAGE(WM_COLUMN_ORDER, OnColumnOrder)
    ON_NOTIFY(pf::NM_CLICK, IDC_FTS_LIST, OnListClick)
PF_END_MESSAGE_MAP()

CFuturesPrintPane::CFuturesPrintPane() : CFormViewUpdateWnd(IDD_FUTURES_TIME_OF_SALE), m_LogFont(DefaultDataWindowFont()) {}

CFuturesPrintPane::~CFuturesPrintPane() = default;

std::unique_ptr<pf::Wnd> CFuturesPrintPane::CreateFormControl(const pf::ControlTemplate& item, const pf::RECT& pixelRect) {
    std::unique_ptr<pf::Wnd> made = CFormViewUpdateWnd::CreateFormControl(item, pixelRect);
    if (!made) return made;
    // m_pCaption only points at the control; the returned pointer owns it.
    if (item.id == IDC_FTS_CAPTION) m_pCaption = made.get();
    if (item.id != IDC_FTS_LIST) return made;
    // The print list takes the template control's place.
    m_List.ReplaceWindow(made.get());
    return nullptr;
}

// Keeps the owner once it is found. A failed search is not remembered, so a call made before the
// splitters are in place is simply repeated by the next one.
CFuturesTimeOfSaleOwner* CFuturesPrintPane::FindOwner() {
    if (m_pOwner != nullptr) return m_pOwner;
    // The view in row 0, column 0 of the splitter that holds this pane's splitter.
    auto* own = dynamic_cast<pf::SplitterWnd*>(GetParent());
    auto* outer = own != nullptr ? dynamic_cast<pf::SplitterWnd*>(own->GetParent()) : nullptr;
    if (outer == nullptr) return nullptr;
    m_pOwner = dynamic_cast<CFuturesTimeOfSaleOwner*>(outer->GetPane(0, 0));
    return m_pOwner;
}

// Typed keys go to the owner's window first, so a symbol can be typed while this pane has the
// focus. Only what it does not take is handled here.
bool CFuturesPrintPane::PreTranslateMessage(pf::MSG* msg) {
    if (msg != nullptr && pf::PassTypedKeyTo(*msg, dynamic_cast<pf::Wnd*>(FindOwner()))) return true;
    return CFormViewUpdateWnd::PreTranslateMessage(msg);
}

// The order matters: the settings come first, then columns and widths, then the stored order,
// which can only be checked against columns that exist. Font and layout follow. The hooks
// AfterColumns and AfterLayout let each derived pane join in at its point.
void CFuturesPrintPane::OnInitialUpdate() {
    CFormViewUpdateWnd::OnInitialUpdate();
    SetScrollSizes(1, pf::SIZE{0, 0});
    if (CFuturesTimeOfSaleOwner* owner = FindOwner()) m_Fields = owner->TimeOfSaleFields();

    if (auto* splitter = dynamic_cast<pf::SplitterWnd*>(GetParent());
        splitter != nullptr && m_Fields.paneWidth != nullptr && SplitterColumn() < splitter->GetColumnCount()) {
        splitter->SetColumnInfo(SplitterColumn(), std::max(0, *m_Fields.paneWidth), 0);
        splitter->RecalcLayout();
    }
    // OnSize stores sizes only from here on, so a resize caused by the RecalcLayout above does not
    // overwrite the saved pane size.
    m_bInitialised.store(true);

    const bool haveList = m_List.GetSafeHwnd() != pf::HWND{};
    if (haveList) {
        m_List.SetExtendedStyle(m_List.GetExtendedStyle() | pf::LVS_EX_HEADERDRAGDROP);
        struct Col {
            const char* title;
            int format;
        };
        static constexpr Col kCols[] = {{"Price", pf::LVCFMT_RIGHT}, {"Volume", pf::LVCFMT_RIGHT},
                                        {"Time", pf::LVCFMT_LEFT},   {"Mmid", pf::LVCFMT_LEFT},
                                        {"Exchange", pf::LVCFMT_LEFT}};
        // The reference column has width 0 and stays out of sight. The five others follow at 1 to
        // 5, which is why setting i belongs to list column i + 1 throughout.
        m_List.InsertColumn(CPrintListCtrl::kColRef, "refrence", pf::LVCFMT_LEFT, 0);
        for (int i = 0; i < 5; ++i)
            m_List.InsertColumn(i + 1, kCols[i].title, kCols[i].format,
                                std::max(0, Read(m_Fields.columnWidth[static_cast<size_t>(i)], 0)));
    }
    // The list divides by the filter: below 1 counts as 1.
    m_List.SetPriceStep(std::max(1, Read(m_Fields.printFilter, 1)));
    ApplyWidths();
    AfterColumns();

    if (haveList && m_Fields.columnOrder != nullptr) {
        std::vector<int> order = m_List.GetColumnOrderArray();
        // Bounds the copy from the owner's array by both the list's columns and kOrderEntries. If
        // the list has more columns than that, the stored order is not used at all.
        const size_t n = std::min<size_t>(order.size(), kOrderEntries);
        std::vector<int> stored(m_Fields.columnOrder, m_Fields.columnOrder + n);
        // A stored order is used only when it is an order of these columns.
        std::vector<int> sorted = stored;
        // Sorted, a proper order reads 0, 1, 2 and so on. {0,2,1,3,4,5} passes; {0,1,1,3,4,5}
        // fails at index 2, where 1 stands instead of 2, and the list keeps its own order.
        std::sort(sorted.begin(), sorted.end());
        bool valid = n == order.size();
        for (size_t i = 0; valid && i < n; ++i) valid = sorted[i] == static_cast<int>(i);
        if (valid) m_List.SetColumnOrderArray(stored);
    }
    if (haveList) m_List.SetBkColor(pf::RGB(0, 0, 0));
    m_List.SetBackColor(pf::RGB(0, 0, 0));
    m_List.ClearRows();

    ApplyFont();
    const pf::RECT rc = GetClientRect();
    Layout(rc.right - rc.left, rc.bottom - rc.top);
    AfterLayout();
}

// The caption takes a strip of fixed height at the top and the list the rest. In a pane lower than
// the caption the list gets height 0 and not a negative one.
void CFuturesPrintPane::Layout(int cx, int cy) {
    if (m_pCaption != nullptr && m_pCaption->GetSafeHwnd() != pf::HWND{})
        m_pCaption->MoveWindow(0, 0, cx, kCaptionHeight);
    if (m_List.GetSafeHwnd() != pf::HWND{}) m_List.MoveWindow(0, kCaptionHeight, cx, std::max(0, cy - kCaptionHeight));
}

void CFuturesPrintPane::OnSize(pf::UINT type, int cx, int cy) {
    CFormViewUpdateWnd::OnSize(type, cx, cy);
    if (!m_bInitialised.load()) return;
    Write(m_Fields.paneWidth, cx);
    Write(m_Fields.paneHeight, cy);
    Layout(cx, cy);
    ApplyWidths();
    Invalidate();
}

// Works in three steps: open all columns, set the widths, then lock the hidden ones again. OnSize
// calls it too, so the widths are set again from the settings at every resize.
void CFuturesPrintPane::ApplyWidths() {
    // The list refuses width changes of columns it takes as hidden: all are open meanwhile.
    for (int i = 0; i < 5; ++i) {
        switch (i) {
            case 0: m_List.SetShowPrice(1); break;
            case 1: m_List.SetShowVolume(1); break;
            case 2: m_List.SetShowTime(1); break;
            case 3: m_List.SetShowMmid(1); break;
            default: m_List.SetShowExchange(1); break;
        }
    }
    const bool haveList = m_List.GetSafeHwnd() != pf::HWND{};
    if (haveList) m_List.SetColumnWidth(CPrintListCtrl::kColRef, 0);
    std::array<int, 5> shown{};
    for (size_t i = 0; i < 5; ++i) {
        // Without a setting every column is shown except index 3, Mmid. OnColumnWidths uses the
        // same fallback, and the two have to agree.
        shown[i] = Read(m_Fields.columnShown[i], i == 3 ? 0 : 1) != 0 ? 1 : 0;
        int width = 0;
        if (shown[i] != 0) {
            // Only the low 16 bits count as width: a stored 65616 gives 80. A hidden column gets 0
            // in the list, while its stored width is not touched here.
            width = Read(m_Fields.columnWidth[i], kRestoredWidths[i]) & 0xFFFF;
            // A shown column must stay findable: one stored at 0 comes back at its width.
            if (width == 0) {
                width = kRestoredWidths[i];
                Write(m_Fields.columnWidth[i], width);
            }
        }
        if (haveList) m_List.SetColumnWidth(static_cast<int>(i) + 1, width);
    }
    // The user may drag the dividers of shown columns, never the market maker's.
    m_List.SetShowPrice(shown[0]);
    m_List.SetShowVolume(shown[1]);
    m_List.SetShowTime(shown[2]);
    m_List.SetShowMmid(0);
    m_List.SetShowExchange(shown[4]);
}

// Edits the owner's settings through the dialog and returns true only if they were written.
// Cancelling, or a missing setting, changes nothing. A pane shows the new choice once its
// ApplyColumns runs.
bool CFuturesPrintPane::ChooseColumns(pf::Wnd* parent, const CFuturesTimeOfSaleFields& fields) {
    // Price, Volume, Time, Mmid, Exchange.
    const auto& shown = fields.columnShown;
    if (std::find(shown.begin(), shown.end(), nullptr) != shown.end()) return false;
    CColumnChooserDlg dlg(parent);
    dlg.m_mode = 3;
    dlg.m_showPrice = *shown[0];
    dlg.m_showVolume = *shown[1];
    dlg.m_showTime = *shown[2];
    dlg.m_showMmid = *shown[3];
    dlg.m_showExchange = *shown[4];
    if (dlg.DoModal() != pf::IDOK) return false;
    *shown[0] = dlg.m_showPrice;
    *shown[1] = dlg.m_showVolume;
    *shown[2] = dlg.m_showTime;
    *shown[3] = dlg.m_showMmid;
    *shown[4] = dlg.m_showExchange;
    return true;
}

void CFuturesPrintPane::ApplyColumns() {
    ApplyWidths();
    Invalidate();
}

// Without a font setting the font already in m_LogFont is used again. Both controls get the font
// without redrawing, and one Invalidate at the end covers the pane.
void CFuturesPrintPane::ApplyFont() {
    if (m_Fields.font != nullptr) m_LogFont = *m_Fields.font;
    m_Font = pf::Font(m_LogFont);
    if (m_pCaption != nullptr && m_pCaption->GetSafeHwnd() != pf::HWND{}) m_pCaption->SetFont(m_Font, false);
    if (m_List.GetSafeHwnd() != pf::HWND{}) m_List.SetFont(m_Font, false);
    if (GetSafeHwnd() != pf::HWND{}) Invalidate();
}

// Saves the widths after the user has dragged a divider. A shown column pulled down to 0 is opened
// to kMinShownWidth, so it can be grabbed again. A hidden one is stored as 0, and ApplyWidths
// gives it its restored width when it is shown.
pf::LRESULT CFuturesPrintPane::OnColumnWidths(pf::WPARAM, pf::LPARAM) {
    if (m_List.GetSafeHwnd() == pf::HWND{}) return 1;
    for (size_t i = 0; i < 5; ++i) {
        const int col = static_cast<int>(i) + 1;
        int width = m_List.GetColumnWidth(col);
        if (Read(m_Fields.columnShown[i], i == 3 ? 0 : 1) != 0 && width == 0) {
            width = kMinShownWidth;
            m_List.SetColumnWidth(col, width);
        }
        Write(m_Fields.columnWidth[i], width);
    }
    return 1;
}

// Copies no more than kOrderEntries, the size OnInitialUpdate assumes when it reads the order
// back.
pf::LRESULT CFuturesPrintPane::OnColumnOrder(pf::WPARAM, pf::LPARAM) {
    if (m_List.GetSafeHwnd() == pf::HWND{} || m_Fields.columnOrder == nullptr) return 1;
    const std::vector<int> order = m_List.GetColumnOrderArray();
    for (size_t i = 0; i < order.size() && i < static_cast<size_t>(kOrderEntries); ++i) m_Fields.columnOrder[i] = order[i];
    return 1;
}

void CFuturesPrintPane::OnListClick(pf::NMHDR*, pf::LRESULT* result) {
    // A click on a row would leave the focus in the list; it goes back to the symbol entry.
    if (m_pOwner != nullptr) m_pOwner->FocusSymbolEntry();
    if (result != nullptr) *result = 0;
}

// ================================================================ the order box's pane

CFutureTimeOfSale::CFutureTimeOfSale() = default;
CFutureTimeOfSale::~CFutureTimeOfSale() = default;

void CFutureTimeOfSale::Reset() { m_List.ClearRows(); }

// This pane has no worker of its own, so it reports to the owner only when it is fully laid out.
void CFutureTimeOfSale::AfterLayout() {
    if (m_pOwner != nullptr) m_pOwner->AttachTimeOfSalePane(this);
}

// ================================================================ the DOM frame's pane

PF_BEGIN_MESSAGE_MAP(CFuturesTimeOfSale, CFuturesPrintPane)
    ON_MESSAGE(CFuturesTimeOfSale::WM_APPLY_PRINTS, OnApplyPrints)
    ON_UPDATE_COMMAND_UI_RANGE(33029, 33294, OnUpdateOwnerCommand)
    ON_UPDATE_COMMAND_UI(pf::ID_FILE_SAVE_AS, OnUpdateOwnerCommand)
PF_END_MESSAGE_MAP()

// The owner's menu items keep the states its preparation gave them; without a handler here
// the menu would show them all greyed.
void CFuturesTimeOfSale::OnUpdateOwnerCommand(pf::CmdUI* ui) {
    // The range in the message map is wider than the forwarded commands: 33100 lies inside it but
    // is not on the list, so it is greyed here, while 33168 keeps its state.
    if (!IsForwarded(ui->m_nID) || m_pOwner == nullptr) ui->Enable(false);
}

// Wakes the worker from either of its two waits, the gate or the empty ring. The caller sets its
// flag first, since the worker looks at the flags again on waking.
void CFuturesTimeOfSale::Shared::Wake() {
    { std::lock_guard g(gateLock); }
    gate.notify_all();
    ring->Interrupt();
}

namespace {

// Wakes the worker when a stop event is set. Told under the event's lock: it only sets the
// flag and wakes, so the worker never holds its gate while it looks at an event.
class StopWaker final : public pf::detail::EventObserver {
public:
    StopWaker(std::function<void()> wake, pf::Event event) : wake_(std::move(wake)), event_(std::move(event)) {
        event_.AddObserver(this);
    }
    ~StopWaker() { event_.RemoveObserver(this); }
    StopWaker(const StopWaker&) = delete;
    StopWaker& operator=(const StopWaker&) = delete;
    void OnEventSet() override { wake_(); }

private:
    std::function<void()> wake_;
    pf::Event event_;
};

}  // namespace

CFuturesTimeOfSale::CFuturesTimeOfSale() : m_Shared(std::make_shared<Shared>()) {
    // One slot more than messages: the ring keeps one free.
    m_Shared->ring = std::make_shared<CMessageRing>(kRingMessages + 1);
    // With no symbol set, Parse refuses every message until ResetForSymbol names one.
    m_Shared->feed.Reset({});
    // The lambda holds its own reference to the shared state and never sees the pane, so the state
    // stays valid for as long as the thread runs.
    m_pWorker = std::make_unique<pf::Thread>(
        [s = m_Shared](const pf::StopToken& token) { WorkerLoop(s, token); }, "FuturesTimeSaleWorker");
    m_pWorker->SetPriority(pf::ThreadPriority::Normal);
    m_pWorker->Start();
}

CFuturesTimeOfSale::~CFuturesTimeOfSale() {
    // Normally joined in OnDestroy; a pane that never became a window stops here.
    StopWorker();
}

// Takes messages from the ring, parses them and queues the operations for the pane. It never
// touches a window except to post to it.
void CFuturesTimeOfSale::WorkerLoop(const std::shared_ptr<Shared>& shared, const pf::StopToken& token) {
    pf::SetFeedThreadRole("window worker");
    Shared& s = *shared;
    const auto wake = [&s] {
        s.stop.store(true);
        s.Wake();
    };
    const StopWaker onGlobal(wake, g_StopEvent);
    const StopWaker onOwn(wake, token.StopEvent());
    // Looks at the events only after the observers are registered. The other way round, a stop set
    // in between would go unnoticed.
    if (g_StopEvent.IsSet() || token.StopRequested()) s.stop.store(true);
    // Being switched off also ends the wait for messages. The loop then goes back to the top and
    // waits at the gate instead.
    const std::function<bool()> stopped = [&s] { return s.stop.load() || !s.CanDrain(); };
    char buffer[CMessageRing::kTakeBufferSize];
    std::vector<CFuturesPrintOp> ops;
    while (!s.stop.load()) {
        if (!s.CanDrain()) {
            // Off or not set up yet: the messages wait in the ring.
            std::unique_lock lk(s.gateLock);
            s.gate.wait(lk, [&s] { return s.stop.load() || s.CanDrain(); });
            continue;
        }
        int n;
        uint64_t generation;
        {
            // The take and its generation are one step against a reset.
            // A switch-off made before a put is seen here, so nothing it meant to keep is taken.
            pf::CsGuard g(s.ring->Lock());
            if (!s.CanDrain()) continue;
            n = s.ring->Take(buffer, CMessageRing::kTakeBufferSize);
            generation = s.feed.Generation();
        }
        // A negative count means the ring had nothing. The wait is outside the ring's lock, so
        // that messages can be put meanwhile.
        if (n < 0) {
            s.ring->WaitForMessage(stopped);
            continue;
        }
        ops.clear();
        s.feed.Parse(buffer, n, generation, ops);
        s.parsed.fetch_add(1);
        bool post = false;
        {
            std::lock_guard g(s.opsLock);
            // A message that gave no operations is queued as an empty batch too, so m_nHandled can
            // catch up with parsed.
            s.ops.emplace_back(generation, std::move(ops));
            // One posted message serves all batches queued until the pane picks them up: 50
            // messages parsed before then cause one post, not 50.
            if (!s.postOutstanding) post = s.postOutstanding = true;
        }
        ops = {};
        if (post && !pf::PostMessage(s.hwnd.load(), WM_APPLY_PRINTS, 0, 0)) {
            std::lock_guard g(s.opsLock);
            // If the post fails, the flag has to be cleared. Otherwise no later batch would post
            // and the list would stand still.
            s.postOutstanding = false;
        }
    }
}

bool CFuturesTimeOfSale::WorkerRunning() const { return m_pWorker != nullptr && !m_pWorker->HasEnded(); }

// Only signals the stop and returns at once; StopWorker is what waits for the thread.
void CFuturesTimeOfSale::RequestStop() {
    m_Shared->stop.store(true);
    m_Shared->Wake();
}

void CFuturesTimeOfSale::StopWorker() {
    // Makes a second call harmless: the destructor runs this again after OnDestroy.
    if (!m_pWorker) return;
    RequestStop();
    m_pWorker->RequestStop();
    if (!m_pWorker->Join(pf::Thread::kDefaultJoinTimeoutMs))
        WriteConnectionLog("FuturesTimeSaleWorker did not end in time");
    m_pWorker.reset();
}

void CFuturesTimeOfSale::OnDestroy() {
    // The worker goes first: nothing may reach the list once the pane leaves.
    StopWorker();
    m_Shared->hwnd.store(pf::HWND{});
    CFuturesPrintPane::OnDestroy();
}

// The window handle is stored before the feed is switched on, so the worker has a target to post
// to. It still holds back until AfterLayout sets initialised.
void CFuturesTimeOfSale::AfterColumns() {
    m_Shared->hwnd.store(GetSafeHwnd());
    SetTradeFeedEnabled(Read(m_Fields.enabled, 1) != 0);
    if (m_pOwner != nullptr) m_pOwner->AttachTimeOfSalePane(this);
}

void CFuturesTimeOfSale::AfterLayout() {
    m_Shared->initialised.store(true);
    m_Shared->Wake();
    if (m_pOwner != nullptr) m_pOwner->TimeOfSalePaneReady();
    const std::string symbol = m_Fields.symbol != nullptr ? *m_Fields.symbol : std::string();
    // Has to come before SubscribeSymbol: the reset clears the pending history flag that the
    // subscription sets, and it gives the feed its symbol.
    ResetForSymbol(symbol);
    if (!symbol.empty() && m_bTradeFeedEnabled.load()) SubscribeSymbol(symbol);
}

// Switching off discards nothing that is already in the ring; the messages stay there until the
// pane is switched on again or reset.
void CFuturesTimeOfSale::SetTradeFeedEnabled(bool enabled) {
    m_bTradeFeedEnabled.store(enabled);
    m_Shared->enabled.store(enabled);
    m_Shared->Wake();
}

// Filters and passes on only. A message longer than a ring slot is dropped, as is any kind Parse
// does not handle.
void CFuturesTimeOfSale::OnServerMessage(const char* message, short* length, int32_t) {
    if (message == nullptr || length == nullptr) return;
    const int n = *length;
    if (n < 2 || n > CMessageRing::kSlotBytes || !CFuturesPrintFeed::IsQueuedKind(message[1])) return;
    m_Shared->ring->Put(message, n, MessageClass::MarketData);
}

// Starts again with the same symbol: rows, quote and waiting messages go, and so does an
// outstanding history request.
void CFuturesTimeOfSale::ResetForSymbol() { ResetForSymbol(m_Shared->feed.Symbol()); }

void CFuturesTimeOfSale::ResetForSymbol(std::string_view symbol) {
    {
        // The ring's lock covers both resets, as it covers the worker's take and its generation. A
        // message taken at generation 7 thus keeps that number when the reset makes it 8, and is
        // then refused by Parse or, if already parsed, by ApplyPending.
        pf::CsGuard g(m_Shared->ring->Lock());
        m_Shared->ring->Reset();
        m_Shared->feed.Reset(symbol);
    }
    {
        std::lock_guard g(m_Shared->opsLock);
        // Discarded batches count as handled, or the count would stay behind parsed for good.
        // postOutstanding can stay set: the message on its way finds an empty queue and clears it.
        m_nHandled.fetch_add(m_Shared->ops.size());
        m_Shared->ops.clear();
    }
    m_List.ClearRows();
}

void CFuturesTimeOfSale::RequestPrintsHistory(const std::string& symbol) {
    const std::optional<std::string> frame = ComposePrintsHistoryRequest('2', symbol);
    if (!frame) return;
    // Set before the request is sent, because an answer that came first would be refused by
    // ParseHistory.
    m_Shared->feed.ExpectHistory();
    SendFrameToServer(*frame, kOptionServer);
}

// Registers the pane for the symbol, asks the server for the live messages and then for the
// history. It relies on the feed having been reset to this symbol.
void CFuturesTimeOfSale::SubscribeSymbol(const std::string& symbol) {
    if (symbol.empty()) return;
    g_OptionSubscriptions.Add(symbol, this, kSubscriptionMask);
    if (const std::optional<std::string> frame = ComposeSubscribeRequest(kSubscriptionMask, symbol))
        SendFrameToServer(*frame, kOptionServer);
    RequestPrintsHistory(symbol);
}

pf::LRESULT CFuturesTimeOfSale::OnApplyPrints(pf::WPARAM, pf::LPARAM) {
    ApplyPending();
    return 1;
}

// Returns the number of operations applied, not of batches; batches from before the last reset are
// skipped but still counted in m_nHandled.
int CFuturesTimeOfSale::ApplyPending() {
    std::deque<std::pair<uint64_t, std::vector<CFuturesPrintOp>>> batches;
    {
        std::lock_guard g(m_Shared->opsLock);
        // The queue is swapped out under the lock and applied outside it, so the worker can go on
        // queueing. The flag is cleared in the same step, and a batch added afterwards posts anew.
        batches.swap(m_Shared->ops);
        m_Shared->postOutstanding = false;
    }
    int applied = 0;
    const uint64_t current = m_Shared->feed.Generation();
    for (const auto& [generation, ops] : batches) {
        if (generation == current) {
            for (const CFuturesPrintOp& op : ops) ApplyFuturesPrintOp(m_List, op);
            applied += static_cast<int>(ops.size());
        }
        m_nHandled.fetch_add(1);
    }
    return applied;
}

// Parses and applies in the caller, without ring, worker or queue. Neither parsed nor m_nHandled
// changes.
void CFuturesTimeOfSale::ProcessNow(const char* message, int length) {
    std::vector<CFuturesPrintOp> ops;
    m_Shared->feed.Parse(message, length, ops);
    for (const CFuturesPrintOp& op : ops) ApplyFuturesPrintOp(m_List, op);
}

void CFuturesTimeOfSale::OnContextMenu(pf::Wnd*, pf::POINT screenPt) {
    pf::Menu menu;
    if (!menu.LoadMenu(kFuturesMenu)) return;
    pf::Menu* popup = menu.GetSubMenu(0);
    if (popup == nullptr) return;
    if (m_pOwner != nullptr) m_pOwner->PrepareTimeOfSaleMenu(*popup);
    // TPM_RETURNCMD makes the call return the chosen command instead of sending it, so it is
    // passed to the owner here and not through OnCommand. 0 means that nothing was chosen.
    const pf::UINT cmd = pf::TrackPopupMenu(*popup, pf::TPM_RIGHTBUTTON | pf::TPM_RETURNCMD, screenPt, this);
    if (cmd != 0 && m_pOwner != nullptr) m_pOwner->OnTimeOfSaleCommand(cmd);
}

bool CFuturesTimeOfSale::OnCommand(pf::WPARAM wParam, pf::LPARAM lParam) {
    // The low word holds the command; the high word can carry a notification code or the
    // accelerator mark and has to be masked off.
    const auto id = static_cast<pf::UINT>(wParam & 0xFFFF);
    // Menu and accelerator commands of the DOM window run as its own.
    if (lParam == 0 && IsForwarded(id) && m_pOwner != nullptr) {
        m_pOwner->OnTimeOfSaleCommand(id);
        return true;
    }
    return CFuturesPrintPane::OnCommand(wParam, lParam);
}
