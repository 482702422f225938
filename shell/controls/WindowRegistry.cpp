/*
 * Holds the table of window kinds and one registry per kind, which tracks the open windows, their
 * document names, their count and a limit. ReadWindowLimits sets the limits; after that a window
 * takes a slot with Register, is named through AssignDocumentName or SetName, and gives the slot
 * back with Unregister. Each registry guards its state with its own lock_, which must let the same
 * thread enter again, since methods holding it call others that take it. The last functions work
 * out where the named documents lie on disk.
 */
#include "shell/controls/WindowRegistry.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>

#include "platform/base/Ini.h"
#include "platform/base/Path.h"
#include "shell/controls/FormViewUpdateWnd.h"
#include "shell/controls/SessionState.h"

namespace {

// In enumeration order. A null key: the limit is not read from [PageNum].
constexpr WindowKindInfo kKinds[kWindowKindCount] = {
    {WindowKind::MarketView, 129, "MarketView", ".mar", "MarketView", 100, 100},
    {WindowKind::Stocks, 103, "Stocks", ".sto", "Stocks", 100, 100},
    {WindowKind::Options, 116, "Options", ".optChain", "Options", 100, 100},
    {WindowKind::Forex, 118, "Forex", ".for", "Forex", 100, 100},
    {WindowKind::Futures, 120, "Futures", ".fut", "Futures", 100, 100},
    {WindowKind::MutualFunds, 122, "MutualFunds", ".mut", "MutualFunds", 100, 100},
    {WindowKind::LSE, 124, "LSE", ".lse", "LSE", 100, 100},
    {WindowKind::Xetra, 114, "Xetra", ".xet", "Xetra", 100, 100},
    {WindowKind::HKE, 112, "HKE", ".hke", "HKE", 100, 100},
    {WindowKind::TSE, 110, "TSE", ".tse", "TSE", 100, 100},
    {WindowKind::ISLD, 126, "ISLD", ".ecn", "ISLD", 100, 100},
    {WindowKind::TopList, 131, "TopList", ".top", "TopTen", 100, 100},
    {WindowKind::Ticker, 205, "Ticker", ".tic", "Ticker", 100, 100},
    {WindowKind::Axe, 152, "Axe", ".axe", "Hammer", 100, 100},
    {WindowKind::TradeManager, 133, "TradeManager", ".tra", "Trademanager", 100, 1},
    {WindowKind::AccountManager, 135, "AccountManager", ".acc", "AccountManager", 100, 1},
    {WindowKind::TimeOfSale, 173, "TimeOfSale", ".tim", "TimeAndSale", 100, 100},
    {WindowKind::Chart, 160, "Chart", ".cha", "Chart", 100, 100},
    {WindowKind::News, 175, "News", ".new", "News", 100, 100},
    {WindowKind::Alerts, 181, "Alerts", ".ale", "Alerts", 100, 100},
    {WindowKind::ARCA, 184, "ARCA", ".arc", "ARCA", 100, 100},
    {WindowKind::Position, 195, "Position", ".pos", "Position", 1, 100},
    {WindowKind::INCA, 199, "INCA", ".inc", "REDI", 100, 100},
    {WindowKind::AlertSetupView, 209, "AlertSetupView", ".ale", "AlertSetup", 1, 1},
    {WindowKind::ChartCompareView, 218, "ChartCompareView", ".chc", nullptr, 100, 100},
    {WindowKind::ChartTickView, 214, "ChartTickView", ".cht", nullptr, 100, 100},   // ".chv" opens too
    {WindowKind::InfoBarView, 230, "InfoBarView", ".inf", nullptr, 1, 1},
    {WindowKind::Baskets, 232, "Baskets", ".bas", "Baskets", 100, 1},
    {WindowKind::ConnectionStatus, 268, "\xE6\x8E\xA5\xE7\xB6\x9A", ".con", nullptr, 1, 1},   // 接続
    {WindowKind::NYSE, 297, "NYSE", ".nys", "NYSE", 100, 100},
    {WindowKind::ADAP, 429, "ADAP", ".ada", "ADAP", 100, 100},
    {WindowKind::Bullet, 458, "\xE3\x83\x96\xE3\x83\xAC\xE3\x83\x83\xE3\x83\x88", ".bul", "BULLET", 1, 1},   // ブレット
    {WindowKind::OptionOrderBox, 461, "OptionOrderBox", ".opt", "NewOption", 100, 100},
    {WindowKind::FuturesDome, 456, "FuturesDome", ".dom", "FutureDome", 100, 100},
    {WindowKind::VWAPCalculation, 473, "VWAPCalculation", ".vwa", "VWAP", 100, 100},
    {WindowKind::Euronext, 475, "Euronext", ".eur", "Euronext", 100, 100},
    {WindowKind::ExchangeRateTable, 484, "ExchangeRateTable", ".exc", "ExchangeRate", 1, 100},
    {WindowKind::ExchangeRateConverter, 490, "ExchangeRateConverter", ".exc", "ExRateConverter", 1, 100},
    {WindowKind::TradeIdeasAlerts, 493, "TradeIdeasAlerts", ".tra", "ActiveXAlerts", 100, 100},
};

// GetWindowKindInfo uses the enumeration value as the row index, so a misplaced row would give a
// kind another one's id and extension. Checked at compile time.
constexpr bool KindsInOrder() {
    for (int i = 0; i < kWindowKindCount; ++i)
        if (static_cast<int>(kKinds[i].kind) != i) return false;
    return true;
}
static_assert(KindsInOrder(), "kKinds must follow WindowKind's order");

// Folds only A to Z, whatever the locale. Other bytes must match exactly, so the Japanese kind
// names in UTF-8 are compared byte by byte.
bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

}  // namespace

const WindowKindInfo& GetWindowKindInfo(WindowKind kind) {
    // A value outside the enumeration gets the nearest row instead of reading past the table: -1
    // gives MarketView. The caller cannot tell this from a real match.
    const int i = std::clamp(static_cast<int>(kind), 0, kWindowKindCount - 1);
    return kKinds[i];
}

// The comparison is case-sensitive: "Chart" is found, "chart" is not.
std::optional<WindowKind> FindWindowKind(std::string_view kindName) {
    for (const WindowKindInfo& k : kKinds)
        if (kindName == k.kindName) return k.kind;
    return std::nullopt;
}

// ---------------------------------------------------------------------------------------------

int CWindowRegistry::Register(CFormViewUpdateWnd* wnd) {
    if (wnd == nullptr) return -1;
    pf::CsGuard guard(lock_);
    // Registering a window again returns its old slot and leaves the count alone. All slots are
    // searched, because a window may sit above a limit that was lowered later.
    for (int i = 0; i < kSlots; ++i)
        if (windows_[i] == wnd) return i;
    // New windows get the lowest free slot below the limit: with limit 3 and slots 0 and 2 taken,
    // the answer is 1. If those slots are all taken it is -1.
    const int end = std::min(limit_, kSlots);
    for (int i = 0; i < end; ++i) {
        if (windows_[i] == nullptr) {
            windows_[i] = wnd;
            names_[i][0] = '\0';
            ++openCount_;
            return i;
        }
    }
    return -1;
}

bool CWindowRegistry::Unregister(int slot, CFormViewUpdateWnd* wnd) {
    if (slot < 0 || slot >= kSlots || wnd == nullptr) return false;
    pf::CsGuard guard(lock_);
    // The slot must still hold this very window, so an outdated slot number cannot free another
    // window's entry, and a second call does not lower the count again.
    if (windows_[slot] != wnd) return false;
    windows_[slot] = nullptr;
    names_[slot][0] = '\0';
    --openCount_;
    return true;
}

// Counts a window that takes no slot. openCount_ can therefore be higher than the number of filled
// slots, and CanOpen takes such windows into account.
void CWindowRegistry::AddCountOnly() {
    pf::CsGuard guard(lock_);
    ++openCount_;
}

void CWindowRegistry::RemoveCountOnly() {
    pf::CsGuard guard(lock_);
    // Stops at zero, for instance when Reset has cleared the count in between.
    if (openCount_ > 0) --openCount_;
}

std::string CWindowRegistry::AssignDocumentName(int slot) {
    if (slot < 0 || slot >= kSlots) return {};
    const WindowKindInfo& info = GetWindowKindInfo(kind_);
    // Held across the search and SetName, so two windows of the kind cannot be given the same
    // number.
    pf::CsGuard guard(lock_);
    if (windows_[slot] == nullptr) return {};
    // Takes the lowest free number: with Chart1.cha and Chart3.cha in use, the result is
    // Chart2.cha. Each other slot can block only one number, so the loop ends. The slot's own name
    // does not block it.
    for (int n = 1;; ++n) {
        const std::string name = std::string(info.kindName) + std::to_string(n) + info.extension;
        if (!IsNameUsed(name, slot)) {
            SetName(slot, name);
            // Returns the name as stored, which SetName may have shortened.
            return GetName(slot);
        }
    }
}

bool CWindowRegistry::SetName(int slot, std::string_view name) {
    if (slot < 0 || slot >= kSlots) return false;
    pf::CsGuard guard(lock_);
    if (windows_[slot] == nullptr) return false;
    // Leaves one byte for the terminator, which must be added by hand because a string_view need
    // not end in one. Longer names are cut without an error.
    const size_t n = std::min(name.size(), static_cast<size_t>(kNameChars - 1));
    std::memcpy(names_[slot].data(), name.data(), n);
    names_[slot][n] = '\0';
    return true;
}

std::string CWindowRegistry::GetName(int slot) const {
    if (slot < 0 || slot >= kSlots) return {};
    pf::CsGuard guard(lock_);
    return std::string(names_[slot].data());
}

bool CWindowRegistry::IsNameUsed(std::string_view name, int exceptSlot) const {
    pf::CsGuard guard(lock_);
    for (int i = 0; i < kSlots; ++i) {
        // Free and unnamed slots do not count, nor does exceptSlot.
        if (i == exceptSlot || windows_[i] == nullptr || names_[i][0] == '\0') continue;
        // Case is ignored because GetWindowDocumentPath finds files that way too: "chart1.cha" and
        // "Chart1.cha" would lead to the same file.
        if (EqualNoCase(names_[i].data(), name)) return true;
    }
    return false;
}

int CWindowRegistry::OpenCount() const {
    pf::CsGuard guard(lock_);
    return openCount_;
}

int CWindowRegistry::Limit() const {
    pf::CsGuard guard(lock_);
    return limit_;
}

void CWindowRegistry::SetLimit(int limit) {
    pf::CsGuard guard(lock_);
    // Lowering the limit closes nothing; windows above it keep their slots, and only new ones are
    // held back. A limit of 0 blocks the kind.
    limit_ = std::clamp(limit, 0, kSlots);
}

bool CWindowRegistry::CanOpen() const {
    pf::CsGuard guard(lock_);
    return openCount_ < limit_;
}

bool CWindowRegistry::IsFree(int slot) const {
    // An invalid slot is reported as not free, so a caller will not try to use it.
    if (slot < 0 || slot >= kSlots) return false;
    pf::CsGuard guard(lock_);
    return windows_[slot] == nullptr;
}

// Builds a copy under the lock, so the caller can go through the handles without holding it.
std::vector<pf::HWND> CWindowRegistry::CollectHandles() const {
    std::vector<pf::HWND> out;
    pf::CsGuard guard(lock_);
    for (CFormViewUpdateWnd* w : windows_)
        if (w != nullptr) out.push_back(w->GetSafeHwnd());
    return out;
}

CFormViewUpdateWnd* CWindowRegistry::WindowAtLocked(int slot) const {
    if (slot < 0 || slot >= kSlots) return nullptr;
    // This guard ends with the return: it covers the lookup, not the caller's later use of the
    // pointer.
    pf::CsGuard guard(lock_);
    return windows_[slot];
}

// Forgets the windows without closing them and keeps limit_. If a forgotten window later calls
// Unregister, its slot no longer matches and the count stays untouched.
void CWindowRegistry::Reset() {
    pf::CsGuard guard(lock_);
    windows_.fill(nullptr);
    for (auto& n : names_) n[0] = '\0';
    openCount_ = 0;
}

// ---------------------------------------------------------------------------------------------

namespace {

CWindowRegistry* MakeRegistries() {
    // Never destroyed: windows and walkers may outlive static destruction order.
    alignas(CWindowRegistry) static unsigned char storage[sizeof(CWindowRegistry) * kWindowKindCount];
    auto* regs = reinterpret_cast<CWindowRegistry*>(storage);
    // Each registry is constructed in place in the raw storage, with its array index as its kind;
    // GetWindowRegistry relies on that match.
    for (int i = 0; i < kWindowKindCount; ++i) new (&regs[i]) CWindowRegistry(static_cast<WindowKind>(i));
    return regs;
}

CWindowRegistry* Registries() {
    // The static initialiser runs once, even if several threads make the first call together.
    static CWindowRegistry* regs = MakeRegistries();
    return regs;
}

}  // namespace

CWindowRegistry& GetWindowRegistry(WindowKind kind) {
    return Registries()[std::clamp(static_cast<int>(kind), 0, kWindowKindCount - 1)];
}

void ReadWindowLimits(std::string_view generalIniPath) {
    constexpr std::string_view kSection = "PageNum";
    // Carries Chart's limit to the two kinds derived from it. This works because Chart comes
    // before them in kKinds.
    int chartLimit = 100;
    for (const WindowKindInfo& k : kKinds) {
        int value = k.limitDefault;
        if (k.limitKey != nullptr) value = pf::GetPrivateProfileInt(kSection, k.limitKey, k.limitDefault, generalIniPath);
        switch (k.kind) {
            case WindowKind::AlertSetupView:    // the key is read, its value ignored
            case WindowKind::InfoBarView:
            case WindowKind::ConnectionStatus:
                value = 1;
                break;
            case WindowKind::ChartCompareView:
                // With Chart at 30 this gives 60 here and 30 for ChartTickView. With Chart at 80
                // it gives 160, which the clamp below cuts to 100.
                value = chartLimit * 2;
                break;
            case WindowKind::ChartTickView:
                value = chartLimit;
                break;
            default:
                break;
        }
        // A negative entry in the ini file becomes 0, so no window of that kind can open.
        value = std::clamp(value, 0, k.limitMax);
        // Stored after the clamp, so the derived kinds follow the limit Chart really gets and not
        // the raw ini value.
        if (k.kind == WindowKind::Chart) chartLimit = value;
        GetWindowRegistry(k.kind).SetLimit(value);
    }
}

void ResetWindowRegistries(std::string_view generalIniPath) {
    ReadWindowLimits(generalIniPath);
    // Reset leaves limit_ alone, so the limits just read stay in force.
    for (int i = 0; i < kWindowKindCount; ++i) GetWindowRegistry(static_cast<WindowKind>(i)).Reset();
    g_ServerLock.store(0);
}

std::string GetWindowDocumentFolder() {
    std::error_code ec;
    // The error_code form does not throw if the working directory cannot be read; an empty base is
    // then passed on. The directory is asked for on each call, so the result follows a change of
    // it.
    const std::string cwd = std::filesystem::current_path(ec).string();
    return pf::ResolvePathNoCase(ec ? std::string() : cwd, "data");
}

std::string GetWindowDocumentPath(std::string_view name) {
    const std::string folder = GetWindowDocumentFolder();
    // An existing file is returned in its spelling on disk: asking for "chart1.cha" finds
    // "Chart1.cha". Otherwise the name is joined as given, which suits a file still to be written.
    if (auto real = pf::FindFileNoCase(folder, name)) return pf::JoinPath(folder, *real);
    return pf::JoinPath(folder, name);
}
