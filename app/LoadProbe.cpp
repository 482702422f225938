/*
 * Writes timed measurements of the running client to a log file while it opens a planned set of
 * live windows. The user-interface thread opens the windows, watches the stock box that takes the
 * keys and detects new tape rows, while a second thread writes the frame and ring counts. Timers
 * drive the first part in order: wait for the log-in, open one planned window per turn, then
 * arrange them and begin watching. The two threads share the log file behind a mutex. Destruction
 * stops and joins the thread before it closes the log.
 */
#include "LoadProbe.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "gui/qt/Presenter.h"
#include "hotkeys/AccelOrderOb.h"
#include "hotkeys/AcceleratorManager.h"
#include "hotkeys/KeyBinding.h"
#include "net/InboundRing.h"
#include "platform/ui/doc/MDI.h"
#include "futures/FuturesDome.h"
#include "quotes/MarketView.h"
#include "quotes/Ticker.h"
#include "quotes/TimeAndSale.h"
#include "shell/ClientApp.h"
#include "shell/controls/FrameTally.h"
#include "shell/controls/SessionState.h"
#include "shell/controls/WindowKinds.h"
#include "shell/controls/WindowRegistry.h"
#include "stockbox/StockBox.h"

namespace {

// Seconds and nanoseconds are merged into one 64-bit count: 12 s and 500 ns give 12000000500.
long long MonotonicNs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

// A variable that is set but empty counts as unset, so callers have a single null test.
const char* Env(const char* name) {
    const char* v = std::getenv(name);
    return v != nullptr && *v != '\0' ? v : nullptr;
}

struct PlannedWindow {
    WindowKind kind;
    const char* symbol;  // without the market code; the futures DOM's is a contract
};

// The first of each kind a trader keeps open in a busy market, then more of the same.
constexpr PlannedWindow kPlan[] = {
    {WindowKind::Stocks, "MSFT"},       {WindowKind::TimeOfSale, "MSFT"},  {WindowKind::MarketView, ""},
    {WindowKind::ISLD, "MSFT"},         {WindowKind::ARCA, "MSFT"},        {WindowKind::INCA, "MSFT"},
    {WindowKind::NYSE, "IBM"},          {WindowKind::TradeManager, ""},    {WindowKind::Ticker, ""},
    {WindowKind::FuturesDome, "ESZ6"},  {WindowKind::Chart, "MSFT"},       {WindowKind::ChartTickView, "MSFT"},
    {WindowKind::Stocks, "IBM"},        {WindowKind::Stocks, "AAPL"},      {WindowKind::Stocks, "TSLA"},
    {WindowKind::Stocks, "ORCL"},       {WindowKind::Stocks, "INTC"},      {WindowKind::Stocks, "CSCO"},
    {WindowKind::Stocks, "QCOM"},       {WindowKind::Stocks, "AMD"},       {WindowKind::Stocks, "NVDA"},
    {WindowKind::Stocks, "GOOG"},       {WindowKind::Stocks, "AMZN"},      {WindowKind::Stocks, "META"},
    {WindowKind::Stocks, "NFLX"},       {WindowKind::ISLD, "AAPL"},        {WindowKind::ARCA, "AAPL"},
    {WindowKind::INCA, "AAPL"},         {WindowKind::NYSE, "GE"},          {WindowKind::ISLD, "NVDA"},
    {WindowKind::ARCA, "NVDA"},         {WindowKind::INCA, "NVDA"},        {WindowKind::NYSE, "KO"},
    {WindowKind::TimeOfSale, "AAPL"},   {WindowKind::TimeOfSale, "NVDA"},  {WindowKind::TimeOfSale, "TSLA"},
    {WindowKind::Chart, "IBM"},         {WindowKind::Chart, "AAPL"},       {WindowKind::Chart, "TSLA"},
    {WindowKind::Chart, "NVDA"},        {WindowKind::Chart, "AMD"},        {WindowKind::Chart, "ORCL"},
    {WindowKind::Chart, "INTC"},        {WindowKind::ChartTickView, "AAPL"}, {WindowKind::ChartTickView, "NVDA"},
    {WindowKind::ChartTickView, "TSLA"}, {WindowKind::FuturesDome, "NQZ6"}, {WindowKind::ADAP, "MSFT"},
    {WindowKind::ADAP, "AAPL"},         {WindowKind::Stocks, "ADBE"},
};
constexpr int kPlanSize = static_cast<int>(std::size(kPlan));
// Start clamps KV_PROBE_WINDOWS to this size, which keeps the index into kPlan in range. The
// assertion makes a change to the plan's length a deliberate one.
static_assert(kPlanSize == 50);

// Both lists start at ListSymbol(0), so the ticker's symbols KAA to KAT are also in the market
// view, which runs on to KHR (199 / 26 = 7 gives H, 199 % 26 = 17 gives R).
constexpr int kMarketViewSymbols = 200;
constexpr int kTickerSymbols = 20;

// Three-letter symbols of the market view, "KAA" onwards.
std::string ListSymbol(int i) { return std::string{'K', static_cast<char>('A' + i / 26 % 26), static_cast<char>('A' + i % 26)}; }

// The pointers are copied under the registry's lock, which is released on return. The result is a
// snapshot: a pointer kept for later can outlive its window and has to go through StillOpen first.
std::vector<CFormViewUpdateWnd*> WindowsOf(WindowKind kind) {
    std::vector<CFormViewUpdateWnd*> out;
    CWindowRegistry& reg = GetWindowRegistry(kind);
    pf::CsGuard g(reg.Lock());
    for (int i = 0; i < CWindowRegistry::kSlots; ++i)
        if (CFormViewUpdateWnd* w = reg.WindowAtLocked(i)) out.push_back(w);
    return out;
}

// Compares addresses without dereferencing wnd, so a pointer to a window that is already gone may
// be passed in.
bool StillOpen(WindowKind kind, const CFormViewUpdateWnd* wnd) {
    if (wnd == nullptr) return false;
    for (CFormViewUpdateWnd* w : WindowsOf(kind))
        if (w == wnd) return true;
    return false;
}

}  // namespace

class CLoadProbe : public QObject {
public:
    CLoadProbe(CClientApp& app, kvqt::Presenter& presenter, std::FILE* log)
        : app_(app), presenter_(presenter), log_(log) {}

    // The order matters. The thread is joined while the log is still open, because Run writes one
    // last tally after it sees stop_. The event filters and the repaint callback, which holds
    // this, are then removed before the members go.
    ~CLoadProbe() override {
        {
            // stop_ changes under the mutex that the waiting thread tests it with, so the wake-up
            // cannot fall between that test and the wait.
            std::lock_guard<std::mutex> g(mu_);
            stop_ = true;
        }
        cv_.notify_all();
        if (thread_.joinable()) thread_.join();
        if (QAbstractItemView* t = tape_.data()) t->viewport()->removeEventFilter(this);
        if (keyEveryMs_ > 0) qApp->removeEventFilter(this);
        presenter_.SetAfterRepaint({});
        std::fclose(log_);
    }

    // The kinds line goes out before the thread starts, so it precedes the first tally whose
    // columns it explains.
    void Start() {
        std::string kinds = "kinds";
        for (int k = 0; k < kFrameKindCount; ++k) kinds += std::string(" ") + FrameKindName(static_cast<FrameKind>(k));
        Write("%s\n", kinds.c_str());
        // Text that is not a number reads as 0 and opens no windows; 80 is cut to 50.
        if (const char* n = Env("KV_PROBE_WINDOWS")) planned_ = std::clamp(std::atoi(n), 0, kPlanSize);
        // At 0 the whole key part stays off: no hotkey files, no application-wide filter and no
        // watch timer.
        if (const char* ms = Env("KV_PROBE_KEYS")) keyEveryMs_ = std::clamp(std::atoi(ms), 0, 60000);
        if (keyEveryMs_ > 0) {
            WriteKeyFiles();
            qApp->installEventFilter(this);
        }
        // A row is on screen once the repaint that painted it has flushed the window's pixels.
        presenter_.SetAfterRepaint([this](QWidget*) { StampPaintedRows(); });
        thread_ = std::thread([this] { Run(); });
        // With this as the timer's context object, Qt drops the pending call if the probe is
        // destroyed first.
        QTimer::singleShot(200, this, [this] { OpenNext(); });
    }

    // One filter serves two places: the application for key presses and the tape's viewport for
    // paints. With keys on, a tape paint arrives through both; the second call finds the rows
    // unchanged and adds nothing. Returning false lets the event go on to its widget.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && tape_ && watched == tape_->viewport()) OnTapePaint();
        if (event->type() == QEvent::KeyPress && watched->isWidgetType()) OnKeyPress(static_cast<QKeyEvent*>(event));
        return false;
    }

private:
    // Called from both threads, so the mutex keeps lines whole, and the flush lets a script read a
    // line as soon as it is written. In the format attribute the implicit this is argument 1,
    // hence 2 and 3.
    void Write(const char* format, ...) __attribute__((format(printf, 2, 3))) {
        std::lock_guard<std::mutex> g(writeMu_);
        va_list args;
        va_start(args, format);
        std::vfprintf(log_, format, args);
        va_end(args);
        std::fflush(log_);
    }

    // F6 buys and F7 sells 100 shares, marketable limits on ARCA.
    static void WriteKeyFiles() {
        CAcceleratorManager keys;
        for (const HotkeyCommand& h : g_HotkeyCommands) keys.RegisterCommand(h.id, h.name);
        CAccelOrderList templates;
        const struct {
            uint16_t command;
            uint16_t key;
            const char* text;
            char priceBase;
        } kKeys[] = {{ID_HK_STOCK_BUY, static_cast<uint16_t>(pf::VK_F6), "F6", 'A'},
                     {ID_HK_STOCK_SELL, static_cast<uint16_t>(pf::VK_F7), "F7", 'B'}};
        for (const auto& k : kKeys) {
            if (CKeyBindingList* list = keys.FindCommand(k.command)) list->AddKey(CAccelsOb(pf::FVIRTKEY, k.key, false));
            auto t = std::make_unique<CAccelOrderOb>();
            t->SetKeyText(k.text);
            t->SetName(k.text);
            t->SetPriceBase(k.priceBase);
            // A quarter through the quote: the order fills even when the market moved on
            // meanwhile, so a sell never finds the buy before it still open.
            if (k.priceBase == 'A') t->SetPlus(1);
            else t->SetMinus(1);
            // The price is the base moved by the dollar offset below: a base of 100.10 for the buy
            // becomes 100.35, and a base of 100.08 for the sell becomes 99.83.
            t->SetDollarMode(1);
            t->SetDollarOffset(0.25);
            t->SetSharesMode('S');
            t->SetShares(100);
            t->SetOrderType("LMT");
            t->SetRoute("ARCA");
            t->SetQualifier("ANY");
            t->SetTif('D');
            t->SetFrequency(1);
            templates.push_back(std::move(t));
        }
        keys.SetKeyboardFilePath("KeyBoard.txt");
        // The templates are not written if the bindings fail. Either failure is reported on stderr
        // and the probe carries on.
        if (!keys.Write() || !SaveHotkeyOrderTemplates("KeyBoardPara.txt", templates))
            std::fprintf(stderr, "load probe: the hotkey files could not be written\n");
    }

    // ---- the windows (user-interface thread) ----

    void OpenNext() {
        // Polls every 200 ms until the log-in data is in. After that it handles one plan entry per
        // call and returns to the event loop for 100 ms, so the program can paint and take in data
        // between two windows.
        if (g_LoginDataDone.load() == 0) {
            QTimer::singleShot(200, this, [this] { OpenNext(); });
            return;
        }
        if (opened_ < planned_) {
            Open(kPlan[opened_]);
            // Advances even when Open gave up early, so an entry that could not be opened is
            // passed over, not retried.
            ++opened_;
            QTimer::singleShot(100, this, [this] { OpenNext(); });
            return;
        }
        Settle();
    }

    void Open(const PlannedWindow& p) {
        // OpenNewWindow hands back no window, so the new one is found as the registry entry that
        // was not there before the call.
        const std::vector<CFormViewUpdateWnd*> before = WindowsOf(p.kind);
        if (OpenNewWindow(GetWindowKindInfo(p.kind).kindName) != 1) return;
        CFormViewUpdateWnd* w = nullptr;
        for (CFormViewUpdateWnd* x : WindowsOf(p.kind))
            if (std::find(before.begin(), before.end(), x) == before.end()) w = x;
        if (w == nullptr) return;
        // Stocks give "USMSFT"; the futures window's contract has a backslash after the market
        // code, as in US\ESZ6.
        const std::string key = std::string("US") + (p.kind == WindowKind::FuturesDome ? "\\" : "") + p.symbol;
        switch (p.kind) {
        case WindowKind::MarketView:
            if (auto* mv = dynamic_cast<CMarketView*>(w))
                for (int i = 0; i < kMarketViewSymbols; ++i) mv->AddSymbol("US" + ListSymbol(i), 0);
            break;
        case WindowKind::Ticker:
            for (int i = 0; i < kTickerSymbols; ++i) w->ReceiveLinkedSymbol(("US" + ListSymbol(i)).c_str(), 0);
            break;
        case WindowKind::TradeManager: break;
        case WindowKind::FuturesDome: w->SetSymbol(key.c_str(), 2); break;
        case WindowKind::Stocks:
            if (auto* box = dynamic_cast<CStockBox*>(w)) {
                // The entry field shows the bare symbol while SetSymbol below takes the key with
                // its market code, so both are set here.
                box->m_SymbolEdit.SetWindowText(p.symbol);
                // Keeps the first stock box of the plan; later ones leave it alone. Settle and
                // WatchKeyBox work on this box.
                if (keyBox_ == nullptr) keyBox_ = box;
            }
            w->SetSymbol(key.c_str(), 0);
            break;
        default:
            // The first time-and-sales window becomes the watched tape. The kind has no case of
            // its own because its symbol is set like that of the other windows handled here.
            if (p.kind == WindowKind::TimeOfSale && tapeWindow_ == nullptr) tapeWindow_ = dynamic_cast<CTimeAndSaleView*>(w);
            w->SetSymbol(key.c_str(), 0);
            break;
        }
        // An empty symbol is written as "-", so the line keeps the same number of fields.
        Write("window %lld %s %s\n", MonotonicNs(), GetWindowKindInfo(p.kind).kindName, *p.symbol ? p.symbol : "-");
    }

    // Every window side by side, the key's stock box active with its symbol entry focused, the
    // tape's table watched; then the keys may start.
    void Settle() {
        if (auto* frame = dynamic_cast<pf::MDIFrameWnd*>(app_.m_pMainWnd)) Grid(*frame);
        if (keyBox_ != nullptr)
            if (auto* child = dynamic_cast<pf::MDIChildWnd*>(keyBox_->GetParentFrame())) child->MDIActivate();
        FocusKeyBox();
        if (tapeWindow_ != nullptr) {
            // Stays null when the print list has no widget or the widget is not an item view; the
            // tape is then simply not watched.
            tape_ = qobject_cast<QAbstractItemView*>(presenter_.FindWidget(&tapeWindow_->PrintList()));
            if (tape_) {
                // Rows already showing become the baseline and are not reported as new. It is
                // taken before the filter is installed, so the first paint has something to
                // compare with.
                tapeRows_ = TapeRows();
                tape_->viewport()->installEventFilter(this);
            }
        }
        // The window the keys from the X server go to: the main frame, given the keyboard.
        if (QWidget* top = presenter_.FindWidget(app_.m_pMainWnd); top != nullptr && top->window() != nullptr) {
            top->window()->activateWindow();
            Write("xwindow %lld %llu\n", MonotonicNs(), static_cast<unsigned long long>(top->window()->winId()));
        }
        Write("ready %lld %d\n", MonotonicNs(), opened_);
        if (keyEveryMs_ > 0) {
            // Parented to the probe, so the timer is deleted along with it.
            auto* watch = new QTimer(this);
            connect(watch, &QTimer::timeout, this, [this] { WatchKeyBox(); });
            watch->start(keyEveryMs_);
        }
    }

    // The children in a grid of ten columns, so none covers another.
    static void Grid(pf::MDIFrameWnd& frame) {
        std::vector<pf::MDIChildWnd*> children = frame.GetClient().GetChildFrames();
        if (children.empty()) return;
        const pf::RECT rc = frame.GetClient().GetClientRect();
        // Fewer than ten children give one column each. The row count rounds up: 12 children make
        // 10 columns and (12 + 9) / 10 = 2 rows, and child 11 lands in column 1 of row 1.
        const int columns = std::min<int>(10, static_cast<int>(children.size()));
        const int rows = (static_cast<int>(children.size()) + columns - 1) / columns;
        const int w = rc.Width() / columns, h = rc.Height() / rows;
        for (size_t i = 0; i < children.size(); ++i) {
            const int col = static_cast<int>(i) % columns, row = static_cast<int>(i) / columns;
            children[i]->MoveWindow(col * w, row * h, w, h);
        }
    }

    // Use this instead of keyBox_ after the set-up: it looks the box up in the registry again and
    // gives null once the user has closed it.
    CStockBox* KeyBox() const { return StillOpen(WindowKind::Stocks, keyBox_) ? keyBox_ : nullptr; }

    // Leaves the focus alone when it is already there, so the timer does not set it afresh on each
    // tick.
    void FocusKeyBox() {
        if (CStockBox* box = KeyBox(); box != nullptr && pf::Wnd::GetFocus() != &box->m_SymbolEdit) box->m_SymbolEdit.SetFocus();
    }

    // Between the keys: what the box said after the last one (the order it sent, or why it sent
    // none), a box that holds the keyboard, and the box's symbol entry kept focused.
    void WatchKeyBox() {
        CStockBox* box = KeyBox();
        if (box == nullptr) return;
        // Logged when the text changes; the same message twice running gives one line.
        if (std::string status = box->m_StatusEdit.GetWindowText(); status != lastStatus_) {
            Write("status %lld %s\n", MonotonicNs(), status.c_str());
            lastStatus_ = std::move(status);
        }
        // lastModal_ is a QPointer and turns null when its dialog is destroyed, so a later dialog
        // that happens to get the same address is still reported.
        if (QWidget* modal = QApplication::activeModalWidget(); modal != lastModal_) {
            lastModal_ = modal;
            if (modal != nullptr) {
                QString text = modal->windowTitle();
                if (auto* box = qobject_cast<QMessageBox*>(modal)) text += ": " + box->text();
                // simplified() folds line breaks into spaces, which keeps a message of several
                // lines in one log entry.
                Write("modal %lld %s\n", MonotonicNs(), text.simplified().toUtf8().constData());
            }
        }
        FocusKeyBox();
    }

    // A key from the X server reaches the program: Qt hands it to a widget (once per key; the
    // server's time tells a key from its propagation to the parents).
    void OnKeyPress(const QKeyEvent* e) {
        // The application filter sees the same press again for each parent it propagates to. Those
        // repeats carry the same timestamp and are dropped here, as are auto-repeats from a held
        // key.
        if ((e->key() != Qt::Key_F6 && e->key() != Qt::Key_F7) || e->isAutoRepeat() || e->timestamp() == lastKeyTime_) return;
        lastKeyTime_ = e->timestamp();
        Write("press %lld %c\n", MonotonicNs(), e->key() == Qt::Key_F6 ? 'B' : 'S');
    }

    // ---- the tape's rows (user-interface thread) ----

    struct TapeRow {
        // rest joins the cells from the time column onwards, so two trades of equal price and
        // volume can still be told apart by their other columns.
        QString price, volume, rest;
        bool operator==(const TapeRow& o) const { return price == o.price && volume == o.volume && rest == o.rest; }
    };

    std::vector<TapeRow> TapeRows() const {
        std::vector<TapeRow> rows;
        const QAbstractItemModel* m = tape_ ? tape_->model() : nullptr;
        if (m == nullptr) return rows;
        const int columns = m->columnCount();
        for (int i = 0; i < m->rowCount(); ++i) {
            TapeRow r;
            r.price = m->index(i, CPrintListCtrl::kColPrice).data().toString();
            r.volume = m->index(i, CPrintListCtrl::kColVolume).data().toString();
            // The separator keeps cell borders: without it "1" and "23" would equal "12" and "3".
            for (int c = CPrintListCtrl::kColTime; c < columns; ++c) r.rest += m->index(i, c).data().toString() + '|';
            rows.push_back(r);
        }
        return rows;
    }

    // Live rows come in on top: the rows above where the last paint's top rows now stand are
    // new (all of them when those rows are gone). They are stamped when the repaint flushed them.
    void OnTapePaint() {
        const long long now = MonotonicNs();
        std::vector<TapeRow> rows = TapeRows();
        constexpr size_t kSignature = 4;
        // Up to four of the previous top rows serve as the search pattern. If they were A B C D
        // and the table now reads X Y A B C D, the match is at k = 2 and rows 0 and 1 are new. A
        // shorter table uses as many rows as it had.
        const size_t sig = std::min(kSignature, tapeRows_.size());
        // The starting value means no match: every row is taken as new unless the search below
        // finds the old top.
        size_t fresh = rows.size();
        // With an empty baseline there is nothing to compare with, so this paint reports no rows
        // and just sets the baseline.
        if (sig == 0) fresh = 0;
        for (size_t k = 0; sig > 0 && k + sig <= rows.size(); ++k) {
            if (std::equal(tapeRows_.begin(), tapeRows_.begin() + static_cast<long>(sig), rows.begin() + static_cast<long>(k))) {
                fresh = k;
                break;
            }
        }
        // Runs from the lowest new row up to the top, so trades are logged oldest first. The
        // decrement inside the test keeps the unsigned index from wrapping when fresh is 0.
        for (size_t i = fresh; i-- > 0;) {
            const TapeRow& r = rows[i];
            // Rows whose price cell does not begin with T are left out. For the others "T 101.25"
            // becomes 101.25 and a volume of "1,200" becomes 1200; an empty value is written as
            // "-" to hold its field.
            if (!r.price.startsWith('T')) continue;
            const QByteArray price = r.price.mid(1).trimmed().toUtf8();
            QByteArray volume = r.volume.toUtf8();
            volume.replace(',', "");
            painted_.push_back({now, price.isEmpty() ? "-" : price.toStdString(), volume.isEmpty() ? "-" : volume.toStdString()});
        }
        tapeRows_ = std::move(rows);
        // A paint outside the frame's repaint (a widget's own repaint) is flushed with it: the
        // next turn of the loop stamps it if no repaint did.
        if (!painted_.empty() && !stampPosted_) {
            // Keeps at most one queued call outstanding, however many paints arrive before the
            // loop gets to it.
            stampPosted_ = true;
            QMetaObject::invokeMethod(this, [this] {
                stampPosted_ = false;
                StampPaintedRows();
            }, Qt::QueuedConnection);
        }
    }

    // Reached from the presenter's repaint callback and from the call queued in OnTapePaint.
    // Whichever comes first writes the rows and empties the list, so the other finds nothing and
    // no row is logged twice.
    void StampPaintedRows() {
        if (painted_.empty()) return;
        const long long now = MonotonicNs();
        for (const PaintedRow& r : painted_) Write("row %lld %s %s %lld\n", now, r.price.c_str(), r.volume.c_str(), r.paintedNs);
        painted_.clear();
    }

    // ---- the probe's thread ----

    void WriteTally() {
        const FrameTally t = ReadFrameTally();
        std::string line = "tally " + std::to_string(MonotonicNs());
        for (const auto& stage : t)
            for (uint64_t n : stage) line += " " + std::to_string(n);
        const CInboundRingCounts ring = ReadInboundRingCounts();
        // pending is cast so that the braces hold a single type, which the range loop needs.
        for (uint64_t n : {ring.received, ring.taken, ring.droppedMarketData, ring.rejected, static_cast<uint64_t>(ring.pending)})
            line += " " + std::to_string(n);
        Write("%s\n", line.c_str());
        WriteRingDrops();
    }

    // The market data the rings of the kinds that show one can read dropped, by kind.
    template <class T>
    static uint64_t DroppedIn(WindowKind kind) {
        // The registry's lock is held for the whole sum because this runs on the probe's thread
        // while the user-interface thread may open or close windows. Windows without a ring are
        // skipped, and a closed window no longer counts, so the figure can go down.
        uint64_t n = 0;
        CWindowRegistry& reg = GetWindowRegistry(kind);
        pf::CsGuard g(reg.Lock());
        for (int i = 0; i < CWindowRegistry::kSlots; ++i)
            if (auto* w = dynamic_cast<T*>(reg.WindowAtLocked(i)); w != nullptr && w->Ring())
                n += w->Ring()->GetStats().droppedMarketData;
        return n;
    }
    void WriteRingDrops() {
        Write("rings %lld MarketView %llu TimeOfSale %llu Ticker %llu FuturesDome %llu\n", MonotonicNs(),
              static_cast<unsigned long long>(DroppedIn<CMarketView>(WindowKind::MarketView)),
              static_cast<unsigned long long>(DroppedIn<CTimeAndSaleView>(WindowKind::TimeOfSale)),
              static_cast<unsigned long long>(DroppedIn<CTicker>(WindowKind::Ticker)),
              static_cast<unsigned long long>(DroppedIn<CFuturesDome>(WindowKind::FuturesDome)));
    }

    // Tallies once a second until stopped.
    void Run() {
        using Clock = std::chrono::steady_clock;
        auto nextTally = Clock::now();
        std::unique_lock<std::mutex> lock(mu_);
        while (!stop_) {
            // The predicate covers spurious wake-ups and lets a stop request end the wait at once
            // instead of after the rest of the second.
            cv_.wait_until(lock, nextTally, [&] { return stop_ || Clock::now() >= nextTally; });
            if (stop_) break;
            // The lock is let go while the tally is written, so the destructor can set stop_
            // without waiting for the file and the registries.
            lock.unlock();
            WriteTally();
            // Steps from the planned time, not from now, so the time a tally takes does not add up
            // into drift.
            nextTally += std::chrono::seconds(1);
            lock.lock();
        }
        lock.unlock();
        // One closing tally covers the part of a second since the last one.
        WriteTally();
    }

    CClientApp& app_;
    kvqt::Presenter& presenter_;
    // Owned by the probe and closed in its destructor.
    std::FILE* log_;
    std::mutex writeMu_;

    int planned_ = 0;
    int opened_ = 0;
    int keyEveryMs_ = 0;
    // Not owned; the window may close at any time, so go through KeyBox().
    CStockBox* keyBox_ = nullptr;
    std::string lastStatus_;
    QPointer<QWidget> lastModal_;
    CTimeAndSaleView* tapeWindow_ = nullptr;
    QPointer<QAbstractItemView> tape_;
    std::vector<TapeRow> tapeRows_;
    struct PaintedRow {
        // When the row was first seen in a paint; the flush time is added as it is written out.
        long long paintedNs;
        std::string price, volume;
    };
    std::vector<PaintedRow> painted_;   // painted, not yet flushed
    bool stampPosted_ = false;
    ulong lastKeyTime_ = 0;

    // Guards stop_ alone; the log has its own mutex, writeMu_.
    std::mutex mu_;
    std::condition_variable cv_;
    bool stop_ = false;
    std::thread thread_;
};

// Gives null both when no log is asked for and when the file cannot be opened, so the client runs
// on without a probe. Counting is switched on before Start, ahead of the first tally.
LoadProbePtr StartLoadProbe(CClientApp& app, kvqt::Presenter& presenter) {
    const char* path = Env("KV_PROBE_LOG");
    if (path == nullptr) return nullptr;
    std::FILE* log = std::fopen(path, "w");
    if (log == nullptr) {
        std::fprintf(stderr, "KV_PROBE_LOG: cannot write %s\n", path);
        return nullptr;
    }
    g_FrameTallyOn.store(true);
    LoadProbePtr probe(new CLoadProbe(app, presenter, log));
    probe->Start();
    return probe;
}

// Defined here because the header just declares CLoadProbe, and deleting it needs the complete
// type.
void LoadProbeDeleter::operator()(CLoadProbe* probe) const { delete probe; }
