// Window kinds' templates, opening windows by kind name into registry slots, and the data
// window's default hooks.
#include "shell/controls/WindowKinds.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/base/Profile.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/Resource.h"
#include "platform/ui/dlg/ModalHost.h"
#include "platform/ui/doc/Document.h"
#include "platform/ui/doc/MDI.h"
#include "res/Resources.h"
#include "shell/controls/FormViewUpdateWnd.h"

namespace {

namespace fs = std::filesystem;

// Opens document windows by kind name and checks the registry slot and document name they get. The
// fixture supplies factories for one kind; registering the templates makes that kind openable, and
// the new view registers itself in OnCreate and takes its name in OnInitialUpdate. The tests then
// find the view again through its slot. Factories and registries are reached through free
// functions and outlive a test, so SetUp resets them. The last tests need no fixture and check the
// kind table and the data window's default hooks directly.
constexpr pf::UINT IDR_KINDS_MAIN = 31500;
// The name, resource id 473 and extension .vwa expected below all belong to this kind, so a change
// here has to be carried through the tests.
constexpr WindowKind kTestKind = WindowKind::VWAPCalculation;

class KindDoc : public pf::Document {};

// A registering data window, as every window kind does it.
class KindView : public CFormViewUpdateWnd {
public:
    // Stays empty when the window was refused a slot.
    std::string docName;

    int OnCreate(pf::CREATESTRUCT* cs) override {
        if (CFormViewUpdateWnd::OnCreate(cs) == -1) return -1;
        // The result is 0 even when the registry refuses the window: creation succeeds and the
        // window closes afterwards, when messages are pumped.
        RegisterInKindOrClose(kTestKind);
        return 0;
    }
    void OnInitialUpdate() override {
        CFormViewUpdateWnd::OnInitialUpdate();
        // A refused window has no registry, so it must not ask for a name.
        if (GetRegistry() != nullptr) docName = GetRegistry()->AssignDocumentName(GetRegistrySlot());
    }
};

class KindsTest : public ::testing::Test {
protected:
    void SetUp() override {
        static int counter = 0;
        // The process id keeps parallel runs apart, and the counter keeps the tests of one run
        // apart.
        dir_ = fs::temp_directory_path() / ("kv_kinds_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
        fs::create_directories(dir_);
        pf::SetRegistryKey("KindsTest", dir_.string());
        pf::SetScreenWorkArea(pf::RECT{0, 0, 1600, 1000});
        // The program's tables first, as at its start: a kind's document string registered
        // for want of them would be registered twice when another test of the program loads them.
        res::RegisterAll();
        static const pf::StringEntry title[] = {{IDR_KINDS_MAIN, "Kinds"}};
        static bool once = false;
        if (!once) {
            // The string table outlasts the fixture, so the title is registered once per process
            // and not once per test.
            once = true;
            pf::RegisterStrings(title);
        }
        app_ = std::make_unique<pf::DocWinApp>("KindsTest");
        main_ = std::make_unique<pf::MDIFrameWnd>();
        ASSERT_TRUE(main_->LoadFrame(IDR_KINDS_MAIN, pf::WS_OVERLAPPEDWINDOW | pf::WS_VISIBLE, nullptr, nullptr,
                                     pf::RECT{0, 0, 800, 600}));
        app_->m_pMainWnd = main_.get();
        // Answers modal requests with their default result, since nobody is there to press a
        // button.
        responder_ = std::make_unique<pf::ScopedModalResponder>(
            [](pf::ModalRequest& r) { return pf::ModalDefaultResult(r); });
        ClearWindowKindFactories();
        // SetUp writes no such file into the new directory, so the registries start empty with
        // their default limits.
        ResetWindowRegistries(dir_.string() + "/GeneralFile.ini");
    }
    void TearDown() override {
        // The order matters: documents close while the frame, the application and the responder
        // still exist, so views can leave their slots and a box raised on the way is answered. The
        // application's frame pointer is cleared before the frame is deleted.
        if (pf::GetDocManager() != nullptr) pf::GetDocManager()->CloseAllDocuments(true);
        if (main_ && main_->IsWindow()) main_->DestroyWindow();
        app_->m_pMainWnd = nullptr;
        main_.reset();
        responder_.reset();
        app_.reset();
        ClearWindowKindFactories();
        pf::SetRegistryKey({});
        std::error_code ec;
        // With an error code given, a directory that cannot be removed does not throw out of
        // TearDown.
        fs::remove_all(dir_, ec);
    }
    static void SupplyTestKind() {
        // The factories stand in the order document, child frame, floating frame, view. The
        // floating one is left empty. The document comes as a unique_ptr, the windows as raw
        // pointers.
        SetWindowKindFactories(kTestKind, WindowKindFactories{
                                              [] { return std::make_unique<KindDoc>(); },
                                              [] { return new pf::MDIChildWnd; },
                                              {},
                                              [] { return new KindView; },
                                          });
    }
    static KindView* ViewInSlot(int slot) {
        CWindowRegistry& reg = GetWindowRegistry(kTestKind);
        // WindowAtLocked expects its caller to hold the registry's lock. The cast gives null for a
        // free slot as well as for a window of another type.
        pf::CsGuard g(reg.Lock());
        return dynamic_cast<KindView*>(reg.WindowAtLocked(slot));
    }
    static void Close(int slot) {
        KindView* v = ViewInSlot(slot);
        // The assertion needs a void function and leaves only this helper; the calling test runs
        // on.
        ASSERT_NE(v, nullptr);
        v->GetDocument()->OnCloseDocument();
    }

    pf::MessageLoop loop_;
    fs::path dir_;
    std::unique_ptr<pf::DocWinApp> app_;
    std::unique_ptr<pf::MDIFrameWnd> main_;
    std::unique_ptr<pf::ScopedModalResponder> responder_;
};

TEST_F(KindsTest, AKindWithoutATemplateOpensNothing) {
    // No factories have been supplied, so no template is added, and opening returns 0 for known
    // and unknown kind names alike.
    EXPECT_EQ(RegisterWindowKindTemplates(false), 0);
    EXPECT_EQ(OpenNewWindow("VWAPCalculation"), 0);
    EXPECT_EQ(OpenWindowOfKind("Stocks"), 0);
    EXPECT_EQ(OpenWindowFile("Stocks", "/tmp/none.sto"), 0);
    EXPECT_EQ(OpenNewWindow("NoSuchKind"), 0);
    EXPECT_EQ(GetWindowRegistry(kTestKind).OpenCount(), 0);
}

TEST_F(KindsTest, OpensTheTestKindIntoFreeSlotsWithDocumentNames) {
    SupplyTestKind();
    ASSERT_EQ(RegisterWindowKindTemplates(false), 1);
    EXPECT_EQ(RegisterWindowKindTemplates(false), 0);   // added once
    pf::DocTemplate* t = FindWindowKindTemplate("VWAPCalculation");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->GetResourceID(), 473u);
    EXPECT_EQ(t->GetExtension(), ".vwa");
    EXPECT_EQ(FindWindowKindTemplate("vwapcalculation"), nullptr);   // exact names only

    CWindowRegistry& reg = GetWindowRegistry(kTestKind);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(OpenNewWindow("VWAPCalculation"), 1);
    EXPECT_EQ(reg.OpenCount(), 3);
    for (int i = 0; i < 3; ++i) {
        KindView* v = ViewInSlot(i);
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->GetRegistrySlot(), i);
        // The number in the name is the slot plus one, so slot 0 holds VWAPCalculation1.vwa.
        EXPECT_EQ(v->docName, "VWAPCalculation" + std::to_string(i + 1) + ".vwa");
        EXPECT_EQ(reg.GetName(i), v->docName);
    }
    // Closing the second frees slot 1 and its name; the next window takes both.
    Close(1);
    EXPECT_EQ(reg.OpenCount(), 2);
    EXPECT_TRUE(reg.IsFree(1));
    EXPECT_EQ(OpenWindowOfKind("VWAPCalculation"), 1);
    ASSERT_NE(ViewInSlot(1), nullptr);
    EXPECT_EQ(ViewInSlot(1)->docName, "VWAPCalculation2.vwa");
    EXPECT_TRUE(reg.IsFree(3));
}

TEST_F(KindsTest, AtTheLimitCommandsDoNothingAndAWindowWithoutASlotIsRefused) {
    SupplyTestKind();
    RegisterWindowKindTemplates(false);
    CWindowRegistry& reg = GetWindowRegistry(kTestKind);
    reg.SetLimit(2);
    EXPECT_EQ(OpenWindowWithinLimit(kTestKind), 1);
    EXPECT_EQ(OpenWindowWithinLimit(kTestKind), 1);
    // With a limit of 2 the third command returns 0 and creates no window.
    EXPECT_EQ(OpenWindowWithinLimit(kTestKind), 0);
    KindView* first = ViewInSlot(0);
    KindView* second = ViewInSlot(1);
    // Counted before the refused window is opened, to show afterwards that its document has gone
    // too.
    const size_t docs = pf::GetDocManager()->GetOpenDocumentCount();
    // A path without the limit check: the template is found, but the window is refused, takes
    // nobody's slot and closes.
    EXPECT_EQ(OpenNewWindow("VWAPCalculation"), 1);
    // The refused window closes through pending messages, so the counts are settled only after
    // this.
    loop_.PumpPending();
    EXPECT_EQ(reg.OpenCount(), 2);
    EXPECT_EQ(ViewInSlot(0), first);
    EXPECT_EQ(ViewInSlot(1), second);
    EXPECT_TRUE(reg.IsFree(2));
    EXPECT_EQ(static_cast<size_t>(pf::GetDocManager()->GetOpenDocumentCount()), docs);
}

TEST_F(KindsTest, OpensADocumentFileWithTheKindsTemplate) {
    SupplyTestKind();
    RegisterWindowKindTemplates(true);   // no floating frame given: the MDI frame serves
    const std::string path = (dir_ / "VWAPCalculation7.vwa").string();
    {
        // A separate document writes the file and is destroyed before the file is opened, so the
        // path below comes from the opened document.
        KindDoc doc;
        ASSERT_TRUE(doc.OnSaveDocument(path));
    }
    EXPECT_EQ(OpenWindowFile("VWAPCalculation", path), 1);
    KindView* v = ViewInSlot(0);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->GetDocument()->GetPathName(), path);
}

TEST(WindowKindTable, OrderAndDocStrings) {
    const auto& order = WindowKindTemplateOrder();
    // Stops the test if the table has another length, before the positions below are read.
    ASSERT_EQ(order.size(), static_cast<size_t>(kWindowKindCount));
    EXPECT_EQ(order.front(), WindowKind::TradeIdeasAlerts);
    EXPECT_EQ(order[36], WindowKind::Stocks);
    EXPECT_EQ(order.back(), WindowKind::MarketView);
    // The fields are separated by line feeds, and the leading one means that the first field, the
    // window title, is empty.
    EXPECT_EQ(MakeWindowKindDocString(WindowKind::Stocks),
              "\nStocks\nStocks\nStocks Files (*.sto)\n.sto\nStocks.Document\nStocks Document");
    std::string kind;
    ASSERT_TRUE(pf::GetDocStringField(MakeWindowKindDocString(WindowKind::Bullet), pf::docName, kind));
    EXPECT_EQ(kind, "ブレット");
}

// ---- the data window's hooks ----

TEST(FormViewUpdateWnd, HooksThatAreNotOverriddenDoNothingOrReturnTheirDefault) {
    // The window is never created, so the calls below also show that the defaults work without a
    // window handle.
    CFormViewUpdateWnd w;
    EXPECT_EQ(w.GetTemplateId(), IDD_FORMVIEWUPDATEWND);
    const pf::DialogTemplate* placeholder = pf::FindDialogTemplate(IDD_FORMVIEWUPDATEWND);
    ASSERT_NE(placeholder, nullptr);
    EXPECT_TRUE(placeholder->isForm);
    EXPECT_EQ(placeholder->controls.size(), 1u);
    EXPECT_EQ(CFormViewUpdateWnd(500).GetTemplateId(), 500u);

    EXPECT_EQ(w.QueryHook(1, 2), 0);
    EXPECT_EQ(w.SetSymbol("USMSFT", 0), 1);
    EXPECT_EQ(w.GetHookState(), 0);
    short len = 5;
    // The literal is split because a hex escape takes in the hex digits that follow it; unsplit,
    // the 3 and the A would become part of the first character.
    w.OnServerMessage("\x01" "3A\x03", &len, 0);
    // The length is passed by pointer, so a hook could change it; the default leaves it alone.
    EXPECT_EQ(len, 5);
    w.RedrawChart();
    w.NotifyHook(1, 2);
    w.CancelSymbolEntry();
    w.ReceiveLinkedSymbol("USMSFT", 0);
    w.RecalcChartLayout();
    w.ApplyChartColors(1, 2, 3, 4, 5, 6, 7, 8, 9, 10);
    w.ApplyChartFlags(1, 2);
    w.ApplyChartFonts("a", 1, 2, 3, "b", 4, 5, 6);
    w.OnOrderUpdate(nullptr, 0);
    // -1 stands for no slot, which is the state of a window that has not registered.
    EXPECT_EQ(w.GetRegistrySlot(), -1);
}

// A derived window reaches its own overrides through base pointers, as the dispatcher does.
class Overrider : public CFormViewUpdateWnd {
public:
    int32_t SetSymbol(const char*, int32_t type) override { return type == 2 ? 0 : 1; }
    void OnServerMessage(const char* m, short* len, int32_t source) override {
        // The text is built from the length and not up to a terminator, so control characters are
        // kept and exactly the given count is compared.
        got = std::string(m, static_cast<size_t>(*len));
        src = source;
    }
    std::string got;
    // Starts at a value the test does not send, so a call that missed the override would show.
    int32_t src = -1;
};

TEST(FormViewUpdateWnd, OverridesAreReachedThroughTheBase) {
    Overrider o;
    CFormViewUpdateWnd* base = &o;
    EXPECT_EQ(base->SetSymbol("\\ESZ5", 2), 0);
    short len = 3;
    base->OnServerMessage("\x01" "k\x03", &len, 1);
    EXPECT_EQ(o.got, "\x01" "k\x03");
    EXPECT_EQ(o.src, 1);
}

}  // namespace
