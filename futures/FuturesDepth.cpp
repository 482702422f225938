// The futures depth ladder: creation, layout, fonts, the rows and their cells, and the feed
// (the worker parses, the user-interface thread applies).
#include "futures/FuturesDepth.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "futures/FuturesDome.h"
#include "futures/FuturesDomeDoc.h"
#include "net/SendQueue.h"
#include "net/ServerFrame.h"
#include "net/Subscriptions.h"
#include "ordertools/OpenOrdersDlg.h"
#include "platform/gdi/TextMetrics.h"
#include "platform/ui/controls/ImageList.h"
#include "platform/ui/controls/ListCtrl.h"
#include "platform/ui/MessageMap.h"
#include "platform/ui/doc/Splitter.h"
#include "platform/ui/doc/View.h"
#include "res/ResourceIds.h"
#include "shell/controls/DataWindowDoc.h"
#include "shell/controls/FractionPrice.h"
#include "shell/controls/SessionState.h"
#include "shell/controls/SnapshotMessages.h"

// Sends button clicks, ladder notifications and two custom messages to their handlers.
// WM_LADDER_UPDATES is the one the worker posts, and it is how parsed updates reach the
// user-interface thread.
PF_BEGIN_MESSAGE_MAP(CFuturesDepth, CFormViewUpdateWnd)
    ON_BN_CLICKED(IDC_FD_CENTRE, CentreLadder)
    ON_BN_CLICKED(IDC_FD_SCROLL_UP, ScrollUp)
    ON_BN_CLICKED(IDC_FD_SCROLL_DOWN, ScrollDown)
    ON_MESSAGE(CLadderListCtrl::WM_LADDER_COLUMN_WIDTHS, OnSaveColumnWidths)
    ON_MESSAGE(CFuturesDepth::WM_LADDER_UPDATES, OnLadderUpdates)
    // ---- ladder order entry (FuturesDepthOrders.cpp) ----
    ON_NOTIFY(pf::NM_CLICK, IDC_FD_LADDER, OnLadderClick)
    ON_NOTIFY(pf::NM_RCLICK, IDC_FD_LADDER, OnLadderRClick)
    ON_NOTIFY(pf::NM_DBLCLK, IDC_FD_LADDER, OnLadderDblClk)
    ON_NOTIFY(pf::LVN_BEGINDRAG, IDC_FD_LADDER, OnLadderBeginDrag)
    ON_BN_CLICKED(IDC_FD_TRAIL_SELL, OnTrailSell)
    ON_BN_CLICKED(IDC_FD_TRAIL_BUY, OnTrailBuy)
    ON_BN_CLICKED(IDC_FD_MARKET_SELL, OnMarketSell)
    ON_BN_CLICKED(IDC_FD_CANCEL_ALL, OnCancelAll)
    ON_BN_CLICKED(IDC_FD_JOIN_ASK, OnJoinAsk)
    ON_BN_CLICKED(IDC_FD_JOIN_BID, OnJoinBid)
    ON_BN_CLICKED(IDC_FD_MARKET_BUY, OnMarketBuy)
    ON_BN_CLICKED(IDC_FD_CANCEL_COVER, OnCancelAndCover)
    // ---- end of ladder order entry ----
PF_END_MESSAGE_MAP()

namespace {

constexpr char kSOH = 0x01;
constexpr char kETX = 0x03;
constexpr size_t kFieldChars = 64;
// A depth level whose price is closer to zero than this counts as having no price and gets no row.
constexpr double kPriceEpsilon = 1e-8;
// A tick index beyond this is not a ladder row (keeps llround and the row arithmetic defined).
constexpr double kMaxTicks = 1e15;

// Comma fields of a message body, each cut to 64 characters.
std::vector<std::string_view> SplitFields(std::string_view text) {
    // The fields are views into the message and live no longer than it does. Empty fields are kept
    // in place, so "A,,5" gives three fields, a closing comma adds an empty last one, and empty
    // text gives one empty field.
    std::vector<std::string_view> out;
    size_t start = 0;
    while (true) {
        const size_t comma = text.find(',', start);
        std::string_view f = text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        if (f.size() > kFieldChars) f = f.substr(0, kFieldChars);
        out.push_back(f);
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    return out;
}

// A field past the end reads as empty, so a short message behaves like one whose last fields were
// left blank.
std::string_view Field(const std::vector<std::string_view>& f, size_t k) { return k < f.size() ? f[k] : std::string_view{}; }

// A decimal number the way strtod reads it; 0 when there is none.
double ReadDouble(std::string_view s) {
    // The copy supplies the closing zero that strtod needs, which a view into the message lacks.
    // Infinities and NaN become 0 here, so they do not reach the price arithmetic.
    std::string t(s);
    const double v = std::strtod(t.c_str(), nullptr);
    return std::isfinite(v) ? v : 0.0;
}

// A whole number the way atol reads it, held within the 32 bits sizes and volumes have, so
// that sums and differences of two of them never overflow.
int64_t ReadInt(std::string_view s) {
    std::string t(s);
    // Text without leading digits gives 0, and 3000000000 is held at 2147483647.
    const long long v = std::strtoll(t.c_str(), nullptr, 10);
    return std::clamp<long long>(v, INT32_MIN, INT32_MAX);
}

// Brings 64-bit results, such as a volume plus a trade size, back into the 32 bits the snapshot
// and the levels hold.
int32_t ClampInt(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// While the fraction flag is off a blank code is passed, whatever fractionCode still holds.
double ReadPrice(std::string_view s, const CLadderParseState& st) {
    return ReadFuturesPrice(s, st.fractionFlag != 0 ? st.fractionCode : ' ');
}

// An empty field means "not sent" and leaves the old value standing when the update is applied. A
// field of 0 is a value and replaces it.
std::optional<double> OptPrice(std::string_view s, const CLadderParseState& st) {
    if (s.empty()) return std::nullopt;
    return ReadPrice(s, st);
}

std::optional<int64_t> OptInt(std::string_view s) {
    if (s.empty()) return std::nullopt;
    return ReadInt(s);
}

// Used twice: OnServerMessage drops other kinds before they take a ring slot, and
// ParseLadderMessage checks again because ApplyMessage reaches it without the ring.
bool TakesKind(char kind) {
    switch (kind) {
        case '2': case '3': case '4': case '6': case '8': case 'J': case 'Y': return true;
        default: return false;
    }
}

}  // namespace

// ---------------------------------------------------------------- parsing (any thread)

std::optional<CLadderUpdate> ParseLadderMessage(const char* message, int length, CLadderParseState& state,
                                                std::string_view account) {
    if (message == nullptr || length < 3 || message[0] != kSOH) return std::nullopt;
    std::string_view msg(message, static_cast<size_t>(length));
    const size_t etx = msg.find(kETX, 1);
    if (etx != std::string_view::npos) msg = msg.substr(0, etx);
    // The length is tested again because the cut can shorten the text. A start byte, a kind and an
    // ETX make three bytes and pass the first test, but leave two here, and msg[2] below would not
    // exist.
    if (msg.size() < 3) return std::nullopt;
    CLadderUpdate u;
    u.kind = msg[1];
    if (!TakesKind(u.kind)) return std::nullopt;
    u.sub = msg[2];
    // Kinds with a sub-code start their body one character later, so the symbol is field 0 for
    // every kind. For the others msg[2] is already part of the symbol, and ApplyUpdate does not
    // look at their sub.
    const bool hasSub = u.kind == '2' || u.kind == '4' || u.kind == '8' || u.kind == 'J';
    std::string_view body = msg.substr(hasSub ? 3 : 2);
    // A product record ends with 0x04 just before the ETX.
    const bool product = u.kind == '6' && !body.empty() && body.back() == 0x04;
    if (product) body.remove_suffix(1);
    const std::vector<std::string_view> f = SplitFields(body);
    u.symbol = std::string(Field(f, 0));
    if (u.symbol.empty() || u.symbol != state.symbol) return std::nullopt;
    // The symbol and the generation are read from the same state, which the callers guard with
    // parseLock, so the stamp belongs to the symbol that was just matched.
    u.generation = state.generation;

    const std::string_view f1 = Field(f, 1);
    const bool quote = u.kind == '2' || u.kind == '3' || u.kind == '4' || u.kind == '6';
    // A quote needs F as the third character of field 1. The length test also guarantees that the
    // first two characters, read further down, exist.
    if (quote && (f1.size() < 3 || f1[2] != 'F')) return std::nullopt;
    // Every quote names its contract's notation; depth rows read it from the table.
    const bool names = quote && f1[0] != '*' && f1[0] != '$';
    // Runs before the switch because the price readers below take their notation from the flag and
    // code handed over here.
    TakeFuturesReading(state.symbol, names ? f1 : std::string_view(), names && product, state.fractionFlag,
                       state.fractionCode);
    // The notation travels with the update, so the user-interface thread formats in the one these
    // prices were read in, even if the worker has since moved on.
    u.readingCode = state.fractionFlag != 0 ? state.fractionCode : ' ';

    switch (u.kind) {
        case '2':
            u.price[0] = OptPrice(Field(f, 2), state);
            // ReadInt rather than OptInt: ApplyUpdate dereferences these sizes without a test, so
            // an empty field has to give 0 instead of nothing.
            u.size[0] = ReadInt(Field(f, 3));
            u.size[1] = ReadInt(Field(f, 5));
            break;
        case '3':
            u.price[0] = OptPrice(Field(f, 2), state);
            u.size[0] = OptInt(Field(f, 3));
            u.price[1] = OptPrice(Field(f, 4), state);
            u.size[1] = OptInt(Field(f, 5));
            break;
        case '4':
            // A value of 0 is no update, whatever the code: 'L' clears nothing with it either.
            if (ReadDouble(Field(f, 2)) == 0.0) return std::nullopt;
            // The price slot carries whatever the sub-code stands for: a price for J, a whole
            // volume for V. Other codes, apart from L, are refused.
            if (u.sub == 'J') u.price[0] = ReadPrice(Field(f, 2), state);
            else if (u.sub == 'V') u.price[0] = static_cast<double>(ReadInt(Field(f, 2)));
            else if (u.sub == 'L') u.price[0] = 0;
            else return std::nullopt;
            break;
        case '6': {
            if (f1[0] == '*' || f1[0] == '$') return std::nullopt;
            if (product) {
                u.hasProduct = true;
                u.exchangeCode = f1[0];
                u.formatCode = f1[1];
                u.contractText = std::string(Field(f, 20));
                u.tickSize = ReadDouble(Field(f, 17));
                // A fractional contract takes its tick from the notation, replacing the decimal
                // field read just above. This relies on the notation having been updated before
                // the switch.
                if (state.fractionFlag != 0) u.tickSize = FractionTickSize(state.fractionCode);
                if (!Field(f, 19).empty()) u.tickValue = ReadDouble(Field(f, 19));
                if (!Field(f, 15).empty()) u.maintenanceMargin = ReadDouble(Field(f, 15));
                if (!Field(f, 16).empty()) u.initialMargin = ReadDouble(Field(f, 16));
                std::string_view cur = Field(f, 25);
                // One leading T or F is dropped, so "TUSD" and "USD" give the same currency.
                if (!cur.empty() && (cur[0] == 'T' || cur[0] == 'F')) cur.remove_prefix(1);
                u.currency = std::string(cur);
            }
            // Slots differ by kind. Here the prices are last, bid and ask and the sizes are bid,
            // ask and volume, whereas kind 3 puts the bid in slot 0.
            u.price[0] = OptPrice(Field(f, 6), state);
            u.price[1] = OptPrice(Field(f, 7), state);
            u.price[2] = OptPrice(Field(f, 8), state);
            u.size[0] = OptInt(Field(f, 9));
            u.size[1] = OptInt(Field(f, 10));
            u.size[2] = OptInt(Field(f, 11));
            break;
        }
        case '8': {
            if (f1.size() < 2) return std::nullopt;
            // The second character's code less 5 is the level, so codes 5 to 9 give 0 to 4. The
            // range check matters because ApplyUpdate indexes its five-level arrays with it
            // unchecked.
            u.level = static_cast<unsigned char>(f1[1]) - 5;
            if (u.level < 0 || u.level > 4) return std::nullopt;
            // Sub-code 1 carries a bid, 2 an ask and 3 both. A lone ask sits in slot 0, but in
            // slot 1 when a bid comes with it; ApplyUpdate relies on the same arrangement.
            if (u.sub == '1' || u.sub == '2') {
                u.price[0] = OptPrice(Field(f, 2), state);
                u.size[0] = OptInt(Field(f, 3));
            } else if (u.sub == '3') {
                u.price[0] = OptPrice(Field(f, 2), state);
                u.size[0] = OptInt(Field(f, 3));
                u.price[1] = OptPrice(Field(f, 4), state);
                u.size[1] = OptInt(Field(f, 5));
            } else {
                return std::nullopt;
            }
            break;
        }
        case 'J':
            // These three sub-codes close a snapshot and carry no level, so they leave before the
            // level arithmetic. The other records set all four slots, which ApplyUpdate reads
            // without testing.
            if (u.sub == '@' || u.sub == '*' || u.sub == '$') break;
            u.level = static_cast<unsigned char>(u.sub) - 5;
            if (u.level < 0 || u.level > 4) return std::nullopt;
            u.price[0] = ReadPrice(Field(f, 1), state);
            u.size[0] = ReadInt(Field(f, 2));
            u.price[1] = ReadPrice(Field(f, 3), state);
            u.size[1] = ReadInt(Field(f, 4));
            break;
        case 'Y':
            // Margins for an account other than the one passed in are dropped.
            if (f1.empty() || f1 != account) return std::nullopt;
            // An empty field keeps the margin as it is.
            u.price[0] = Field(f, 2).empty() ? -1.0 : ReadDouble(Field(f, 2));
            // -1 serves as "unchanged" because ApplyUpdate takes margins of 0 or more. A margin
            // sent as 0 is therefore applied.
            u.price[1] = Field(f, 3).empty() ? -1.0 : ReadDouble(Field(f, 3));
            break;
        default: return std::nullopt;
    }
    return u;
}

// ---------------------------------------------------------------- the main pane of the frame

pf::View* GetMainPaneView(const pf::Wnd* pane) {
    // Climbs from the pane to its splitter and on to the outer splitter, whose first pane is the
    // main view. A pane with any other parentage gives null.
    if (pane == nullptr) return nullptr;
    auto* inner = dynamic_cast<pf::SplitterWnd*>(pane->GetParent());
    if (inner == nullptr) return nullptr;
    auto* outer = dynamic_cast<pf::SplitterWnd*>(inner->GetParent());
    if (outer == nullptr) return nullptr;
    return dynamic_cast<pf::View*>(outer->GetPane(0, 0));
}

// ---------------------------------------------------------------- construction

CFuturesDepth::CFuturesDepth()
    : CFormViewUpdateWnd(IDD_FUTURES_DEPTH), ring(std::make_shared<CMessageRing>(kRingSlots)) {
    paneLogFont = DefaultDataWindowFont();
    toggledLogFont = paneLogFont;
}

// Stops the worker here too, because its callback holds this pointer and must not run once the
// pane is gone.
CFuturesDepth::~CFuturesDepth() { StopWorker(); }

// Lets the base class make each control, then moves the window of a known one into the matching
// member. Null is returned for those, since the member now holds the window and the temporary
// object ends here. Controls without a member go back to the caller.
std::unique_ptr<pf::Wnd> CFuturesDepth::CreateFormControl(const pf::ControlTemplate& item, const pf::RECT& pixelRect) {
    std::unique_ptr<pf::Wnd> made = CFormViewUpdateWnd::CreateFormControl(item, pixelRect);
    pf::Wnd* member = nullptr;
    switch (item.id) {
        case IDC_FD_CENTRE: member = &centreButton; break;
        case IDC_FD_LADDER: member = &ladder; break;
        case IDC_FD_TRAIL_SELL: member = &trailSellButton; break;
        case IDC_FD_TRAIL_BUY: member = &trailBuyButton; break;
        case IDC_FD_MARKET_SELL: member = &marketSellButton; break;
        case IDC_FD_CANCEL_ALL: member = &cancelAllButton; break;
        case IDC_FD_SCROLL_DOWN: member = &scrollDownButton; break;
        case IDC_FD_JOIN_ASK: member = &joinAskButton; break;
        case IDC_FD_JOIN_BID: member = &joinBidButton; break;
        case IDC_FD_MARKET_BUY: member = &marketBuyButton; break;
        case IDC_FD_SCROLL_UP: member = &scrollUpButton; break;
        case IDC_FD_CANCEL_COVER: member = &cancelCoverButton; break;
        default: break;
    }
    if (!made || member == nullptr) return made;
    member->ReplaceWindow(made.get());
    return nullptr;
}

int CFuturesDepth::OnCreate(pf::CREATESTRUCT* cs) {
    if (CFormViewUpdateWnd::OnCreate(cs) == -1) return -1;
    StartWorker();
    return 0;
}

CFuturesDome* CFuturesDepth::GetDome() const { return dynamic_cast<CFuturesDome*>(GetMainPaneView(this)); }

// Prefers the document of the main pane and falls back to this pane's own, so either may be
// missing. Callers must still expect null.
CFuturesDomeDoc* CFuturesDepth::GetDomeDoc() const {
    if (CFuturesDome* dome = GetDome())
        if (CFuturesDomeDoc* doc = dome->GetDomeDoc()) return doc;
    return dynamic_cast<CFuturesDomeDoc*>(GetDocument());
}

// The order matters: columns and items exist before fonts and layout, the reset comes before the
// product is copied, and the subscription and snapshot request come last, when the pane can take
// the answers.
void CFuturesDepth::OnInitialUpdate() {
    CFuturesDome* dome = GetDome();
    if (dome != nullptr) dome->SetDepthPane(this);
    CFormViewUpdateWnd::OnInitialUpdate();
    SetScrollSizes(1, pf::SIZE{0, 0});
    CFuturesDomeDoc* doc = GetDomeDoc();
    if (doc != nullptr) {
        if (auto* inner = dynamic_cast<pf::SplitterWnd*>(GetParent())) {
            inner->SetColumnInfo(0, doc->depthPaneWidth, 0);
            inner->RecalcLayout();
        }
    }
    cancelCoverButton.SetColors(pf::RGB(1, 1, 1), pf::RGB(255, 0, 0));
    CreateColumns();
    rowCount = kModelRows;
    for (int i = ladder.GetItemCount(); i < rowCount; ++i) ladder.InsertItem(i, "");
    ladder.SetExtendedStyle(ladder.GetExtendedStyle() | pf::LVS_EX_FULLROWSELECT | pf::LVS_EX_GRIDLINES);
    ApplyFonts(doc != nullptr ? doc->ladderFont : paneLogFont);
    const pf::RECT rc = GetClientRect();
    LayoutControls(rc.right - rc.left, rc.bottom - rc.top);
    if (doc != nullptr) {
        // The widths follow the fonts and the layout, because fitting them measures the captions
        // in the cell font and needs the ladder's real width.
        SetColumnWidths(doc->ladderColumnWidth);
        orderEntryEnabled = doc->ladderOrderEntry;
    } else {
        SetColumnWidths(columnWidths);
    }
    const std::string symbol = doc != nullptr ? doc->GetSymbol() : std::string();
    // Has to precede CopyProduct, which would otherwise see the tick size, notation and prices it
    // brought over wiped again.
    ResetForSymbol(symbol);
    if (dome != nullptr) {
        workingOrders = dome->workingOrders.get();
        CopyProduct(dome->LadderSnapshot(), dome->fractionMode, dome->fractionCode, dome->decimalsCode,
                    dome->exchangeCode, dome->tickSize, dome->tickValue);
        dome->SetDepthReady();
    }
    // From here on OnSize lays out the controls and stores the pane's size in the document.
    initialised.store(true);
    if (!symbol.empty()) {
        // Snapshot levels are taken only while this is 1, so it is set before the request goes
        // out.
        snapshotPending = 1;
        g_OptionSubscriptions.Add(symbol, this, kSubscriptionMask);
        if (const std::optional<std::string> frame = ComposeFrame("A,", {"6", "1", symbol}))
            SendFrameToServer(*frame, kTargetOption);
    }
}

void CFuturesDepth::CreateColumns() {
    // A second call finds the columns in place and adds none.
    if (ladder.GetSafeHwnd() == pf::HWND{} || ladder.GetColumnCount() > 0) return;
    struct Col {
        const char* title;
        int format;
    };
    static constexpr Col kCols[] = {
        {"Refrence", pf::LVCFMT_LEFT},  {"Open Order", pf::LVCFMT_CENTER}, {"Limit", pf::LVCFMT_CENTER},
        {"Stop/Bid", pf::LVCFMT_RIGHT}, {"Last", pf::LVCFMT_LEFT},          {"Depth", pf::LVCFMT_RIGHT},
        {"Offer/Stop", pf::LVCFMT_RIGHT}, {"Limit", pf::LVCFMT_CENTER},    {"Open Order", pf::LVCFMT_CENTER},
    };
    int col = 0;
    for (const Col& c : kCols) {
        // The first column gets no width and stays hidden. The others hold 40 pixels until
        // SetColumnWidths fits them.
        ladder.InsertColumn(col, c.title, c.format, col == 0 ? 0 : 40);
        ++col;
    }
    const int filler = std::max(0, GetClientRect().Width());
    // Columns 9 to 19 are untitled fillers, each as wide as the client area.
    for (; col < 20; ++col) ladder.InsertColumn(col, "", pf::LVCFMT_RIGHT, filler);
    ladder.columnCount = CLadderListCtrl::kRealColumns;
}

void CFuturesDepth::StartWorker() {
    // The callback runs on the worker's thread and uses this pane, so StopWorker must come before
    // the pane's members go.
    windowWorker.Start(ring, [this](const char* message, int length) { FuturesDepthWorker(message, length); }, "FuturesDepth", this);
}

void CFuturesDepth::StopWorker() { windowWorker.Stop(); }

void CFuturesDepth::OnDestroy() {
    // The worker goes first: nothing may post to the pane once it leaves. The DOM window drops
    // the pane's subscription too, but the pane may go first; no registry keeps a pointer to it.
    g_OptionSubscriptions.RemoveWindow(this);
    StopWorker();
    ring->Reset();
    {
        std::lock_guard<std::mutex> g(queueLock);
        queue.clear();
    }
    // Sizes that arrive during the rest of the teardown are then ignored and cannot overwrite the
    // saved pane size.
    initialised.store(false);
    // Closed in the middle of an order drag: the drag ends here.
    if (dragging == 1) pf::ReleaseCapture();
    delete dragImage;
    dragImage = nullptr;
    dragging = 0;
    CFormViewUpdateWnd::OnDestroy();
}

void CFuturesDepth::OnSize(pf::UINT type, int cx, int cy) {
    CFormViewUpdateWnd::OnSize(type, cx, cy);
    // A size that arrives before the first update must not be stored: it would replace the saved
    // width that OnInitialUpdate is about to restore.
    if (!initialised.load()) return;
    if (CFuturesDomeDoc* doc = GetDomeDoc()) {
        doc->depthPaneWidth = cx;
        doc->depthPaneHeight = cy;
    }
    LayoutControls(cx, cy);
}

// Does nothing, so the base class does not get the context-menu message. Right clicks on the
// ladder arrive through NM_RCLICK instead.
void CFuturesDepth::OnContextMenu(pf::Wnd*, pf::POINT) {}

// ---------------------------------------------------------------- feed

void CFuturesDepth::OnServerMessage(const char* message, short* length, int32_t /*source*/) {
    // Two bytes are the least needed to read the kind at message[1]. Nothing is parsed here; the
    // message goes into the ring for the worker.
    if (message == nullptr || length == nullptr || *length < 2) return;
    if (!TakesKind(message[1])) return;
    ring->Put(message, *length, WindowMessageClass(message, *length, ClassifyMessage(message, *length)));
}

// Parses under parseLock and queues under queueLock, one after the other and not nested, so the
// user-interface thread never waits on one lock for work done under the other.
void CFuturesDepth::FuturesDepthWorker(const char* message, int length) {
    std::optional<CLadderUpdate> u;
    {
        std::lock_guard<std::mutex> g(parseLock);
        u = ParseLadderMessage(message, length, parseState, g_SelectedAccount.Get());
    }
    if (!u) return;
    {
        std::lock_guard<std::mutex> g(queueLock);
        queue.push_back(std::move(*u));
    }
    // The first update after a drain posts the message and later ones ride along: fifty updates
    // before the pane gets round to it cost one post. Without a window the flag is taken back, or
    // no later update could post.
    if (!postPending.exchange(true)) {
        if (GetSafeHwnd() != pf::HWND{}) PostMessage(WM_LADDER_UPDATES, 0, 0);
        else postPending.store(false);
    }
}

pf::LRESULT CFuturesDepth::OnLadderUpdates(pf::WPARAM, pf::LPARAM) {
    // Cleared before the queue is emptied. An update that arrives after the swap then posts its
    // own message; clearing the flag afterwards could leave that update waiting with nothing to
    // announce it.
    postPending.store(false);
    DrainUpdates();
    return 0;
}

void CFuturesDepth::DrainUpdates() {
    // Swapping keeps the lock short, so the worker can go on queueing while this batch is applied
    // in order.
    std::deque<CLadderUpdate> batch;
    {
        std::lock_guard<std::mutex> g(queueLock);
        batch.swap(queue);
    }
    for (const CLadderUpdate& u : batch) ApplyUpdate(u);
}

void CFuturesDepth::ApplyMessage(std::string_view message) {
    // Parses and applies in one call on the caller's thread, past the ring and the queue.
    // ApplyUpdate touches the controls, so that must be the user-interface thread.
    std::optional<CLadderUpdate> u;
    {
        std::lock_guard<std::mutex> g(parseLock);
        u = ParseLadderMessage(message.data(), static_cast<int>(message.size()), parseState, g_SelectedAccount.Get());
    }
    if (u) ApplyUpdate(*u);
}

std::string CFuturesDepth::GetSymbol() const {
    std::lock_guard<std::mutex> g(parseLock);
    return parseState.symbol;
}

void CFuturesDepth::ApplyProduct(const CLadderUpdate& u) {
    contractText = u.contractText;
    snapshot.description = u.contractText;
    exchangeCode = u.exchangeCode;
    if (u.tickSize) tickSize = *u.tickSize;
    const char c = u.formatCode;
    // The notation comes from the update rather than from parseState, which belongs to the parsing
    // side and may already be ahead.
    fractionFlag = u.readingCode != ' ' ? 1 : 0;
    fractionCode = u.readingCode;
    // Fractional contracts and format codes g to i store "0"; otherwise the code itself is stored,
    // and FormatPrice takes its first character as the number of decimals. A code of 2 thus gives
    // two.
    decimalsCode = fractionFlag != 0 || (c >= 'g' && c <= 'i') ? std::string("0") : std::string(1, c);
    if (u.tickValue) tickValue = *u.tickValue;
    // A margin set by an account message outranks the product's figure until the next symbol reset
    // clears the flag.
    if (u.maintenanceMargin && maintenanceSetByAccount == 0) maintenanceMargin = *u.maintenanceMargin;
    if (u.initialMargin && initialSetByAccount == 0) initialMargin = *u.initialMargin;
    lastSize = 0;
    snapshot.SetCurrency(u.currency);
}

void CFuturesDepth::ApplyUpdate(const CLadderUpdate& u) {
    // Parsed before the last symbol change: that symbol's messages no longer apply.
    if (u.generation != generation) return;
    applied.fetch_add(1);
    switch (u.kind) {
        case '2': {
            int64_t size = lastTradeSize;
            // Sub-code 1 sends the running volume, so the trade is the difference: from 1200 to
            // 1205 is a trade of 5. Sub-code 2 sends the trade itself and a total; if that total
            // is 0 the trade is added to the volume. Other sub-codes repeat the last trade's size.
            if (u.sub == '1') {
                size = *u.size[0] - snapshot.volume;
                snapshot.volume = ClampInt(*u.size[0]);
                lastTradeSize = size;
            } else if (u.sub == '2') {
                size = *u.size[0];
                snapshot.volume = *u.size[1] != 0 ? ClampInt(*u.size[1]) : ClampInt(snapshot.volume + size);
                lastTradeSize = size;
            }
            lastSize = ClampInt(size);
            if (u.price[0]) {
                snapshot.last = *u.price[0];
                PlaceLastTrade();
            }
            break;
        }
        case '3':
            // The best quote lives in the snapshot and in level 0 of the ladder, so both are
            // written together. Fields that were not sent leave both alone.
            if (u.price[0]) snapshot.bid = bids[0].price = *u.price[0];
            if (u.size[0]) snapshot.bidSize = bids[0].size = ClampInt(*u.size[0]);
            if (u.price[1]) snapshot.ask = asks[0].price = *u.price[1];
            if (u.size[1]) snapshot.askSize = asks[0].size = ClampInt(*u.size[1]);
            PlaceDepthLevel(0, true);
            PlaceDepthLevel(0, false);
            break;
        case '4':
            if (u.sub == 'L') {
                snapshot.bid = snapshot.ask = 0;
                snapshot.bidSize = snapshot.askSize = 0;
                snapshot.volume = 0;
                snapshot.open = snapshot.high = snapshot.low = 0;
            } else if (u.price[0] && *u.price[0] != 0) {
                if (u.sub == 'J') snapshot.last = *u.price[0];
                if (u.sub == 'V') snapshot.volume = ClampInt(static_cast<int64_t>(*u.price[0]));
            }
            break;
        case '6':
            if (u.hasProduct) {
                // The notation the worker read these prices in.
                ApplyProduct(u);
            }
            if (u.price[0]) snapshot.last = *u.price[0];
            if (u.price[1]) snapshot.bid = bids[0].price = *u.price[1];
            if (u.price[2]) snapshot.ask = asks[0].price = *u.price[2];
            if (u.size[0]) snapshot.bidSize = bids[0].size = ClampInt(*u.size[0]);
            if (u.size[1]) snapshot.askSize = asks[0].size = ClampInt(*u.size[1]);
            if (u.size[2]) snapshot.volume = ClampInt(*u.size[2]);
            // A product record may change the tick size and the notation, so the rows are rebuilt,
            // and this comes after the new last price is stored because the ladder centres on it.
            // A plain quote leaves the rows where they are.
            if (u.hasProduct) CentreLadder();
            PlaceDepthLevel(0, true);
            PlaceDepthLevel(0, false);
            break;
        case '8': {
            // The parser has already held the level to 0 to 4, so the index needs no check here.
            Level& bid = bids[static_cast<size_t>(u.level)];
            Level& ask = asks[static_cast<size_t>(u.level)];
            if (u.sub == '1' || u.sub == '3') {
                if (u.price[0]) bid.price = *u.price[0];
                if (u.size[0]) bid.size = ClampInt(*u.size[0]);
                PlaceDepthLevel(u.level, true);
            }
            if (u.sub == '2') {
                if (u.price[0]) ask.price = *u.price[0];
                if (u.size[0]) ask.size = ClampInt(*u.size[0]);
                PlaceDepthLevel(u.level, false);
            } else if (u.sub == '3') {
                if (u.price[1]) ask.price = *u.price[1];
                if (u.size[1]) ask.size = ClampInt(*u.size[1]);
                PlaceDepthLevel(u.level, false);
            }
            break;
        }
        case 'J':
            // Once a snapshot has been closed, further records of this kind are ignored and cannot
            // overwrite levels that live updates have changed since.
            if (snapshotPending != 1) break;
            if (u.sub == '@') {
                // Level records store their figures without drawing them; this closing record
                // places all five levels on both sides in one go.
                snapshotPending = 0;
                for (int i = 0; i < 5; ++i) {
                    PlaceDepthLevel(i, true);
                    PlaceDepthLevel(i, false);
                }
            } else if (u.sub == '*' || u.sub == '$') {
                snapshotPending = 0;
            } else {
                Level& bid = bids[static_cast<size_t>(u.level)];
                Level& ask = asks[static_cast<size_t>(u.level)];
                bid.price = *u.price[0];
                bid.size = ClampInt(*u.size[0]);
                ask.price = *u.price[1];
                ask.size = ClampInt(*u.size[1]);
            }
            break;
        case 'Y':
            if (*u.price[0] >= 0) {
                initialMargin = *u.price[0];
                initialSetByAccount = 1;
            }
            if (*u.price[1] >= 0) {
                maintenanceMargin = *u.price[1];
                maintenanceSetByAccount = 1;
            }
            break;
        default: break;
    }
}

// ---------------------------------------------------------------- symbol

void CFuturesDepth::ResetForSymbol(std::string_view symbol) {
    // Raised before anything is cleared. A message the worker is parsing at this moment may still
    // reach the queue after it is emptied, but it carries the old number and ApplyUpdate drops it.
    ++generation;
    {
        std::lock_guard<std::mutex> g(parseLock);
        parseState = CLadderParseState{};
        parseState.symbol = std::string(symbol);
        parseState.generation = generation;
    }
    // Messages still in the ring belong to the old symbol. One the worker has already taken out is
    // caught by the symbol or generation test.
    ring->Reset();
    {
        std::lock_guard<std::mutex> g(queueLock);
        queue.clear();
    }
    snapshotPending = 1;
    // Every item, also those an extended ladder priced past the model.
    const int items = ladder.GetSafeHwnd() != pf::HWND{} ? ladder.GetItemCount() : 0;
    // The model goes first, then the text of every item in the control, which may hold more rows
    // than the model did.
    rows.clear();
    for (int r = 0; r < items; ++r)
        for (int c = 0; c < CLadderListCtrl::kRealColumns; ++c) ClearCell(r, c);
    snapshot.Reset();
    fractionFlag = 0;
    fractionCode = ' ';
    decimalsCode = "0";
    tickSize = tickValue = 0;
    maintenanceMargin = initialMargin = 0;
    maintenanceSetByAccount = initialSetByAccount = 0;
    exchangeCode = 0;
    contractText.clear();
    lastSize = 0;
    lastTradeSize = 0;
    lastTradeRow = -1;
    tickOrigin = 0;
    for (auto* side : {&bids, &asks})
        for (Level& l : *side) l = Level{};
    // The list control keeps its own copies of the marked rows, so they are reset along with the
    // model's.
    ladder.lastTradeRow = ladder.bestBidRow = ladder.bestAskRow = -1;
    if (ladder.GetSafeHwnd() != pf::HWND{}) ladder.Invalidate(false);
}

void CFuturesDepth::CopyProduct(const CQuoteSnapshot& dome, int flag, char code, const std::string& decimals,
                                char exchange, double tick, double value) {
    snapshot.last = dome.last;
    snapshot.bid = dome.bid;
    snapshot.ask = dome.ask;
    snapshot.bidSize = dome.bidSize;
    snapshot.askSize = dome.askSize;
    snapshot.volume = dome.volume;
    snapshot.open = dome.open;
    snapshot.high = dome.high;
    snapshot.low = dome.low;
    snapshot.previousClose = dome.previousClose;
    snapshot.description = dome.description;
    snapshot.SetCurrency(dome.GetCurrency());
    contractText = dome.description;
    fractionFlag = flag;
    fractionCode = flag != 0 ? code : ' ';
    decimalsCode = decimals.empty() ? std::string("0") : decimals;
    exchangeCode = exchange;
    tickSize = tick;
    tickValue = value;
    // The main pane's snapshot holds the maintenance margin in settlementPrice1 and the initial
    // margin in settlementPrice2.
    maintenanceMargin = dome.settlementPrice1;
    initialMargin = dome.settlementPrice2;
    // The parser gets the same notation, so depth rows that arrive before a product record are
    // read correctly. The lock is needed because the worker reads parseState.
    std::lock_guard<std::mutex> g(parseLock);
    parseState.fractionFlag = fractionFlag;
    parseState.fractionCode = fractionCode;
}

// ---------------------------------------------------------------- prices and rows

std::string CFuturesDepth::FormatPrice(double price) const {
    // Fraction contracts have their own format. The rest are printed with seven decimals and
    // handed to TrimDecimals with the digit from decimalsCode, or 0 if that is not a digit. A
    // price that is not finite shows as zero.
    if (fractionFlag != 0) return FormatFractionPrice(price, +1, fractionCode);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.7f", std::isfinite(price) ? price : 0.0);
    std::string text(buf);
    const char d = decimalsCode.empty() ? '0' : decimalsCode[0];
    TrimDecimals(text, d >= '0' && d <= '9' ? d - '0' : 0);
    return text;
}

std::optional<int64_t> CFuturesDepth::TickIndexOf(double price) const {
    // Ticks are counted from tickOrigin. With an origin of 0 and a step of 0.25, 100.50 is tick
    // 402, while 100.60 comes to 402.4 and has no index.
    const double q = (price - tickOrigin) / Step();
    if (!std::isfinite(q) || std::fabs(q) > kMaxTicks) return std::nullopt;
    const int64_t n = std::llround(q);
    // Off the ladder's grid by more than a millionth of a tick: no row shows it.
    if (std::fabs(q - static_cast<double>(n)) > 1e-6) return std::nullopt;
    return n;
}

// The row must lie inside rows; there is no check here.
double CFuturesDepth::RowPrice(int row) const {
    return tickOrigin + static_cast<double>(rows[static_cast<size_t>(row)]) * Step();
}

// Rows run downwards one tick at a time, so the row is a plain subtraction: with tick 412 at the
// top, tick 402 is in row 10. Rows past kModelRows give -1 even when they exist, as do prices off
// the grid or off the ladder.
int CFuturesDepth::RowOfPrice(double price) const {
    if (rows.empty()) return -1;
    const std::optional<int64_t> n = TickIndexOf(price);
    if (!n) return -1;
    const int64_t r = rows.front() - *n;
    const int64_t limit = std::min<int64_t>(kModelRows, static_cast<int64_t>(rows.size()));
    return r >= 0 && r < limit ? static_cast<int>(r) : -1;
}

int CFuturesDepth::VisibleRowCount() const {
    // Holds back 40 or 130 pixels for the buttons and divides the rest by the height of item 0, so
    // an empty ladder counts as 0 rows. A height of 530 with the buttons shown and rows of 20
    // gives 20.
    const int available = GetClientRect().Height() - (buttonsHidden == 1 ? 40 : 130);
    if (ladder.GetSafeHwnd() == pf::HWND{} || ladder.GetItemCount() == 0) return 0;
    pf::RECT rc{};
    ladder.GetItemRect(0, &rc, pf::LVIR_BOUNDS);
    const int h = rc.bottom - rc.top;
    if (h <= 0 || available <= 0) return 0;
    return available / h;
}

void CFuturesDepth::SetCell(int row, int col, const std::string& text) {
    if (ladder.GetSafeHwnd() == pf::HWND{} || row < 0 || row >= ladder.GetItemCount()) return;
    // Text is written only where it differs, so a refresh that changes nothing leaves the control
    // alone.
    if (ladder.GetItemText(row, col) != text) ladder.SetItemText(row, col, text);
}

void CFuturesDepth::ClearCell(int row, int col) { SetCell(row, col, std::string()); }

void CFuturesDepth::BuildRows(int64_t topTick, int count) {
    // Items a longer ladder priced before lose their old prices.
    for (int r = count; r < static_cast<int>(rows.size()); ++r) ClearCell(r, CLadderListCtrl::kColPrice);
    // The top row has the highest tick and each row below is one less: a top of 412 and a count of
    // 3 give 412, 411, 410. RowOfPrice depends on that unbroken run. tickOrigin must be set
    // beforehand, as the price text uses it.
    rows.clear();
    for (int r = 0; r < count; ++r) {
        rows.push_back(topTick - r);
        SetCell(r, CLadderListCtrl::kColPrice, FormatPrice(RowPrice(r)));
    }
}

void CFuturesDepth::CentreLadder() {
    // With 20 visible rows n is 21 and half is 10. A last price at tick 402 then puts 412 at the
    // top and 402 in row 10.
    const int n = VisibleRowCount() + 1;
    const int half = n / 2;
    if (ladder.GetSafeHwnd() != pf::HWND{})
        for (int i = ladder.GetItemCount(); i < n; ++i) ladder.InsertItem(i, "");
    // The marks are row numbers, so their cells have to be emptied before the rows take other
    // prices.
    ClearMarks();
    const double step = Step();
    const double last = std::isfinite(snapshot.last) ? snapshot.last : 0.0;
    const double q = last / step;
    int64_t centre = 0;
    // Without a usable last price the ladder centres on tick 0 with no offset. Otherwise the
    // offset takes up what is off the grid: a last of 100.60 with a step of 0.25 rounds to tick
    // 402, which is 100.50, and leaves an origin of 0.10.
    tickOrigin = 0;
    if (std::isfinite(q) && std::fabs(q) <= kMaxTicks) {
        centre = std::llround(q);
        // The centre row shows the last price itself, on the grid or off it.
        tickOrigin = last - static_cast<double>(centre) * step;
        // A remainder this small is rounding noise, and dropping it keeps an on-grid contract on
        // exact multiples of its step.
        if (std::fabs(tickOrigin) < 1e-9 * step) tickOrigin = 0;
    }
    BuildRows(centre + half, rowCount);
    PlaceAll();
}

// Empties the size cells of the last trade and of the depth levels and forgets their rows. The
// levels keep their prices and sizes, so PlaceAll can put them back once the rows have moved.
void CFuturesDepth::ClearMarks() {
    if (lastTradeRow >= 0) ClearCell(lastTradeRow, CLadderListCtrl::kColLastSize);
    lastTradeRow = -1;
    ladder.lastTradeRow = ladder.bestBidRow = ladder.bestAskRow = -1;
    for (Level& l : bids) {
        if (l.row >= 0) ClearCell(l.row, CLadderListCtrl::kColBidSize);
        l.row = -1;
    }
    for (Level& l : asks) {
        if (l.row >= 0) ClearCell(l.row, CLadderListCtrl::kColAskSize);
        l.row = -1;
    }
}

void CFuturesDepth::ScrollUp() {
    if (rows.empty()) return;
    ClearMarks();
    // The same step as centring, so a tick size of 0 still gives distinct rows.
    const int count = static_cast<int>(rows.size());
    // Raises the top by one tick and rebuilds every row with the same count and origin, so the
    // view moves by exactly one price.
    BuildRows(rows.front() + 1, count);
    PlaceAll();
}

void CFuturesDepth::ScrollDown() {
    if (rows.empty()) return;
    ClearMarks();
    const int count = static_cast<int>(rows.size());
    BuildRows(rows.front() - 1, count);
    PlaceAll();
}

void CFuturesDepth::ExtendRows() {
    const int v = VisibleRowCount();
    if (ladder.GetSafeHwnd() != pf::HWND{})
        for (int i = ladder.GetItemCount(); i <= v; ++i) ladder.InsertItem(i, "");
    if (!rows.empty()) {
        // Continues the run below the existing rows, each priced from the top row, so prices
        // already shown stay put. The loop goes one past the visible count, as centring does.
        for (int i = static_cast<int>(rows.size()); i <= v; ++i) {
            rows.push_back(rows.front() - i);
            SetCell(i, CLadderListCtrl::kColPrice, FormatPrice(RowPrice(i)));
        }
    }
    PlaceAll();
}

// Every change to the rows ends here, because marks and order cells are tied to row numbers that
// the change made stale.
void CFuturesDepth::PlaceAll() {
    PlaceLastTrade();
    for (int i = 0; i < 5; ++i) {
        PlaceDepthLevel(i, true);
        PlaceDepthLevel(i, false);
    }
    RefreshOpenOrderCells();
}

void CFuturesDepth::PlaceLastTrade() {
    const int row = RowOfPrice(snapshot.last);
    if (lastTradeRow >= 0) ClearCell(lastTradeRow, CLadderListCtrl::kColLastSize);
    const int old = ladder.lastTradeRow;
    // Without a size the row is still marked as the last trade's, but its size cell stays empty.
    if (row >= 0 && lastSize != 0) SetCell(row, CLadderListCtrl::kColLastSize, std::to_string(lastSize));
    lastTradeRow = row;
    ladder.lastTradeRow = row;
    // Repaints when the marked row moves. ClearMarks sets the control's copy to -1, so a rebuild
    // that finds a row again also repaints.
    if (old != row && ladder.GetSafeHwnd() != pf::HWND{}) ladder.Invalidate(false);
}

void CFuturesDepth::PlaceDepthLevel(int i, bool bidSide) {
    std::array<Level, 5>& side = bidSide ? bids : asks;
    Level& lv = side[static_cast<size_t>(i)];
    const int col = bidSide ? CLadderListCtrl::kColBidSize : CLadderListCtrl::kColAskSize;
    int row = -1;
    // A level without a price or a size gets no row, and its old cell is given up below.
    if (std::fabs(lv.price) >= kPriceEpsilon && lv.size != 0) row = RowOfPrice(lv.price);
    if (lv.row >= 0 && lv.row != row) {
        // Another level of the side in the old row keeps the cell, with its own size.
        const Level* sharer = nullptr;
        // Levels move one at a time, so two can share a row for a moment. If level 1 has just
        // taken row 10 with size 7 and level 0 then leaves it, the cell must show 7 and not go
        // blank.
        for (size_t j = 0; j < side.size(); ++j)
            if (static_cast<int>(j) != i && side[j].row == lv.row) sharer = &side[j];
        if (sharer != nullptr) SetCell(lv.row, col, std::to_string(sharer->size));
        else ClearCell(lv.row, col);
    }
    if (row >= 0) SetCell(row, col, std::to_string(lv.size));
    const int oldRow = lv.row;
    lv.row = row;
    // Only the best level of a side drives the marker in the list control.
    if (i == 0) {
        int& mark = bidSide ? ladder.bestBidRow : ladder.bestAskRow;
        mark = row;
        if (oldRow != row && ladder.GetSafeHwnd() != pf::HWND{}) ladder.Invalidate(false);
    }
}

namespace {

// The cell piece of one working order: its trade condition's letters and open quantity.
bool AppendOrderPiece(std::string& text, const COrderTicket& t) {
    // A stop order with 5 open gives "SM5," and a stop-limit one "SL5,". Pieces are joined as they
    // come, closing comma included. Any other condition leaves the text as it was and returns
    // false.
    const std::string_view cond = t.GetTradeCondition();
    const char* fmt = cond == "LMT"   ? "L%d,"
                      : cond == "MKT" ? "M%d,"
                      : cond == "STP" ? "SM%d,"
                      : cond == "STL" ? "SL%d,"
                      : cond == "TSS" ? "T%d,"
                                      : nullptr;
    if (fmt == nullptr) return false;
    char piece[32];
    std::snprintf(piece, sizeof piece, fmt, t.GetUnfilledQty());
    text += piece;
    return true;
}

}  // namespace

std::string CFuturesDepth::FormatOpenOrderCell(double price, char side) const {
    std::string text;
    if (workingOrders == nullptr) return text;
    // Orders are matched by tick rather than by comparing doubles. A price off the grid has no
    // tick, and the text stays empty.
    const std::optional<int64_t> tick = TickIndexOf(price);
    if (!tick) return text;
    const std::vector<CWorkingOrder> orders = workingOrders->Select([&](const COrderTicket& t) {
        return t.GetSide() == side && OnTick(t.GetEntryPrice(), tick);
    });
    for (const CWorkingOrder& o : orders) AppendOrderPiece(text, o.ticket);
    return text;
}

void CFuturesDepth::RefreshOpenOrderCells() {
    const int limit = std::min<int>(kModelRows, static_cast<int>(rows.size()));
    // With no order list to read, both order columns are emptied so that no old text remains.
    if (workingOrders == nullptr) {
        for (int r = 0; r < limit; ++r) {
            ClearCell(r, CLadderListCtrl::kColBuyOrders);
            ClearCell(r, CLadderListCtrl::kColSellOrders);
        }
        return;
    }
    // One copy of the map, then each order goes to the row of its tick.
    std::map<int, std::pair<std::string, std::string>> cells;
    const std::vector<CWorkingOrder> orders = workingOrders->Select([](const COrderTicket&) { return true; });
    for (const CWorkingOrder& o : orders) {
        const int r = RowOfPrice(o.ticket.GetEntryPrice());
        if (r < 0) continue;
        // Sides other than B and S get no cell.
        if (o.ticket.GetSide() == 'B') AppendOrderPiece(cells[r].first, o.ticket);
        else if (o.ticket.GetSide() == 'S') AppendOrderPiece(cells[r].second, o.ticket);
    }
    // Visits each row and not just those with orders, so the text of an order that has gone is
    // removed.
    for (int r = 0; r < limit; ++r) {
        const auto it = cells.find(r);
        SetCell(r, CLadderListCtrl::kColBuyOrders, it == cells.end() ? std::string() : it->second.first);
        SetCell(r, CLadderListCtrl::kColSellOrders, it == cells.end() ? std::string() : it->second.second);
    }
}

// ---------------------------------------------------------------- layout, fonts, widths

void CFuturesDepth::LayoutControls(int cx, int cy) {
    if (ladder.GetSafeHwnd() == pf::HWND{}) return;
    // Listed row by row, three to a row: below, index % 3 picks the column and index / 3 the row,
    // so the order here is the order on screen.
    pf::Button* grid[] = {&trailBuyButton,  &centreButton,       &trailSellButton,
                          &marketBuyButton, &cancelAllButton,    &marketSellButton,
                          &joinBidButton,   &cancelCoverButton,  &joinAskButton};
    scrollUpButton.MoveWindow(0, 0, cx, 20);
    if (buttonsHidden == 1) {
        ladder.MoveWindow(0, 20, cx, std::max(0, cy - 40));
        scrollDownButton.MoveWindow(0, cy - 20, cx, 20);
        for (pf::Button* b : grid)
            if (b->GetSafeHwnd() != pf::HWND{}) b->ShowWindow(pf::SW_HIDE);
    } else {
        // The ladder starts 20 below the top and ends at cy - 90, exactly where the scroll-down
        // button begins. Its height is held at 0 in a pane too low for it.
        ladder.MoveWindow(0, 20, cx, std::max(0, cy - 110));
        scrollDownButton.MoveWindow(0, cy - 90, cx, 20);
        // A pane 330 wide gives w = 100: columns at 8, 105 and 210, the first 92 wide and the
        // others 100.
        const int w = (cx - 30) / 3;
        const int xs[3] = {8, w + 5, 2 * w + 10};
        const int ws[3] = {w - 8, w, w};
        const int ys[3] = {cy - 68, cy - 46, cy - 24};
        for (int i = 0; i < 9; ++i) {
            pf::Button* b = grid[i];
            if (b->GetSafeHwnd() == pf::HWND{}) continue;
            b->ShowWindow(pf::SW_SHOW);
            b->MoveWindow(xs[i % 3], ys[i / 3], ws[i % 3], 20);
        }
    }
    // The ladder's width may have changed, so the requested widths are fitted again.
    if (ladder.GetColumnCount() >= CLadderListCtrl::kRealColumns) SetColumnWidths(columnWidths);
    Invalidate(true);
}

void CFuturesDepth::ApplyFonts(const pf::LogFont& font) {
    paneLogFont = font;
    paneFont = pf::Font(paneLogFont);
    toggledLogFont = paneLogFont;
    // The last price takes the opposite weight, so it stands out whether the chosen font is bold
    // or not.
    toggledLogFont.weight = paneLogFont.weight == 700 ? 300 : 700;
    ladder.lastPriceFont = pf::Font(toggledLogFont);
    ladder.cellFont = pf::Font(paneLogFont);
    if (ladder.GetSafeHwnd() != pf::HWND{}) ladder.SetFont(paneFont);
}

// Widens the price column to its need and takes the surplus from the other columns in proportion
// to what each has above its least width. If they cannot give enough, they end at their least
// widths and the total stays above the room.
std::array<int32_t, 8> FitLadderColumns(std::array<int32_t, 8> widths, const std::array<int32_t, 8>& least, int priceColumn,
                                        int priceNeed, int room) {
    for (int32_t& w : widths) w &= 0xFFFF;
    auto& price = widths[static_cast<size_t>(priceColumn)];
    // A price column of width 0 is hidden and stays so.
    if (price > 0) price = std::max(price, priceNeed);
    int total = 0, spare = 0;
    for (size_t c = 0; c < widths.size(); ++c) {
        total += widths[c];
        // A column already at or below its least width counts as having nothing to give; it is not
        // widened either.
        if (static_cast<int>(c) != priceColumn) spare += std::max(0, widths[c] - std::min(widths[c], least[c]));
    }
    int excess = std::min(total - room, spare);
    for (size_t c = 0; c < widths.size() && excess > 0 && spare > 0; ++c) {
        if (static_cast<int>(c) == priceColumn) continue;
        const int above = std::max(0, widths[c] - std::min(widths[c], least[c]));
        // Rounds the share up, so nothing is left over at the end. With an excess of 20 and
        // columns 30 and 10 above their least, the first gives 15; the second then faces an excess
        // of 5 and a spare of 10 and gives 5.
        const int give = std::min(above, (excess * above + spare - 1) / spare);
        widths[c] -= give;
        excess -= give;
        spare -= above;
    }
    return widths;
}

void CFuturesDepth::SetColumnWidths(const std::array<int32_t, 8>& widths) {
    // The requested widths are kept, and the fitted ones go to the control alone. A pane that was
    // narrow for a while gets its wider columns back when it grows.
    columnWidths = widths;
    if (ladder.GetSafeHwnd() == pf::HWND{} || ladder.GetColumnCount() < CLadderListCtrl::kRealColumns) return;
    // The price column takes the widest contract's price (five figures and decimals) in the bold
    // last-price font; past the ladder's room beside its scroll bar the other columns give,
    // down to their captions.
    constexpr int kScrollBar = 20, kPriceColumn = 4;
    const int pad = 2 * pf::ListCtrl::kCellPadding;
    // Entries 0 to 7 stand for columns 1 to 8, since the hidden first column has no entry. The
    // price column at index 4 is therefore list column 5.
    std::array<int32_t, 8> least{};
    for (int c = 1; c <= 8; ++c) {
        pf::LVCOLUMN col;
        col.mask = pf::LVCF_TEXT;
        ladder.GetColumn(c, &col);
        least[static_cast<size_t>(c - 1)] = pf::TextExtent(ladder.cellFont, col.text).cx + pad;
    }
    const int priceNeed = pf::TextExtent(ladder.lastPriceFont, "000000.000").cx + pad;
    const std::array<int32_t, 8> shown =
        FitLadderColumns(widths, least, kPriceColumn, priceNeed, ladder.GetClientRect().Width() - kScrollBar);
    ladder.SetColumnWidth(0, 0);
    for (int c = 1; c <= 8; ++c) ladder.SetColumnWidth(c, shown[static_cast<size_t>(c - 1)]);
}

// Reads the widths on screen, which may be narrower than those requested, and falls back to the
// stored ones before the columns exist.
std::array<int32_t, 8> CFuturesDepth::GetColumnWidths() const {
    std::array<int32_t, 8> w = columnWidths;
    if (ladder.GetSafeHwnd() == pf::HWND{} || ladder.GetColumnCount() < CLadderListCtrl::kRealColumns) return w;
    for (int c = 1; c <= 8; ++c) w[static_cast<size_t>(c - 1)] = ladder.GetColumnWidth(c);
    return w;
}

pf::LRESULT CFuturesDepth::OnSaveColumnWidths(pf::WPARAM, pf::LPARAM) {
    // What is on screen becomes the requested set, so the next layout starts from it, and the
    // document keeps it for the next time the pane opens.
    columnWidths = GetColumnWidths();
    if (CFuturesDomeDoc* doc = GetDomeDoc()) doc->ladderColumnWidth = columnWidths;
    return 0;
}
