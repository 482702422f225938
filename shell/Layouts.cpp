// Layouts: saving the open windows into a layout folder and opening them again.
#include "shell/Layouts.h"

#include <algorithm>
#include <filesystem>

#include "platform/archive/Archive.h"
#include "platform/base/File.h"
#include "platform/base/Ini.h"
#include "platform/base/Path.h"
#include "platform/ui/Resource.h"
#include "platform/ui/dlg/MessageBox.h"
#include "platform/ui/doc/ControlBar.h"
#include "platform/ui/doc/Document.h"
#include "platform/ui/doc/View.h"
#include "res/ResourceIds.h"
#include "shell/ClientApp.h"
#include "shell/LayoutDlgs.h"
#include "shell/LinkRegistry.h"
#include "shell/WindowCommands.h"
#include "shell/controls/FormViewUpdateWnd.h"
#include "shell/controls/WindowKinds.h"

namespace {

// Saves the frame's open windows as a layout and opens them again. SaveLayout walks the window
// registries, stores the documents in the layout's folder and records kind name, path and
// placement as numbered sections of layout.ini. RestoreLayout reads these sections from the
// highest number down and opens their windows. It works on the current layout name kept in the
// main settings file, so a caller that switches layouts sets that name first. Shared counters
// carry the number of windows written, the entry being opened and whether the restore has
// finished.
struct KindName {
    WindowKind kind;
    const char* name;
};

// The names a layout records, by kind (the same names are accepted back).
constexpr KindName kLayoutNames[] = {
    {WindowKind::MarketView, "MarketView"},
    {WindowKind::Stocks, "Stocks"},
    {WindowKind::Options, "Options"},
    {WindowKind::OptionOrderBox, "OptionOrderBox"},
    {WindowKind::Forex, "Forex"},
    {WindowKind::Futures, "Futures"},
    {WindowKind::FuturesDome, "Dome"},
    {WindowKind::MutualFunds, "MutualFunds"},
    {WindowKind::LSE, "LSE"},
    {WindowKind::Xetra, "Xetra"},
    {WindowKind::HKE, "HKE"},
    {WindowKind::TSE, "TSE"},
    {WindowKind::ISLD, "ISLD"},
    {WindowKind::TopList, "TopList"},
    {WindowKind::Ticker, "Ticker"},
    {WindowKind::Axe, "Axe"},
    {WindowKind::TradeManager, "TradeManager"},
    {WindowKind::AccountManager, "AccountManager"},
    {WindowKind::TimeOfSale, "TimeOfSale"},
    {WindowKind::Chart, "Chart"},
    {WindowKind::ChartTickView, "TickChart"},
    {WindowKind::ChartCompareView, "CompareChart"},
    {WindowKind::News, "News"},
    {WindowKind::Alerts, "Alerts"},
    {WindowKind::ARCA, "ARCA"},
    {WindowKind::Position, "Position"},
    {WindowKind::INCA, "INCA"},
    {WindowKind::InfoBarView, "InfoBar"},
    {WindowKind::ADAP, "ADAP"},
    {WindowKind::NYSE, "NYSE"},
    {WindowKind::Bullet, "Bullet"},
    {WindowKind::Baskets, "Baskets"},
    {WindowKind::Euronext, "Euronext"},
    {WindowKind::ExchangeRateTable, "ExchangeRate"},
    {WindowKind::ExchangeRateConverter, "ExchangeRateConverter"},
    {WindowKind::TradeIdeasAlerts, "ActiveXAlerts"},
};

// The registries a save walks, slot by slot, in this order. The last two hold windows that
// the walk would otherwise never write although their kinds have layout names.
constexpr WindowKind kSaveOrder[] = {
    WindowKind::TradeManager,     WindowKind::Stocks,          WindowKind::AccountManager,
    WindowKind::TimeOfSale,       WindowKind::Options,         WindowKind::TopList,
    WindowKind::Position,         WindowKind::INCA,            WindowKind::Futures,
    WindowKind::Alerts,           WindowKind::InfoBarView,     WindowKind::ChartCompareView,
    WindowKind::ChartTickView,    WindowKind::Chart,           WindowKind::Baskets,
    WindowKind::AlertSetupView,   WindowKind::OptionOrderBox,  WindowKind::MarketView,
    WindowKind::Forex,            WindowKind::LSE,             WindowKind::Xetra,
    WindowKind::HKE,              WindowKind::TSE,             WindowKind::ISLD,
    WindowKind::Axe,              WindowKind::ARCA,            WindowKind::Ticker,
    WindowKind::NYSE,             WindowKind::ADAP,            WindowKind::Bullet,
    WindowKind::FuturesDome,      WindowKind::VWAPCalculation, WindowKind::Euronext,
    WindowKind::ExchangeRateTable, WindowKind::ExchangeRateConverter, WindowKind::TradeIdeasAlerts,
    WindowKind::MutualFunds,      WindowKind::News,
};

// Longest FileName or FilePath text that RestoreLayout takes from an entry; the rest is cut off.
constexpr size_t kMaxEntryText = 516;
// Guarantees that a full save can be read back. There is at most one entry per slot of each
// registry, plus one for the main frame, and the stored count is one higher than the number of
// entries: hence the 2.
static_assert(kMaxLayoutWindows >= static_cast<int>(std::size(kSaveOrder)) * CWindowRegistry::kSlots + 2);

// Changes only A to Z, whatever the locale; other bytes, such as those of multi-byte characters,
// must match exactly.
char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// The last component of a path written with either separator.
std::string LastComponent(std::string_view path) {
    // "D:\old\a.x" and "old/a.x" both give "a.x"; a path that ends in a separator gives an empty
    // name.
    const size_t cut = path.find_last_of("\\/");
    return std::string(cut == std::string_view::npos ? path : path.substr(cut + 1));
}

std::string TrimRight(std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
    return s;
}

// An existing file is found whatever the case of its name, so a folder that holds "LAYOUT.INI"
// does not get a second file beside it on a case-sensitive file system.
std::string LayoutIniIn(const std::string& folder) {
    return pf::JoinPath(folder, pf::FindFileNoCase(folder, "layout.ini").value_or("layout.ini"));
}


// Null when the frame has no such bar or the bar is of another type, so callers must test the
// result.
pf::StatusBar* FindStatusBar(pf::FrameWnd* frame) {
    return dynamic_cast<pf::StatusBar*>(frame->GetControlBar(pf::AFX_IDW_STATUS_BAR));
}

// The kind of the document shown in `frame`, by its template's kind name.
std::optional<WindowKind> FrameDocumentKind(pf::FrameWnd* frame) {
    pf::Document* doc = frame->GetActiveDocument();
    if (doc == nullptr || doc->GetDocTemplate() == nullptr) return std::nullopt;
    return FindWindowKind(doc->GetDocTemplate()->GetKindName());
}

// A document's file name in the layout folder: its own, else its slot's name, else a new one.
std::string DocumentCopyName(pf::Document* doc, WindowKind kind, int slot) {
    std::string name = LastComponent(doc->GetPathName());
    if (!pf::IsConfinedName(name)) name = GetWindowRegistry(kind).GetName(slot);
    if (!pf::IsConfinedName(name)) {
        const WindowKindInfo& info = GetWindowKindInfo(kind);
        // Slots count from 0 but names from 1: slot 2 gives the kind name, then "3", then the
        // kind's extension.
        name = std::string(info.kindName) + std::to_string(slot + 1) + info.extension;
    }
    return name;
}

// Stores the document's bytes; a copy that cannot be made is skipped (the entry still names it).
void WriteDocumentCopy(pf::Document* doc, const std::string& path) {
    // The document is serialized into memory first, so one that throws half way leaves an earlier
    // copy on disk untouched.
    pf::Archive ar = pf::Archive::ForStoring();
    try {
        doc->Serialize(ar);
    } catch (const std::exception&) {
        return;
    }
    (void)pf::WriteFileAtomic(path, ar.Bytes());
}

// Appends one window to the document in memory as the next "WindowsN" section and raises the
// stored count with it. Nothing reaches the disk here. The shared counter must be set to 0 before
// the first entry of a save.
void WriteEntry(pf::IniDocument& ini, pf::Wnd* frame, const std::string& fileName, const std::string& filePath) {
    pf::WINDOWPLACEMENT wp;
    frame->GetWindowPlacement(&wp);
    int iconized = 0;
    int maximized = 0;
    if (frame->IsIconic()) {
        iconized = 1;
        // Only the restore-to-maximized flag says so (the other flag is about the icon's spot).
        maximized = (wp.flags & pf::WPF_RESTORETOMAXIMIZED) != 0 ? 1 : 0;
    } else if (frame->IsZoomed()) {
        maximized = 1;
    }
    // The stored count is always one above the last section number: the first call gets n = 1,
    // writes section "Windows1" and sets Windows=2. ReadLayoutWindows and RestoreLayout rely on
    // this offset.
    const int n = g_LayoutWindowCount.fetch_add(1) + 1;
    ini.Set("OBRI", "Windows", std::to_string(n + 1));
    const std::string section = "Windows" + std::to_string(n);
    ini.Set(section, "FileName", fileName);
    ini.Set(section, "FilePath", filePath);
    // This is the window's restored rectangle even while it is minimized or maximized; the two
    // flags below carry that state separately.
    ini.Set(section, "Rectangle", FormatLayoutRectangle(wp.rcNormalPosition));
    ini.Set(section, "Iconized", iconized ? "1" : "0");
    ini.Set(section, "Maximized", maximized ? "1" : "0");
}

}  // namespace

// ---- names --------------------------------------------------------------------------------------

std::string CheckLayoutName(std::string_view name) {
    // The answer is the reason for refusing the name, so an empty answer means it can be used.
    // Callers test for emptiness and may show the text as it is.
    if (name.empty()) return "The layout name is empty.";
    if (name.size() > kMaxLayoutNameLength) return "The layout name is longer than 63 characters.";
    if (name.find_first_of(kLayoutNameBadChars) != std::string_view::npos)
        return "The layout name holds a character that a file name cannot hold.";
    return pf::CheckConfinedName(name);
}

// Gives no path for a name that CheckLayoutName refuses. An existing folder keeps its own
// spelling, so "day" leads to a folder called "Day"; the folder is not created here.
std::optional<std::string> LayoutFolderPath(std::string_view name) {
    if (!CheckLayoutName(name).empty()) return std::nullopt;
    const std::string data = DataFolder();
    return pf::JoinPath(data, pf::FindFileNoCase(data, name).value_or(std::string(name)));
}

// Equal lengths and equal bytes apart from ASCII case: "Day" and "DAY" are the same layout.
// Saving, deleting and switching all compare names this way.
bool SameLayoutName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
    return true;
}

// Empty for a kind that is not in kLayoutNames, such as AlertSetupView or VWAPCalculation;
// SaveLayout writes no entry for a document of such a kind.
std::string LayoutKindName(WindowKind kind) {
    for (const KindName& k : kLayoutNames)
        if (k.kind == kind) return k.name;
    return {};
}

std::optional<WindowKind> LayoutEntryKind(std::string_view fileName) {
    // Accepts a file name as well as a bare kind name: "Stocks2.x" is cut at its first dot to
    // "Stocks2", then loses the 2 and matches "Stocks". The comparison is case-sensitive.
    std::string name(fileName.substr(0, fileName.find('.')));
    for (char digit = '1'; digit <= '9'; ++digit)
        while (!name.empty() && name.back() == digit) name.pop_back();
    for (const KindName& k : kLayoutNames)
        if (name == k.name) return k.kind;
    return std::nullopt;
}

// Only the last component of the recorded path counts, so a layout folder that was moved or copied
// still finds its documents: "C:\old\Chart1.x" becomes "Chart1.x" inside `folder`. An empty result
// means the entry has no usable document.
std::string LayoutDocumentPath(std::string_view filePath, const std::string& folder) {
    if (filePath.empty()) return {};
    const std::string name = LastComponent(TrimRight(std::string(filePath)));
    if (!pf::IsConfinedName(name)) return {};
    return pf::JoinPath(folder, pf::FindFileNoCase(folder, name).value_or(name));
}

// Names the registry whose limit applies to a kind: a Dome window is tested against the Futures
// limit, tick and compare charts against that of Chart. Other kinds have their own.
WindowKind LayoutLimitKind(WindowKind kind) {
    switch (kind) {
        case WindowKind::FuturesDome: return WindowKind::Futures;
        case WindowKind::ChartTickView:
        case WindowKind::ChartCompareView: return WindowKind::Chart;
        default: return kind;
    }
}

// Accepts 0 to kMaxLayoutWindows. Anything else is reported to the user and read as 0, so a
// damaged number cannot drive the restore loop.
int ReadLayoutWindows(const std::string& iniPath) {
    const int windows = ReadSettingInt(iniPath, "OBRI", "Windows", 0);
    if (windows >= 0 && windows <= kMaxLayoutWindows) return windows;
    ReportRefusedFile(iniPath + " is damaged: [OBRI] Windows=" + std::to_string(windows) +
                          " is not a window count; no window of the layout is opened.",
                      RefusedFileNotice(IDS_REFUSED_LAYOUT, iniPath));
    return 0;
}

std::vector<std::string> ReadLayoutNames() {
    std::vector<std::string> names;
    const int count = ReadSettingInt(g_MainIniPath, "LayOut", "LayOutNum", 0);
    // Keys are numbered from 1. The cap bounds the loop when the stored count is damaged, and a
    // negative count reads nothing.
    for (int i = 1; i <= std::min(count, 10000); ++i) {
        std::string name = pf::GetPrivateProfileString("LayOut", "LayOut" + std::to_string(i), "", g_MainIniPath);
        // Gaps in the numbering are skipped, so the result can be shorter than the stored count;
        // longer names are cut to the accepted length.
        if (!name.empty()) names.push_back(name.substr(0, kMaxLayoutNameLength));
    }
    return names;
}

void WriteLayoutNames(const std::vector<std::string>& names) {
    // Read before the next line overwrites it, because the clean-up at the end needs the old
    // length. Going from 5 names to 3 writes LayOut1 to LayOut3 and removes LayOut4 and LayOut5.
    const int old = ReadSettingInt(g_MainIniPath, "LayOut", "LayOutNum", 0);
    pf::WritePrivateProfileString("LayOut", "LayOutNum", std::to_string(names.size()), g_MainIniPath);
    for (size_t i = 0; i < names.size(); ++i)
        pf::WritePrivateProfileString("LayOut", "LayOut" + std::to_string(i + 1), names[i], g_MainIniPath);
    // A shorter list leaves no stale name behind it.
    for (int i = static_cast<int>(names.size()) + 1; i <= std::min(old, 10000); ++i)
        pf::WritePrivateProfileString("LayOut", "LayOut" + std::to_string(i), std::nullopt, g_MainIniPath);
}

void DeleteLayoutName(const std::string& name) {
    std::vector<std::string> names = ReadLayoutNames();
    // Drops each entry that matches apart from ASCII case, so duplicates go too.
    names.erase(std::remove_if(names.begin(), names.end(), [&](const std::string& n) { return SameLayoutName(n, name); }),
                names.end());
    // Plain byte order: capitals sort before small letters.
    std::sort(names.begin(), names.end());
    WriteLayoutNames(names);
    if (SameLayoutName(CurrentLayoutName(), name)) SetCurrentLayoutName("");
}

// An empty name means that no layout is current; OnSaveLayout then asks for one.
void SetCurrentLayoutName(const std::string& name) {
    pf::WritePrivateProfileString("LayOut", "CurLayOut", name, g_MainIniPath);
}

// One row per kind of window the default layout can open: section, key, value used when the key is
// missing, and kind. Keys are not always kind names ("TopTen" stands for TopList, "Hammer" for
// Axe), so changing one loses the user's stored choice. Row order is opening order.
const std::vector<DefaultLayoutRow>& DefaultLayoutRows() {
    static const std::vector<DefaultLayoutRow> rows = {
        {"DefaultLayout", "MarketView", 1, WindowKind::MarketView},
        {"DefaultLayout", "Stocks", 1, WindowKind::Stocks},
        {"DefaultLayout", "Options", 1, WindowKind::Options},
        {"DefaultLayout", "Forex", 0, WindowKind::Forex},
        {"DefaultLayout", "Futures", 0, WindowKind::Futures},
        {"DefaultLayOut", "DOME", 0, WindowKind::FuturesDome},
        {"DefaultLayout", "MutualFunds", 0, WindowKind::MutualFunds},
        {"DefaultLayout", "LSE", 0, WindowKind::LSE},
        {"DefaultLayout", "Xetra", 0, WindowKind::Xetra},
        {"DefaultLayout", "HKE", 0, WindowKind::HKE},
        {"DefaultLayout", "TSE", 0, WindowKind::TSE},
        {"DefaultLayout", "ISLD", 0, WindowKind::ISLD},
        {"DefaultLayout", "TopTen", 1, WindowKind::TopList},
        {"DefaultLayout", "Ticker", 1, WindowKind::Ticker},
        {"DefaultLayout", "Hammer", 1, WindowKind::Axe},
        {"DefaultLayout", "Trademanager", 1, WindowKind::TradeManager},
        {"DefaultLayout", "AccountManager", 0, WindowKind::AccountManager},
        {"DefaultLayout", "TimeAndSale", 1, WindowKind::TimeOfSale},
        {"DefaultLayout", "Chart", 1, WindowKind::Chart},
        {"DefaultLayout", "News", 0, WindowKind::News},
        {"DefaultLayout", "Alerts", 0, WindowKind::Alerts},
        {"DefaultLayout", "ARCA", 0, WindowKind::ARCA},
        {"DefaultLayout", "Position", 0, WindowKind::Position},
        {"DefaultLayOut", "REDI", 0, WindowKind::INCA},
        {"DefaultLayOut", "NYSE", 0, WindowKind::NYSE},
        {"DefaultLayOut", "ADAP", 0, WindowKind::ADAP},
    };
    return rows;
}

// ---- the main frame's layout members ------------------------------------------------------------

PF_BEGIN_MESSAGE_MAP(CPersistMDIFrame, pf::MDIFrameWnd)
    ON_COMMAND(ID_MF_OPEN_LAYOUT, OnOpenLayout)
    ON_COMMAND(ID_MF_SAVE_LAYOUT, OnSaveLayout)
    ON_COMMAND(ID_MF_SAVE_LAYOUT_AS, OnSaveLayoutAs)
    ON_COMMAND(ID_MF_OPEN_DEFAULT_LAYOUT, OnOpenDefaultLayout)
    ON_MESSAGE(WM_TILE_LAYOUT_WINDOWS, OnTileRequest)
PF_END_MESSAGE_MAP()

bool CPersistMDIFrame::SaveLayout(const std::string& name) {
    const auto folder = LayoutFolderPath(name);
    if (!folder) {
        pf::MessageBox(this, CheckLayoutName(name), "Error", pf::MB_OK | pf::MB_ICONINFORMATION);
        return false;
    }
    std::error_code ec;
    // With `ec` the call does not throw on a file-system error; a folder that already exists is no
    // error.
    std::filesystem::create_directories(*folder, ec);
    const std::string iniPath = LayoutIniIn(*folder);

    // The whole file is built in memory and replaces the old one at once: a failed save
    // leaves the previous layout intact. Sections of earlier saves past the new count stay.
    bool notFound = false;
    std::string error;
    const auto old = pf::ReadFileText(iniPath, &error, &notFound);
    pf::IniDocument ini = old ? pf::IniDocument::Parse(*old) : pf::IniDocument();
    // WriteEntry numbers its sections from this counter, so it must be zero before the first
    // entry. The count below then stands for a layout without entries until WriteEntry raises it.
    g_LayoutWindowCount.store(0);
    ini.Set("OBRI", "Windows", "0");

    // Collect the windows first: the registry lock is not held while documents are stored.
    struct Found {
        WindowKind kind;
        int slot;
        // A handle rather than a pointer: the window is looked up again after the lock is
        // released, and one that can no longer be found is skipped.
        pf::HWND view;
    };
    std::vector<Found> found;
    // Slots form the outer loop, so the first window of each kind is written before any second
    // one. RestoreLayout goes backwards and therefore opens the slot 0 windows last.
    for (int slot = 0; slot < CWindowRegistry::kSlots; ++slot) {
        for (WindowKind kind : kSaveOrder) {
            CWindowRegistry& reg = GetWindowRegistry(kind);
            pf::CsGuard guard(reg.Lock());
            if (CFormViewUpdateWnd* w = reg.WindowAtLocked(slot)) found.push_back({kind, slot, w->GetSafeHwnd()});
        }
    }
    // Fields typed in a form that do not convert keep their last good value; the layout is
    // saved all the same, and the user is told which ones were not taken.
    std::vector<std::string> notTaken;
    for (const Found& f : found) {
        auto* view = dynamic_cast<pf::View*>(pf::Wnd::FromHandle(f.view));
        if (view == nullptr) continue;
        pf::FrameWnd* frame = view->GetParentFrame();
        if (frame == nullptr || !frame->IsWindow()) continue;
        // The recorded kind comes from the document now in the frame, not from the registry where
        // the window was found; that registry only supplies the slot.
        const auto kind = FrameDocumentKind(frame);
        if (!kind) continue;
        const std::string kindName = LayoutKindName(*kind);
        if (kindName.empty()) continue;
        if (auto* window = dynamic_cast<CFormViewUpdateWnd*>(view)) {
            std::vector<std::string> fields;
            // Must come before the document is stored, so that typed values are taken first.
            window->TakeTypedFields(fields);
            for (const std::string& field : fields) notTaken.push_back(frame->GetWindowText() + " : " + field);
        }
        pf::Document* doc = frame->GetActiveDocument();
        const std::string path = pf::JoinPath(*folder, DocumentCopyName(doc, *kind, f.slot));
        WriteDocumentCopy(doc, path);
        WriteEntry(ini, frame, kindName, path);
    }
    // The main frame's own entry goes last and so gets the highest number. Its empty FileName
    // names no kind of window; RestoreLayout ends its walk below it.
    WriteEntry(ini, this, "", " ");

    SaveBarState(name);
    // RestoreLayout loads the bar state only when it finds this mark.
    ini.Set("ToolBar", "Init", "1");

    if (const pf::IoResult r = pf::WriteFileAtomic(iniPath, ini.Serialize()); !r) {
        pf::MessageBox(this, r.error, "Error", pf::MB_OK | pf::MB_ICONINFORMATION);
        return false;
    }
    // Told only after the file has been written; the save still counts as done and answers true.
    if (!notTaken.empty()) {
        std::string text = pf::LoadString(IDS_LAYOUT_FIELDS_NOT_TAKEN);
        for (const std::string& line : notTaken) text += "\n" + line;
        pf::AfxMessageBox(text, pf::MB_OK | pf::MB_ICONEXCLAMATION);
    }
    return true;
}

int CPersistMDIFrame::RestoreLayout() {
    // Stays 0 while the entries are opened and becomes 1 at the end. OpenDefaultLayout holds it at
    // 1 for its own windows, so the two cases can be told apart.
    g_LayoutRestored.store(0);
    const std::string layout = CurrentLayoutName();
    const std::string iniPath = CurrentLayoutIniPath();
    // A request in the general settings to rewrite the recorded paths. It is reset to 0 after the
    // loop, so it works for one restore.
    const bool rewritePaths = ReadSettingInt(g_GeneralIniPath, "LayOut", "Init", 0) == 1;

    // Both bars are shown first, so a layout without saved bar state starts with them visible;
    // LoadBarState runs afterwards and can still change that.
    if (pf::ControlBar* bar = GetControlBar(pf::AFX_IDW_TOOLBAR)) ShowControlBar(bar, true);
    if (pf::ControlBar* bar = GetControlBar(pf::AFX_IDW_STATUS_BAR)) ShowControlBar(bar, true);
    if (!layout.empty() && ReadSettingInt(iniPath, "ToolBar", "Init", 0) == 1) LoadBarState(layout);

    // Documents are read only from the layout's own folder (the data folder without one),
    // whatever folder an entry names.
    std::string docFolder = DataFolder();
    if (iniPath != g_MainIniPath) docFolder = iniPath.substr(0, iniPath.find_last_of('/'));

    const int windows = ReadLayoutWindows(iniPath);
    // Undoes the offset of WriteEntry. Three windows plus the frame are sections 1 to 4 with
    // Windows=5, so the count is 4 and the loop opens 3, 2 and 1, leaving out the frame's entry. A
    // stored 0 or 1 opens nothing.
    const int count = windows > 1 ? windows - 1 : windows;
    g_LayoutEntryCount.store(count);
    int opened = 0;
    std::vector<std::string> unknown;   // entries naming no window kind
    for (int index = count - 1; index >= 1; --index) {
        // Set before the open calls, so it names the entry whose window is being created.
        g_LayoutEntryIndex.store(index);
        const std::string section = "Windows" + std::to_string(index);
        const std::string fileName = pf::GetPrivateProfileString(section, "FileName", "", iniPath).substr(0, kMaxEntryText);
        const std::string filePath = pf::GetPrivateProfileString(section, "FilePath", "", iniPath).substr(0, kMaxEntryText);
        const std::string docPath = LayoutDocumentPath(filePath, docFolder);
        // Runs before the skips below, so a path is also rewritten for an entry whose window is
        // not opened.
        if (rewritePaths && !docPath.empty()) pf::WritePrivateProfileString(section, "FilePath", docPath, iniPath);
        // An entry without a kind name is passed over quietly; only a name that matches no kind is
        // reported as damage.
        if (fileName.empty()) continue;
        const auto kind = LayoutEntryKind(fileName);
        if (!kind) unknown.push_back("[" + section + "] FileName=" + fileName.substr(0, 40));
        // A kind that has reached its limit is skipped without a message.
        if (!kind || !GetWindowRegistry(LayoutLimitKind(*kind)).CanOpen()) continue;
        const std::string templateName = GetWindowKindInfo(*kind).kindName;
        // News windows and entries without a usable document path open with no file; the others
        // load the copy from the layout's folder.
        if (*kind == WindowKind::News || docPath.empty()) opened += OpenWindowOfKind(templateName);
        else opened += OpenWindowFile(templateName, docPath);
    }
    // One message covers all the unknown entries. The walk goes downwards, so back() is the one
    // with the lowest number; with three of them the text quotes that one and adds "and 2 more
    // entries name".
    if (!unknown.empty())
        ReportRefusedFile(iniPath + " is damaged: " + unknown.back() +
                              (unknown.size() > 1 ? " and " + std::to_string(unknown.size() - 1) + " more entries name"
                                                  : " names") +
                              " no kind of window; skipped.",
                          RefusedFileNotice(IDS_REFUSED_LAYOUT, iniPath));
    pf::WritePrivateProfileString("LayOut", "Init", "0", g_GeneralIniPath);
    ShowCurrentLayoutName();
    g_LayoutRestored.store(1);
    return opened;
}

int CPersistMDIFrame::OpenDefaultLayout() {
    // These windows open where the framework puts them, not at a layout's places.
    const int restored = g_LayoutRestored.exchange(1);
    // Handles of the windows open now; comparing with them afterwards singles out the new ones.
    std::vector<pf::HWND> before;
    for (pf::MDIChildWnd* c : GetClient().GetChildFrames()) before.push_back(c->GetSafeHwnd());
    int opened = 0;
    for (const DefaultLayoutRow& row : DefaultLayoutRows()) {
        // The row's default applies when the key is missing: MarketView opens unless set to 0,
        // while Forex opens only when set to something else.
        if (ReadSettingInt(g_GeneralIniPath, row.section, row.key, row.defaultValue) == 0) continue;
        if (!GetWindowRegistry(LayoutLimitKind(row.kind)).CanOpen()) continue;
        opened += OpenWindowOfKind(GetWindowKindInfo(row.kind).kindName);
    }
    // Puts back the value found at the start, so a call made during a restore does not mark that
    // restore as finished.
    g_LayoutRestored.store(restored);
    // Only the windows it opened are placed: the ones already open keep their places and sizes.
    std::vector<pf::HWND> fresh;
    for (pf::MDIChildWnd* c : GetClient().GetChildFrames())
        if (std::find(before.begin(), before.end(), c->GetSafeHwnd()) == before.end()) fresh.push_back(c->GetSafeHwnd());
    // Sent rather than posted because lParam is the address of a local vector: SendMessage returns
    // only after OnTileRequest has used it.
    SendMessage(WM_TILE_LAYOUT_WINDOWS, 1, reinterpret_cast<pf::LPARAM>(&fresh));
    return opened;
}

void CPersistMDIFrame::ShowCurrentLayoutName() {
    if (pf::StatusBar* bar = FindStatusBar(this)) bar->SetPaneText(1, "Current Layout: " + CurrentLayoutName());
}

void CPersistMDIFrame::OnOpenLayout() {
    COpenLayoutDlg dlg(this);
    if (dlg.DoModal() != pf::IDOK) return;
    const std::string name = dlg.m_strChosen;
    // The name list comes from a settings file and can hold a name that is not usable; then
    // nothing has been closed or changed yet.
    if (!CheckLayoutName(name).empty()) return;
    const std::string current = CurrentLayoutName();
    if (SameLayoutName(name, current)) return;
    if (!current.empty()) {
        if (pf::AfxMessageBox(IDS_SAVE_LAYOUT, pf::MB_YESNO | pf::MB_ICONQUESTION) == pf::IDYES) {
            SaveLayout(current);
            SaveLinkRegistryFile("LinkManager.txt");
        } else if (const auto from = LinkFilePath("LinkManagerOld.txt")) {
            // The user chose not to save, so the older link file is copied back over the working
            // one, which drops link changes made since both were last written. If it cannot be
            // read, the working file stays as it is.
            if (const auto bytes = pf::ReadFileBytes(*from))
                if (const auto to = LinkFilePath("LinkManager.txt")) (void)pf::WriteFileAtomic(*to, *bytes);
        }
    }
    // The new name is already current while the old windows close; if closing is refused, the old
    // name is written back.
    SetCurrentLayoutName(name);
    if (!CloseAllDataWindows()) {
        // The user kept the open windows: they stay in the layout they came from.
        SetCurrentLayoutName(current);
        return;
    }
    if (const auto folder = LayoutFolderPath(name)) {
        std::error_code ec;
        std::filesystem::create_directories(*folder, ec);
    }
    // The old layout's links are cleared and the stored ones loaded before RestoreLayout opens any
    // window.
    g_LinkRegistry.Reset();
    LoadLinkRegistryFile("LinkManager.txt");
    RestoreLayout();
    // Both link files now hold the state just after opening, which is what a later switch without
    // saving goes back to.
    SaveLinkRegistryFile("LinkManagerOld.txt");
    SaveLinkRegistryFile("LinkManager.txt");
}

void CPersistMDIFrame::OnSaveLayout() {
    const std::string current = CurrentLayoutName();
    if (current.empty()) {
        OnSaveLayoutAs();   // the dialog saves the links itself
        return;
    }
    SaveLayout(current);
    SaveLinkRegistryFile("LinkManager.txt");
    SaveLinkRegistryFile("LinkManagerOld.txt");
}

void CPersistMDIFrame::OnSaveLayoutAs() {
    CSaveLayoutDlg dlg(this);
    dlg.DoModal();
    // Needed even when the dialog is cancelled: deleting the current layout in it has already
    // cleared the current name.
    ShowCurrentLayoutName();
}

void CPersistMDIFrame::OnOpenDefaultLayout() { OpenDefaultLayout(); }

pf::LRESULT CPersistMDIFrame::OnTileRequest(pf::WPARAM onlyThese, pf::LPARAM list) {
    // wParam 1: lParam points at the handles of the windows to place (sent, never posted);
    // the other windows stay where they are.
    const auto* only = onlyThese == 1 ? reinterpret_cast<const std::vector<pf::HWND>*>(list) : nullptr;
    MDIArrangeUsable(only);
    return 0;
}
