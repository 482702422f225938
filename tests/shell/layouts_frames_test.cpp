// Layouts: saving the open windows, restoring them with their placements, the layout list and
// its dialogs, the default layout, and the persistent frames.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/archive/Archive.h"
#include "platform/base/File.h"
#include "platform/base/Ini.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/Resource.h"
#include "platform/ui/controls/Edit.h"
#include "platform/ui/controls/ListBox.h"
#include "platform/ui/dlg/Dialog.h"
#include "platform/ui/dlg/ModalHost.h"
#include "platform/ui/doc/ControlBar.h"
#include "platform/ui/doc/Document.h"
#include "res/ResourceIds.h"
#include "res/Resources.h"
#include "shell/ClientApp.h"
#include "shell/LayoutDlgs.h"
#include "shell/Layouts.h"
#include "shell/controls/SessionState.h"
#include "platform/ui/doc/MDIArrange.h"
#include "shell/PersistFrames.h"
#include "shell/controls/FormViewUpdateWnd.h"
#include "shell/controls/WindowKinds.h"

namespace {

namespace fs = std::filesystem;

// The documents' text, in the order the windows got it (restore order).
std::vector<std::string> g_opened;

// The document's whole state is one string, so a test can recognise a window after a restore by
// the text its document holds, whatever order or frame it comes back in.
class LayoutDoc : public pf::Document {
public:
    std::string text;
    // The archive holds this one string and nothing else. WriteDoc and the read-back in the save
    // test use the same archive form without going through this class, so a field added here has
    // to be added there too.
    void Serialize(pf::Archive& ar) override {
        if (ar.IsStoring()) ar << text;
        else ar >> text;
    }
};

// Takes a place in the registry of its kind when its window is created, so that the open windows
// are counted against the kind's limit, and reports the document's text once the view is first
// updated.
class LayoutView : public CFormViewUpdateWnd {
public:
    explicit LayoutView(WindowKind kind) : kind_(kind) {}
    int OnCreate(pf::CREATESTRUCT* cs) override {
        // The base class goes first, and its -1 is passed on, so a window that failed to be
        // created is never entered in the registry.
        if (CFormViewUpdateWnd::OnCreate(cs) == -1) return -1;
        RegisterInKindOrClose(kind_);
        return 0;
    }
    void OnInitialUpdate() override {
        CFormViewUpdateWnd::OnInitialUpdate();
        if (GetRegistry() != nullptr) GetRegistry()->AssignDocumentName(GetRegistrySlot());
        // A restored document has its text by now, whereas Open sets the text only after
        // OpenDocumentFile has returned. Tests that open windows and then compare g_opened
        // therefore clear it before the restore.
        if (auto* d = dynamic_cast<LayoutDoc*>(GetDocument())) g_opened.push_back(d->text);
    }

private:
    WindowKind kind_;
};

// The kinds the tests supply: two that are saved under their template names, one saved under
// another name ("Dome", counted against the futures box), one never saved.
constexpr WindowKind kKinds[] = {WindowKind::Stocks, WindowKind::Chart, WindowKind::FuturesDome,
                                 WindowKind::Futures, WindowKind::VWAPCalculation, WindowKind::News};

struct Frame : CPersistMDIFrame {
    pf::StatusBar status;
};

// Each test gets its own settings folder, application object, window templates and main frame.
// Modal boxes and dialogs are answered by the test through boxes_, boxAnswer_ and dialog_, so
// nothing waits for a user.
class LayoutsTest : public ::testing::Test {
protected:
    void SetUp() override {
        res::RegisterAll();
        pf::BindModalUiThread();
        // mkdtemp writes the generated name over the X characters, so this has to be a writable
        // array and not a pointer to a literal.
        char tmpl[] = "/tmp/kv_layouts_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        ReadStartSettings(dir_);
        TakeStartupNotes();
        fs::create_directories(dir_ + "/data");
        // This list and the restore flag below are globals that outlive a fixture, so they are put
        // back to a known state before the test body runs. 1 is also the value RestoreLayout
        // leaves when it is done.
        g_opened.clear();
        g_LayoutRestored.store(1);
        // Boxes raised while a dialog's steps run come back through this same function, nested
        // inside the dialog_ call. The answer is read from boxAnswer_ at that moment, so a test
        // sets it before the command that raises the box. A box given by resource id is recorded
        // as its loaded text, which lets tests compare wording in both cases.
        responder_ = std::make_unique<pf::ScopedModalResponder>([this](pf::ModalRequest& r) -> pf::INT_PTR {
            if (r.kind == pf::ModalKind::MessageBox) {
                boxes_.push_back(r.templateId ? pf::LoadString(r.templateId) : r.text);
                return boxAnswer_;
            }
            if (dialog_ && r.dialog != nullptr) {
                dialog_(*r.dialog);
                return pf::kModalRunLoop;
            }
            return pf::ModalDefaultResult(r);
        });
        app_ = std::make_unique<pf::DocWinApp>("LayoutsTest");
        ClearWindowKindFactories();
        // Two frame factories are given for each kind: the templates use CChildFrame1 when
        // floating_ is set. The view factory captures k by value because it is called long after
        // this loop has ended.
        for (WindowKind k : kKinds)
            SetWindowKindFactories(k, WindowKindFactories{[] { return std::make_unique<LayoutDoc>(); },
                                                          [] { return new CChildFrame; },
                                                          [] { return new CChildFrame1; },
                                                          [k] { return new LayoutView(k); }});
        // Some tests lower a limit with SetLimit and do not put it back, so the registries are
        // reset from the general settings for every test, before any window can register.
        ResetWindowRegistries(g_GeneralIniPath);
        ASSERT_GT(RegisterWindowKindTemplates(floating_), 0);
        frame_ = new Frame;
        // The frame frees itself when its window is destroyed, so frame_ is a plain pointer that
        // nobody deletes.
        frame_->m_bAutoDelete = true;
        // This rectangle is also expected by the save test, where the main frame's own entry reads
        // "0000 0000 1000 0800".
        ASSERT_TRUE(frame_->LoadFrame(IDR_MAINFRAME, pf::WS_OVERLAPPEDWINDOW | pf::WS_VISIBLE, nullptr, nullptr,
                                      pf::RECT{0, 0, 1000, 800}));
        // The layout pane is second, after the separator, which is why PaneText reads index 1.
        const pf::UINT panes[] = {pf::ID_SEPARATOR, IDS_LAYOUT_PANE};
        ASSERT_TRUE(frame_->status.Create(frame_));
        frame_->status.SetIndicators(panes, 2);
        app_->m_pMainWnd = frame_;
        hwnd_ = frame_->GetSafeHwnd();
    }
    // The documents close while the main frame, the application object and the responder still
    // exist, so a box raised on closing is still answered. The frame goes next, and the responder
    // and the application only after it.
    void TearDown() override {
        if (pf::GetDocManager() != nullptr) pf::GetDocManager()->CloseAllDocuments(true);
        // The check goes through the saved handle and not through frame_, because a window that is
        // already gone has taken the auto-deleted frame object with it.
        if (pf::Wnd::FromHandle(hwnd_) != nullptr) frame_->DestroyWindow();
        app_->m_pMainWnd = nullptr;
        responder_.reset();
        app_.reset();
        ClearWindowKindFactories();
        g_LayoutRestored.store(1);
        std::error_code ec;
        // The error_code form keeps a failed removal from throwing out of the teardown.
        fs::remove_all(dir_, ec);
    }

    // Opens a window of `kind` whose document holds `text`; returns its frame.
    pf::FrameWnd* Open(WindowKind kind, const std::string& text) {
        // Returns null when no document could be opened. The text is assigned only afterwards, so
        // it is there for a later SaveLayout, which writes it through Serialize.
        pf::Document* doc = FindWindowKindTemplate(GetWindowKindInfo(kind).kindName)->OpenDocumentFile("");
        if (doc == nullptr) return nullptr;
        static_cast<LayoutDoc*>(doc)->text = text;
        return doc->GetFirstView()->GetParentFrame();
    }
    static void CloseAll() { pf::GetDocManager()->CloseAllDocuments(false); }
    std::string LayoutIni(const std::string& name) const { return dir_ + "/data/" + name + "/layout.ini"; }
    static std::string Get(const std::string& ini, const std::string& section, const std::string& key) {
        return pf::GetPrivateProfileString(section, key, "<none>", ini);
    }
    // Replaces the whole file, so sections written earlier are lost. A test that needs several
    // sections in one ini file passes them in one call, and calls this after any step whose own
    // output it means to override.
    static void Write(const std::string& path, const std::string& text) {
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    // Produces the bytes LayoutDoc::Serialize reads back. The ASSERT returns from this helper
    // only: the test is marked as failed but its body goes on.
    static void WriteDoc(const std::string& path, const std::string& text) {
        pf::Archive ar = pf::Archive::ForStoring();
        ar << text;
        fs::create_directories(fs::path(path).parent_path());
        ASSERT_TRUE(pf::WriteFileAtomic(path, ar.Bytes()));
    }
    static std::vector<pf::FrameWnd*> Frames() { return pf::FrameWnd::GetDocumentFrames(); }
    static std::string DocText(pf::FrameWnd* f) { return static_cast<LayoutDoc*>(f->GetActiveDocument())->text; }
    // The normal position is kept apart from the window's present state, so this gives the
    // restored rectangle even while the frame is minimised or maximised.
    static pf::RECT NormalRect(pf::FrameWnd* f) {
        pf::WINDOWPLACEMENT wp;
        f->GetWindowPlacement(&wp);
        return wp.rcNormalPosition;
    }
    std::string PaneText() const { return frame_->status.GetPaneText(1); }

    // Declared first and therefore destroyed last, after the responder and the application object.
    pf::MessageLoop loop_;
    // Read once, in SetUp, when the templates are registered. Changing it later in a test has no
    // effect on them.
    bool floating_ = false;
    std::string dir_;
    std::unique_ptr<pf::DocWinApp> app_;
    Frame* frame_ = nullptr;
    pf::HWND hwnd_;
    std::unique_ptr<pf::ScopedModalResponder> responder_;
    // Steps to run on each dialog that opens. They stay in force until replaced; while this is
    // empty, a dialog gets the default result.
    std::function<void(pf::Dialog&)> dialog_;
    std::vector<std::string> boxes_;
    pf::INT_PTR boxAnswer_ = pf::IDYES;
};

// Gives null when the dialog has no list box of that id. The callers use the result at once, so
// the id must belong to the dialog that is open.
pf::ListBox* List(pf::Dialog& d, pf::UINT id) { return dynamic_cast<pf::ListBox*>(d.GetDlgItem(id)); }
std::vector<std::string> ListTexts(pf::Dialog& d, pf::UINT id) {
    std::vector<std::string> out;
    for (int i = 0; i < List(d, id)->GetCount(); ++i) out.push_back(List(d, id)->GetText(i));
    return out;
}

// ---- names and fields ------------------------------------------------------------------------

TEST(LayoutNames, EntryKindsDropTrailingDigitsInTheirOrder) {
    // The rows with an extension show that it goes before the digits do: "Dome3.dom" is first
    // "Dome3" and then "Dome", the layout name of the futures dome.
    const struct {
        const char* fileName;
        std::optional<WindowKind> kind;
    } cases[] = {
        {"Stocks", WindowKind::Stocks},
        {"Stocks1.sto", WindowKind::Stocks},
        {"Stocks21.sto", WindowKind::Stocks},     // 1s go first, then 2s
        {"Stocks12.sto", std::nullopt},           // the 2 goes, the 1 before it stays
        {"Stocks10", std::nullopt},               // a 0 is never removed
        {"stocks", std::nullopt},                 // exact case
        {"Dome3.dom", WindowKind::FuturesDome},
        {"TickChart", WindowKind::ChartTickView},
        {"ExchangeRate", WindowKind::ExchangeRateTable},
        {"FuturesDome", std::nullopt},            // template names are not layout names
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(LayoutEntryKind(c.fileName), c.kind) << c.fileName;
    EXPECT_EQ(LayoutKindName(WindowKind::FuturesDome), "Dome");
    // An empty layout name marks a kind that is never saved, which is why the save test expects no
    // entry for its VWAP window.
    EXPECT_EQ(LayoutKindName(WindowKind::VWAPCalculation), "");
    EXPECT_EQ(LayoutLimitKind(WindowKind::FuturesDome), WindowKind::Futures);
    EXPECT_EQ(LayoutLimitKind(WindowKind::ChartCompareView), WindowKind::Chart);
}

TEST(LayoutNames, RefusesSeparatorsDotsAndTheNineCharacters) {
    // CheckLayoutName returns an empty string for a name it accepts and a message for one it
    // refuses. Besides the nine characters, the tab stands for control characters, and "." and
    // ".." are refused although "a.b" and "..x" are fine.
    for (const char* bad : {"", ".", "..", "a/b", "a\\b", "a:b", "a*", "a?", "a\"", "<a", "a>", "a|b", "a\tb"})
        EXPECT_FALSE(CheckLayoutName(bad).empty()) << bad;
    // 63 characters is the longest name accepted, as the last of the good names below shows; 64 is
    // one too many.
    EXPECT_FALSE(CheckLayoutName(std::string(64, 'x')).empty());
    for (const std::string& good : {std::string("Mine"), std::string("朝の配置"), std::string("a.b"), std::string("..x"),
                                   std::string(63, 'x')})
        EXPECT_TRUE(CheckLayoutName(good).empty()) << good;
}

// A minus sign takes one of the four places, so a field can hold -999 to 9999. The order is left,
// top, right, bottom.
TEST(LayoutNames, RectangleFieldsAreFourCharactersWide) {
    pf::RECT r;
    ASSERT_TRUE(ParseLayoutRectangle("0010 0020 0300 0400 ", &r));
    EXPECT_EQ(r, (pf::RECT{10, 20, 300, 400}));
    ASSERT_TRUE(ParseLayoutRectangle("-050 -004 9999 0007", &r));
    EXPECT_EQ(r, (pf::RECT{-50, -4, 9999, 7}));
    EXPECT_FALSE(ParseLayoutRectangle("0010 0020 0300", &r));
    EXPECT_EQ(FormatLayoutRectangle(pf::RECT{1, -2, 300, 4000}), "0001 -002 0300 4000 ");
    // Coordinates beyond four characters push the fields out of place and do not survive.
    ASSERT_TRUE(ParseLayoutRectangle(FormatLayoutRectangle(pf::RECT{-1000, 5, 12000, 40}), &r));
    EXPECT_NE(r, (pf::RECT{-1000, 5, 12000, 40}));
}

// ---- save and restore -----------------------------------------------------------------------

TEST_F(LayoutsTest, SaveWritesEachWindowTheMainFrameLastAndTheDocumentCopies) {
    pf::FrameWnd* s1 = Open(WindowKind::Stocks, "first");
    pf::FrameWnd* c1 = Open(WindowKind::Chart, "chart");
    Open(WindowKind::Stocks, "second");
    Open(WindowKind::VWAPCalculation, "not saved");
    ASSERT_NE(s1, nullptr);
    s1->MoveWindow(pf::RECT{10, 20, 310, 220});
    c1->ShowWindow(pf::SW_SHOWMAXIMIZED);

    ASSERT_TRUE(frame_->SaveLayout("Mine"));
    const std::string ini = LayoutIni("Mine");
    // The stored number is one more than the count of entries, which are numbered from 1. Here
    // three windows are saved, the VWAP one is left out, and the main frame makes four entries, so
    // the file says 5. The hand-written layouts below follow the same rule.
    EXPECT_EQ(Get(ini, "OBRI", "Windows"), "5");
    EXPECT_EQ(g_LayoutWindowCount.load(), 4);
    // Slot by slot, kinds in the walk's order: stock box slot 0, chart slot 0, stock box slot 1.
    EXPECT_EQ(Get(ini, "Windows1", "FileName"), "Stocks");
    EXPECT_EQ(Get(ini, "Windows2", "FileName"), "Chart");
    EXPECT_EQ(Get(ini, "Windows3", "FileName"), "Stocks");
    EXPECT_EQ(Get(ini, "Windows1", "FilePath"), dir_ + "/data/Mine/Stocks1.sto");
    // The number in the file name counts windows within their kind, not entries: the third entry
    // is the second stock box and so gets Stocks2.sto.
    EXPECT_EQ(Get(ini, "Windows3", "FilePath"), dir_ + "/data/Mine/Stocks2.sto");
    EXPECT_EQ(Get(ini, "Windows1", "Rectangle"), "0010 0020 0310 0220");
    EXPECT_EQ(Get(ini, "Windows2", "Maximized"), "1");
    EXPECT_EQ(Get(ini, "Windows2", "Iconized"), "0");
    EXPECT_EQ(Get(ini, "Windows4", "FileName"), "");
    EXPECT_EQ(Get(ini, "Windows4", "Rectangle"), "0000 0000 1000 0800");
    EXPECT_EQ(Get(ini, "Windows5", "FileName"), "<none>");
    EXPECT_EQ(Get(ini, "ToolBar", "Init"), "1");
    // The raw text is searched because a profile read strips blanks around a value, and the single
    // blank could not be told from an empty path.
    EXPECT_NE(pf::ReadFileText(ini)->find("FilePath= "), std::string::npos);   // the main frame's " "

    pf::Archive ar = pf::Archive::ForLoading(*pf::ReadFileBytes(dir_ + "/data/Mine/Stocks2.sto"));
    std::string text;
    ar >> text;
    EXPECT_EQ(text, "second");
}

TEST_F(LayoutsTest, RestoreOpensTheLastEntryFirstWithItsPlacement) {
    Open(WindowKind::Stocks, "one")->MoveWindow(pf::RECT{10, 30, 310, 230});
    pf::FrameWnd* chart = Open(WindowKind::Chart, "two");
    chart->MoveWindow(pf::RECT{50, 60, 450, 360});
    chart->ShowWindow(pf::SW_SHOWMAXIMIZED);
    // Minimising after maximising makes both flags 1 in the saved entry. The restore has to bring
    // back three things from it: the iconic state, the return to maximised, and the normal
    // rectangle under both.
    chart->ShowWindow(pf::SW_MINIMIZE);   // minimised, restores to maximised
    Open(WindowKind::Stocks, "three")->MoveWindow(pf::RECT{100, 120, 400, 320});
    ASSERT_TRUE(frame_->SaveLayout("Mine"));
    EXPECT_EQ(Get(LayoutIni("Mine"), "Windows2", "Iconized"), "1");
    EXPECT_EQ(Get(LayoutIni("Mine"), "Windows2", "Maximized"), "1");
    CloseAll();
    g_opened.clear();

    SetCurrentLayoutName("Mine");
    EXPECT_EQ(frame_->RestoreLayout(), 3);
    // The entries are walked from the last to the first, so the window of entry 1 is opened last.
    EXPECT_EQ(g_opened, (std::vector<std::string>{"three", "two", "one"}));
    // Three windows and the main frame's own entry, which RestoreLayout counts but does not
    // include in the 3 it returns.
    EXPECT_EQ(g_LayoutEntryCount.load(), 4);
    EXPECT_EQ(g_LayoutRestored.load(), 1);
    EXPECT_EQ(PaneText(), "Current Layout: Mine");

    // The frames are told apart by their document's text, so the check does not depend on the
    // order in which Frames lists them.
    for (pf::FrameWnd* f : Frames()) {
        const std::string t = DocText(f);
        if (t == "one") {
            EXPECT_EQ(NormalRect(f), (pf::RECT{10, 30, 310, 230}));
        }
        if (t == "three") {
            EXPECT_EQ(NormalRect(f), (pf::RECT{100, 120, 400, 320}));
        }
        if (t == "two") {
            EXPECT_TRUE(f->IsIconic());
            pf::WINDOWPLACEMENT wp;
            f->GetWindowPlacement(&wp);
            EXPECT_NE(wp.flags & pf::WPF_RESTORETOMAXIMIZED, 0u);
            EXPECT_EQ(wp.rcNormalPosition, (pf::RECT{50, 60, 450, 360}));
        }
    }
    // Once restored, frames open at the framework's place.
    pf::FrameWnd* later = Open(WindowKind::Chart, "later");
    EXPECT_FALSE(later->IsIconic());
    EXPECT_FALSE(later->IsZoomed());

    // The main frame takes the last entry when it is first shown.
    Write(LayoutIni("Mine"), "[OBRI]\nWindows=3\n[Windows2]\nRectangle=0005 0006 0705 0506 \nMaximized=1\n");
    // RestoreAndShow runs here without a RestoreLayout on the new file, so the entry count is set
    // by hand. Windows=3 means two entries, and entry 2 is then the main frame's.
    g_LayoutEntryCount.store(2);
    frame_->ShowWindow(pf::SW_HIDE);
    frame_->RestoreAndShow();
    EXPECT_TRUE(frame_->IsZoomed());
    EXPECT_EQ(NormalRect(frame_), (pf::RECT{5, 6, 705, 506}));
}

TEST_F(LayoutsTest, RestoredWindowsComeInsideTheWindowAreaAtTheirUsefulSize) {
    // Saved on a larger screen: one far off to the right and below, one a thin strip, one above.
    Write(LayoutIni("Big"), "[OBRI]\nWindows=5\n"
                             "[Windows1]\nFileName=Stocks1.sto\nRectangle=2400 1800 2900 2200 \n"
                             "[Windows2]\nFileName=Chart1.cha\nRectangle=0000 0000 0990 0012 \n"
                             "[Windows3]\nFileName=Stocks2.sto\nRectangle=0100 -050 0500 0300 \n");
    // The main frame is 1000 by 800. The first window lies wholly beyond its right edge, the
    // second is 12 high, and the third starts 50 above the top, so each entry breaks a different
    // rule.
    SetCurrentLayoutName("Big");
    g_LayoutRestored.store(0);
    ASSERT_EQ(frame_->RestoreLayout(), 3);
    const pf::RECT client = frame_->GetClient().GetClientRect();
    const pf::RECT deco = pf::GetMDIChildDecoration();
    for (pf::FrameWnd* f : Frames()) {
        auto* child = dynamic_cast<pf::MDIChildWnd*>(f);
        ASSERT_NE(child, nullptr);
        const pf::RECT r = NormalRect(f);
        // NormalRect leaves out the child frame's decoration, so it is added back on all four
        // sides before testing that the window fits. The useful size is compared with the
        // rectangle without it.
        const pf::RECT outer{r.left - deco.left, r.top - deco.top, r.right + deco.right, r.bottom + deco.bottom};
        EXPECT_TRUE(client.Contains(outer)) << r.left << "," << r.top << " " << r.Width() << "x" << r.Height();
        EXPECT_GE(r.Width(), child->GetUsefulSize().cx);
        EXPECT_GE(r.Height(), child->GetUsefulSize().cy);
    }
}

TEST_F(LayoutsTest, RestoreSkipsUnknownKindsFullKindsAndReadsDocumentsOnlyInTheLayoutFolder) {
    // Futures and Dome windows share one limit, so the futures box opened next uses up the only
    // place and the Dome entry has to be turned away.
    GetWindowRegistry(WindowKind::Futures).SetLimit(1);
    Open(WindowKind::Futures, "futures box");   // the futures box's one window is open
    WriteDoc(dir_ + "/data/Mine/Stocks1.sto", "inside");
    // If a document were read from outside the layout folder, "outside" would appear in g_opened.
    WriteDoc(dir_ + "/outside.sto", "outside");
    Write(LayoutIni("Mine"),
          "[OBRI]\nWindows=7\n"
          "[Windows1]\nFileName=Stocks1.sto\nFilePath=" + dir_ + "/../outside/Stocks1.sto\n"
          "[Windows2]\nFileName=Dome\nFilePath=\n"                  // no room: counted with Futures
          "[Windows3]\nFileName=Stocks12\nFilePath=\n"              // matches nothing
          "[Windows4]\nFileName=News\nFilePath=" + dir_ + "/outside.sto\n"   // always a new document
          "[Windows5]\nFileName=\nFilePath=x\n"
          "[Windows6]\nFileName=\nFilePath= \n");
    SetCurrentLayoutName("Mine");
    g_opened.clear();
    // Walked from entry 5 down, since entry 6 is the main frame's: the one without a kind name is
    // passed over, News opens with empty text, Stocks12 and Dome open nothing, and Stocks1 reads
    // "inside" from the layout folder although its stored path names another.
    EXPECT_EQ(frame_->RestoreLayout(), 2);
    EXPECT_EQ(g_opened, (std::vector<std::string>{"", "inside"}));
    EXPECT_EQ(GetWindowRegistry(WindowKind::FuturesDome).OpenCount(), 0);
}

// A window count no layout can hold is damage: nothing opens, the user is told, and the
// restore does not walk two billion entries.
TEST_F(LayoutsTest, RestoreRefusesAnImpossibleWindowCount) {
    ClearUserNotices();
    Write(LayoutIni("Mine"), "[OBRI]\nWindows=2147483647\n[Windows1]\nFileName=Stocks\nFilePath=\n");
    SetCurrentLayoutName("Mine");
    g_opened.clear();
    EXPECT_EQ(frame_->RestoreLayout(), 0);
    EXPECT_EQ(g_LayoutEntryCount.load(), 0);
    const std::string notice = TakeUserNotice();
    EXPECT_NE(notice.find("layout.ini"), std::string::npos) << notice;
    // Taking a notice removes it, so the empty second answer shows that the user was told once.
    EXPECT_EQ(TakeUserNotice(), "");
}

TEST_F(LayoutsTest, InitRewritesEveryFilePathIntoTheLayoutFolderOnce) {
    // With Init=1 the folder part of a stored path is replaced and its file name kept: the
    // installed path ends in Stocks1.sto, so it becomes data/DefaultLayout/Stocks1.sto under the
    // settings folder, without the trailing blanks. Init is then set to 0.
    WriteDoc(dir_ + "/data/DefaultLayout/Stocks1.sto", "installed");
    Write(LayoutIni("DefaultLayout"),
          "[OBRI]\nWindows=3\n"
          "[Windows1]\nFileName=Stocks\nFilePath=C:\\Program Files\\Trader\\DATA\\DefaultLayout\\Stocks1.sto  \n"
          "[Windows2]\nFileName=\nFilePath= \n");
    Write(g_GeneralIniPath, "[LayOut]\nInit=1\n");
    SetCurrentLayoutName("DefaultLayout");
    EXPECT_EQ(frame_->RestoreLayout(), 1);
    EXPECT_EQ(g_opened, (std::vector<std::string>{"installed"}));
    EXPECT_EQ(Get(LayoutIni("DefaultLayout"), "Windows1", "FilePath"), dir_ + "/data/DefaultLayout/Stocks1.sto");
    EXPECT_EQ(Get(g_GeneralIniPath, "LayOut", "Init"), "0");
}

TEST_F(LayoutsTest, WithoutACurrentLayoutTheMainSettingsHoldTheEntries) {
    // With no current layout the document copies lie directly in the data folder. The stored
    // path's folder is ignored here too, and only Chart4.cha is taken from it.
    WriteDoc(dir_ + "/data/Chart4.cha", "from main");
    Write(g_MainIniPath, "[OBRI]\nWindows=3\n[Windows1]\nFileName=Chart4\nFilePath=D:\\old\\Chart4.cha\n");
    EXPECT_EQ(frame_->RestoreLayout(), 1);
    EXPECT_EQ(g_opened, (std::vector<std::string>{"from main"}));
    EXPECT_EQ(g_LayoutEntryCount.load(), 2);
    // A missing layout file restores nothing.
    SetCurrentLayoutName("Nowhere");
    EXPECT_EQ(frame_->RestoreLayout(), 0);
}

TEST_F(LayoutsTest, ARefusedNameWritesNothing) {
    EXPECT_FALSE(frame_->SaveLayout("../escape"));
    EXPECT_FALSE(frame_->SaveLayout("a:b"));
    // Seen from the data folder, "../escape" would land here, beside it.
    EXPECT_FALSE(fs::exists(dir_ + "/escape"));
    EXPECT_EQ(boxes_.size(), 2u);
}

// ---- floating frames ---------------------------------------------------------------------------

class FloatingLayoutsTest : public LayoutsTest {
protected:
    void SetUp() override {
        // Has to be set before the base SetUp, which hands it to the template registration.
        floating_ = true;
        LayoutsTest::SetUp();
    }
};

TEST_F(FloatingLayoutsTest, FloatingFramesHaveNoMenuAndTakeTheirPlacementToo) {
    pf::FrameWnd* f = Open(WindowKind::Stocks, "float");
    ASSERT_NE(dynamic_cast<CChildFrame1*>(f), nullptr);
    EXPECT_FALSE(f->HasMenu());
    f->MoveWindow(pf::RECT{30, 40, 330, 240});
    ASSERT_TRUE(frame_->SaveLayout("F"));
    CloseAll();
    SetCurrentLayoutName("F");
    EXPECT_EQ(frame_->RestoreLayout(), 1);
    ASSERT_EQ(Frames().size(), 1u);
    EXPECT_EQ(NormalRect(Frames()[0]), (pf::RECT{30, 40, 330, 240}));
    EXPECT_TRUE(Frames()[0]->IsWindowVisible());
}

TEST_F(FloatingLayoutsTest, TopMostFramesKeepTheirRectangle) {
    pf::FrameWnd* f = Open(WindowKind::Stocks, "t");
    f->MoveWindow(pf::RECT{1, 2, 301, 202});
    SetFrameTopMost(f, true);
    EXPECT_TRUE(f->IsAlwaysOnTop());
    SetFrameTopMost(f, false);
    EXPECT_FALSE(f->IsAlwaysOnTop());
    EXPECT_EQ(f->GetRectInParent(), (pf::RECT{1, 2, 301, 202}));
}

// ---- default layout ------------------------------------------------------------------------------

TEST_F(LayoutsTest, DefaultLayoutOpensTheFlaggedKindsWithinLimitsAndTiles) {
    // "DefaultLayout" and "DefaultLayOut" are one section (section names ignore case), so the
    // flags of both rows' spellings are read from whichever is written.
    Write(g_GeneralIniPath, "[DefaultLayOut]\nMarketView=0\nStocks=1\nChart=1\nFutures=1\nDOME=1\n");
    GetWindowRegistry(WindowKind::Futures).SetLimit(1);
    SetCurrentLayoutName("Kept");
    // The futures box takes the single place the two kinds share before DOME is reached.
    EXPECT_EQ(frame_->OpenDefaultLayout(), 3);   // stock box, futures box, chart; no room for DOME
    EXPECT_EQ(GetWindowRegistry(WindowKind::Stocks).OpenCount(), 1);
    EXPECT_EQ(GetWindowRegistry(WindowKind::Chart).OpenCount(), 1);
    EXPECT_EQ(GetWindowRegistry(WindowKind::FuturesDome).OpenCount(), 0);
    EXPECT_EQ(CurrentLayoutName(), "Kept");
    // Tiled inside the window area, none over another, each at least at its useful size.
    const pf::RECT client = frame_->GetClient().GetClientRect();
    const pf::RECT deco = pf::GetMDIChildDecoration();
    std::vector<pf::RECT> outers;
    for (pf::FrameWnd* f : Frames()) {
        const pf::RECT r = f->GetRectInParent();
        const pf::RECT outer{r.left - deco.left, r.top - deco.top, r.right + deco.right, r.bottom + deco.bottom};
        EXPECT_TRUE(client.Contains(outer));
        EXPECT_GE(r.Width(), dynamic_cast<pf::MDIChildWnd*>(f)->GetUsefulSize().cx);
        EXPECT_GE(r.Height(), dynamic_cast<pf::MDIChildWnd*>(f)->GetUsefulSize().cy);
        // Each window is compared with those seen before it, so every pair is tested once.
        for (const pf::RECT& o : outers) EXPECT_TRUE(pf::Intersect(o, outer).IsEmpty());
        outers.push_back(outer);
    }
    ASSERT_EQ(outers.size(), 3u);
}

// Opened again, the default layout places only the windows it opens: those already open keep
// their places and sizes (none is shrunk), and the new ones are at no less than their useful size.
TEST_F(LayoutsTest, DefaultLayoutOpenedAgainLeavesTheOpenWindowsAsTheyAre) {
    Write(g_GeneralIniPath, "[DefaultLayout]\nMarketView=0\nStocks=1\nChart=1\n");
    ASSERT_EQ(frame_->OpenDefaultLayout(), 2);
    std::vector<pf::FrameWnd*> first = Frames();
    ASSERT_EQ(first.size(), 2u);
    // Moved off its tiled place, so that tiling all windows again would show up as a changed
    // rectangle.
    first[0]->MoveWindow(pf::RECT{10, 30, 700, 500});
    std::vector<pf::RECT> kept;
    for (pf::FrameWnd* f : first) kept.push_back(f->GetRectInParent());
    ASSERT_EQ(frame_->OpenDefaultLayout(), 2);
    ASSERT_EQ(Frames().size(), 4u);
    for (size_t i = 0; i < first.size(); ++i) EXPECT_EQ(first[i]->GetRectInParent(), kept[i]) << i;
    for (pf::FrameWnd* f : Frames()) {
        if (std::find(first.begin(), first.end(), f) != first.end()) continue;
        const pf::SIZE useful = dynamic_cast<pf::MDIChildWnd*>(f)->GetUsefulSize();
        EXPECT_GE(f->GetRectInParent().Width(), useful.cx);
        EXPECT_GE(f->GetRectInParent().Height(), useful.cy);
    }
}

// ---- commands and dialogs -------------------------------------------------------------------

TEST_F(LayoutsTest, SaveAsRefusesBadNamesAsksBeforeReplacingAndSwitchesTheCurrentLayout) {
    Write(g_MainIniPath, "[LayOut]\nLayOutNum=2\nLayOut1=Zeta\nLayOut2=Alpha\n");
    Open(WindowKind::Stocks, "s");
    std::vector<std::string> listed;
    int step = 0;
    boxAnswer_ = pf::IDNO;
    // The bad name raises the first box, and picking row 0 of the sorted list fills in "Alpha".
    // "alpha" then counts as the same name and raises the second box, which is answered No.
    // "Morning" is free, so it saves without a question.
    dialog_ = [&](pf::Dialog& d) {
        listed = ListTexts(d, IDC_SAVE_LAYOUT_LIST);
        auto* name = dynamic_cast<pf::Edit*>(d.GetDlgItem(IDC_SAVE_LAYOUT_NAME));
        name->SetWindowText("bad|name");
        d.ClickDlgButton(IDC_SAVE_LAYOUT_SAVE);
        List(d, IDC_SAVE_LAYOUT_LIST)->SetCurSel(0);
        // As in Win32, setting the selection from code sends no notification, so the message a
        // click would cause is sent by hand.
        d.SendMessage(pf::WM_COMMAND, pf::MAKEWPARAM(IDC_SAVE_LAYOUT_LIST, pf::LBN_SELCHANGE),
                      List(d, IDC_SAVE_LAYOUT_LIST)->GetSafeHwnd().ToLParam());
        EXPECT_EQ(name->GetWindowText(), "Alpha");
        name->SetWindowText("alpha");
        d.ClickDlgButton(IDC_SAVE_LAYOUT_SAVE);   // exists: No keeps the dialog open
        step = 1;
        name->SetWindowText("Morning");
        d.ClickDlgButton(IDC_SAVE_LAYOUT_SAVE);
    };
    frame_->InvokeMenuCommand(ID_MF_SAVE_LAYOUT_AS);
    EXPECT_EQ(step, 1);
    EXPECT_EQ(listed, (std::vector<std::string>{"Alpha", "Zeta"}));
    ASSERT_EQ(boxes_.size(), 2u);
    EXPECT_EQ(boxes_[0], "レイアウト名にはこれらの文字を含むことができません:\n\t\t \\ / : * ? \" < > |");
    EXPECT_EQ(boxes_[1], "'alpha' 既に存在しています \r\n置換しますか?");
    // The settings keep the stored order with the new name at the end; only the dialog's list is
    // sorted.
    EXPECT_EQ(ReadLayoutNames(), (std::vector<std::string>{"Zeta", "Alpha", "Morning"}));
    EXPECT_EQ(CurrentLayoutName(), "Morning");
    EXPECT_EQ(Get(LayoutIni("Morning"), "Windows1", "FileName"), "Stocks");
    EXPECT_TRUE(fs::exists(dir_ + "/data/Morning/LinkManager.txt"));
    EXPECT_TRUE(fs::exists(dir_ + "/data/Morning/LinkManagerOld.txt"));
    EXPECT_EQ(PaneText(), "Current Layout: Morning");
}

TEST_F(LayoutsTest, OpeningAnotherLayoutOffersToSaveTheCurrentOneAndSwitches) {
    Open(WindowKind::Stocks, "in A");
    ASSERT_TRUE(frame_->SaveLayout("A"));
    CloseAll();
    Open(WindowKind::Chart, "in B");
    ASSERT_TRUE(frame_->SaveLayout("B"));
    // Written after both saves because it replaces the whole settings file. CurLayOut makes B the
    // current layout, whose chart is still open, and the next line adds a second chart to it.
    Write(g_MainIniPath, "[LayOut]\nLayOutNum=2\nLayOut1=B\nLayOut2=A\nCurLayOut=B\n");
    Open(WindowKind::Chart, "added to B");

    // The current one again: nothing happens, nothing is asked.
    dialog_ = [](pf::Dialog& d) {
        List(d, IDC_OPEN_LAYOUT_LIST)->SelectString(-1, "B");
        d.ClickDlgButton(pf::IDOK);
    };
    frame_->InvokeMenuCommand(ID_MF_OPEN_LAYOUT);
    EXPECT_TRUE(boxes_.empty());
    EXPECT_EQ(Frames().size(), 2u);

    std::vector<std::string> listed;
    dialog_ = [&](pf::Dialog& d) {
        listed = ListTexts(d, IDC_OPEN_LAYOUT_LIST);
        List(d, IDC_OPEN_LAYOUT_LIST)->SelectString(-1, "A");
        d.SendMessage(pf::WM_COMMAND, pf::MAKEWPARAM(IDC_OPEN_LAYOUT_LIST, pf::LBN_DBLCLK),
                      List(d, IDC_OPEN_LAYOUT_LIST)->GetSafeHwnd().ToLParam());
    };
    boxAnswer_ = pf::IDYES;
    g_opened.clear();
    frame_->InvokeMenuCommand(ID_MF_OPEN_LAYOUT);
    EXPECT_EQ(listed, (std::vector<std::string>{"A", "B"}));
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0], "レイアウト変更を保存 ?");
    // Two charts and the main frame make three entries, and the stored number is one more.
    EXPECT_EQ(Get(LayoutIni("B"), "OBRI", "Windows"), "4");   // saved with the added window
    EXPECT_TRUE(fs::exists(dir_ + "/data/B/LinkManager.txt"));
    EXPECT_EQ(CurrentLayoutName(), "A");
    EXPECT_EQ(g_opened, (std::vector<std::string>{"in A"}));
    ASSERT_EQ(Frames().size(), 1u);
    EXPECT_TRUE(fs::exists(dir_ + "/data/A/LinkManager.txt"));
    EXPECT_TRUE(fs::exists(dir_ + "/data/A/LinkManagerOld.txt"));

    // No: the current layout's links go back to what was last saved.
    Write(dir_ + "/data/A/LinkManagerOld.txt", "old links");
    Write(dir_ + "/data/A/LinkManager.txt", "changed links");
    boxAnswer_ = pf::IDNO;
    dialog_ = [](pf::Dialog& d) {
        List(d, IDC_OPEN_LAYOUT_LIST)->SelectString(-1, "B");
        d.ClickDlgButton(pf::IDOK);
    };
    frame_->InvokeMenuCommand(ID_MF_OPEN_LAYOUT);
    EXPECT_EQ(*pf::ReadFileText(dir_ + "/data/A/LinkManager.txt"), "old links");
    EXPECT_EQ(CurrentLayoutName(), "B");
}

TEST_F(LayoutsTest, DeletingTheCurrentLayoutClearsItAndTheNextSaveAsksForAName) {
    // The current layout is "Mine" but the list spells it "mine", so deleting it has to ignore
    // case to clear the current name. The list is written back sorted, without the empty second
    // name, and the keys beyond the new count are removed.
    Write(g_MainIniPath, "[LayOut]\nLayOutNum=4\nLayOut1=Zeta\nLayOut2=\nLayOut3=mine\nLayOut4=Alpha\nCurLayOut=Mine\n");
    Open(WindowKind::Stocks, "x");
    ASSERT_TRUE(frame_->SaveLayout("Mine"));
    dialog_ = [](pf::Dialog& d) {
        List(d, IDC_OPEN_LAYOUT_LIST)->SelectString(-1, "mine");
        d.ClickDlgButton(IDC_OPEN_LAYOUT_DELETE);
        // Deleting leaves the dialog open, and Cancel does not undo it.
        d.ClickDlgButton(pf::IDCANCEL);
    };
    frame_->InvokeMenuCommand(ID_MF_OPEN_LAYOUT);
    EXPECT_EQ(ReadLayoutNames(), (std::vector<std::string>{"Alpha", "Zeta"}));
    EXPECT_EQ(Get(g_MainIniPath, "LayOut", "LayOutNum"), "2");
    EXPECT_EQ(Get(g_MainIniPath, "LayOut", "LayOut3"), "<none>");
    EXPECT_EQ(CurrentLayoutName(), "");
    EXPECT_TRUE(fs::exists(LayoutIni("Mine")));   // the folder stays

    // Save with no current layout: the save-as dialog; closing it saves nothing.
    bool asked = false;
    dialog_ = [&](pf::Dialog& d) {
        // Only the save-as dialog has this name field, so finding it shows which dialog the
        // command opened.
        asked = d.GetDlgItem(IDC_SAVE_LAYOUT_NAME) != nullptr;
        List(d, IDC_SAVE_LAYOUT_LIST)->SelectString(-1, "Zeta");
        d.ClickDlgButton(IDC_SAVE_LAYOUT_DELETE);
        EXPECT_EQ(ListTexts(d, IDC_SAVE_LAYOUT_LIST), (std::vector<std::string>{"Alpha"}));
        d.ClickDlgButton(pf::IDOK);   // "閉じる"
    };
    frame_->InvokeMenuCommand(ID_MF_SAVE_LAYOUT);
    EXPECT_TRUE(asked);
    EXPECT_EQ(ReadLayoutNames(), (std::vector<std::string>{"Alpha"}));
    EXPECT_EQ(CurrentLayoutName(), "");
}

TEST_F(LayoutsTest, SaveCommandWritesTheCurrentLayoutAndItsLinks) {
    // With a current layout set, Save writes into it directly, so the test supplies no dialog
    // steps.
    SetCurrentLayoutName("Day");
    Open(WindowKind::Chart, "c");
    frame_->InvokeMenuCommand(ID_MF_SAVE_LAYOUT);
    EXPECT_EQ(Get(LayoutIni("Day"), "Windows1", "FileName"), "Chart");
    EXPECT_TRUE(fs::exists(dir_ + "/data/Day/LinkManager.txt"));
    EXPECT_TRUE(fs::exists(dir_ + "/data/Day/LinkManagerOld.txt"));
}


}  // namespace
