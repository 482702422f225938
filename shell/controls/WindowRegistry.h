#pragma once
// Window kinds and their registries.
//
// Every data window belongs to one window kind. A CWindowRegistry per kind keeps the open
// windows of that kind in 100 slots, so that the dispatcher, the trade engine and the session
// code reach every window of a kind, and so that the number of open windows stays within the
// kind's limit from GeneralIni [PageNum]. The registries live for the whole process.
//
// Threading: windows register and leave on the user-interface thread; walkers (dispatcher,
// trade engine) run on other threads. Every member takes the registry's own lock. ForEachWindow
// calls its function under the lock, so a window pointer is used only while its window cannot
// leave (it leaves in OnDestroy, under the same lock); pointers are never handed out past the
// lock. Code that must reach the windows after the lock is released collects their handles
// (a message to a destroyed window is dropped). A walker holds one registry lock at a time;
// inside it only a window's ring lock may be taken.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/threads/CriticalSection.h"
#include "platform/ui/Types.h"

class CFormViewUpdateWnd;

// The window kinds, in the order their limits are read.
enum class WindowKind : int {
    MarketView,
    Stocks,
    Options,
    Forex,
    Futures,
    MutualFunds,
    LSE,
    Xetra,
    HKE,
    TSE,
    ISLD,
    TopList,
    Ticker,
    Axe,
    TradeManager,
    AccountManager,
    TimeOfSale,
    Chart,
    News,
    Alerts,
    ARCA,
    Position,
    INCA,
    AlertSetupView,
    ChartCompareView,
    ChartTickView,
    InfoBarView,
    Baskets,
    ConnectionStatus,
    NYSE,
    ADAP,
    Bullet,
    OptionOrderBox,
    FuturesDome,
    VWAPCalculation,
    Euronext,
    ExchangeRateTable,
    ExchangeRateConverter,
    TradeIdeasAlerts,
};
inline constexpr int kWindowKindCount = static_cast<int>(WindowKind::TradeIdeasAlerts) + 1;

// What a kind is: its template's resource id, its kind name (the template's document name,
// used by OpenNewWindow, layouts and links), its document extension, and its limit's
// [PageNum] key (empty when the limit is not read), default and maximum.
struct WindowKindInfo {
    WindowKind kind;
    unsigned resourceId;
    const char* kindName;
    const char* extension;
    const char* limitKey;
    int limitDefault;
    int limitMax;
};
const WindowKindInfo& GetWindowKindInfo(WindowKind kind);
// By kind name, compared exactly.
std::optional<WindowKind> FindWindowKind(std::string_view kindName);

class CWindowRegistry {
public:
    static constexpr int kSlots = 100;
    static constexpr int kNameChars = 100;   // a name holds at most kNameChars - 1 characters

    explicit CWindowRegistry(WindowKind kind) : kind_(kind) {}
    CWindowRegistry(const CWindowRegistry&) = delete;
    CWindowRegistry& operator=(const CWindowRegistry&) = delete;

    WindowKind Kind() const { return kind_; }

    // Takes the first free slot i with 0 <= i < limit for `wnd`, counts it and returns i; -1
    // when no slot below the limit is free (the window is refused: no slot is overwritten).
    // A window already registered keeps its slot.
    int Register(CFormViewUpdateWnd* wnd);
    // Frees `slot` when `wnd` holds it (its name is cleared, the count goes down); false
    // otherwise (nothing changes).
    bool Unregister(int slot, CFormViewUpdateWnd* wnd);
    // The windows that only count themselves and take no slot.
    void AddCountOnly();
    void RemoveCountOnly();

    // ---- document file names, slot for slot ----
    // Picks the lowest number n >= 1 whose name "<kind name><n><extension>" no other slot
    // holds, stores it in `slot`'s name and returns it; empty when the slot is free or out of
    // range.
    std::string AssignDocumentName(int slot);
    // Stores `name` (cut to kNameChars - 1 characters) for an occupied slot.
    bool SetName(int slot, std::string_view name);
    std::string GetName(int slot) const;
    // Whether a slot other than `exceptSlot` holds `name` (compared without regard to case).
    bool IsNameUsed(std::string_view name, int exceptSlot = -1) const;

    int OpenCount() const;
    int Limit() const;
    void SetLimit(int limit);   // bounded to 0..kSlots
    // openCount < limit: what the window commands check before they open a window.
    bool CanOpen() const;
    bool IsFree(int slot) const;

    // Calls fn(slot, window) for every occupied slot in slot order, under the lock. fn may
    // take the window's ring lock and nothing else.
    template <class F>
    void ForEachWindow(F&& fn) {
        pf::CsGuard guard(lock_);
        for (int i = 0; i < kSlots; ++i)
            if (windows_[i] != nullptr) fn(i, windows_[i]);
    }
    // The handles of the registered windows in slot order (usable after the lock is gone).
    std::vector<pf::HWND> CollectHandles() const;
    // The window in `slot` only while the caller holds Lock().
    CFormViewUpdateWnd* WindowAtLocked(int slot) const;

    // Every slot free, the count 0, every name empty (the limit stays).
    void Reset();

    pf::CriticalSection& Lock() const { return lock_; }

private:
    const WindowKind kind_;
    mutable pf::CriticalSection lock_;
    std::array<CFormViewUpdateWnd*, kSlots> windows_{};   // null: a free slot
    std::array<std::array<char, kNameChars>, kSlots> names_{};
    int openCount_ = 0;
    int limit_ = kSlots;
};

// The registry of a kind (process-wide).
CWindowRegistry& GetWindowRegistry(WindowKind kind);

// Reads every limit from `generalIniPath` [PageNum] in the order of the kinds, with each
// kind's default and maximum; a value of 0 or below allows no window.
void ReadWindowLimits(std::string_view generalIniPath);
// Reads the limits, then empties every registry and clears g_ServerLock. Run once at start,
// before any data window exists.
void ResetWindowRegistries(std::string_view generalIniPath);

// The folder of the window documents: "data" below the working directory (an existing folder
// of that name in any case is used), with '/'.
std::string GetWindowDocumentFolder();
// The path of a window document `name` in that folder; an existing file whose name differs
// only in case is used.
std::string GetWindowDocumentPath(std::string_view name);
