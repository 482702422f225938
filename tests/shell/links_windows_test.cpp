// Data windows in link groups: joining and leaving, symbols passed to children on the
// user-interface thread, and symbols dragged from one window onto another.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/ui/Input.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/Wnd.h"
#include "shell/LinkRegistry.h"
#include "shell/WindowLinks.h"
#include "shell/controls/FormViewUpdateWnd.h"

namespace {

class LinkWnd : public CFormViewUpdateWnd {
public:
    struct Got {
        std::string symbol;
        int32_t type;
        std::thread::id thread;
    };
    explicit LinkWnd(const char* linkName) : name(linkName) {}
    void ReceiveLinkedSymbol(const char* symbol, int32_t type) override {
        got.push_back({symbol, type, std::this_thread::get_id()});
        UpdateLinkSymbol(this, symbol);
    }
    void OnDestroy() override {
        LeaveLinkGroup(this);
        CFormViewUpdateWnd::OnDestroy();
    }
    // A press starts a drag of the window's symbol.
    void OnLButtonDown(pf::UINT, pf::POINT) override { dragResult = StartSymbolDrag(this, symbol.c_str(), name, 0); }

    const char* name;
    std::string symbol = "USMSFT";
    int32_t docLinkId = -1;
    pf::DROPEFFECT dragResult = 0xFFFF;
    std::vector<Got> got;
};

class LinkWindowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_LinkRegistry.Reset();
        ASSERT_TRUE(frame_.Create(nullptr, pf::MakeRect(0, 0, 900, 600), 0, pf::WS_OVERLAPPEDWINDOW | pf::WS_VISIBLE));
    }
    void TearDown() override {
        for (auto& w : windows_)
            if (w->GetSafeHwnd()) w->DestroyWindow();
        frame_.DestroyWindow();
        g_LinkRegistry.Reset();
    }
    // Creates and joins a window, at its own place in the frame.
    LinkWnd& Open(const char* name, int32_t docLinkId = -1, bool byName = false) {
        windows_.push_back(std::make_unique<LinkWnd>(name));
        LinkWnd& w = *windows_.back();
        const int i = static_cast<int>(windows_.size()) - 1;
        EXPECT_TRUE(w.Create(&frame_, pf::MakeRect(10 + 200 * (i % 4), 10 + 200 * (i / 4), 180, 180),
                             static_cast<pf::UINT>(100 + i), pf::WS_CHILD | pf::WS_VISIBLE));
        w.docLinkId = docLinkId;
        JoinLinkGroup(&w, name, &w.docLinkId, "", byName);
        return w;
    }
    static std::vector<std::string> Symbols(const LinkWnd& w) {
        std::vector<std::string> out;
        for (const auto& g : w.got) out.push_back(g.symbol);
        return out;
    }

    pf::MessageLoop loop_;
    pf::Wnd frame_;
    std::vector<std::unique_ptr<LinkWnd>> windows_;
};

TEST_F(LinkWindowsTest, WindowsJoinWithUniqueIdsAndRebindSavedRecords) {
    LinkWnd& a = Open("Chart");
    LinkWnd& b = Open("Chart");
    EXPECT_EQ(a.docLinkId, LinkIdOf(&a));
    EXPECT_NE(LinkIdOf(&a), LinkIdOf(&b));
    EXPECT_NE(LinkIdOf(&a), -1);
    EXPECT_EQ(g_LinkRegistry.Count(), 2);
    LinkWindows(LinkIdOf(&a), LinkIdOf(&b), "USMSFT", "Chart");
    const auto saved = g_LinkRegistry.SaveBytes();
    const int32_t idA = a.docLinkId, idB = b.docLinkId;

    // A new session: the file is read back and the windows reopen from their documents.
    a.DestroyWindow();
    b.DestroyWindow();
    EXPECT_EQ(g_LinkRegistry.Count(), 0);
    g_LinkRegistry.LoadBytes(saved);
    LinkWnd& b2 = Open("Chart", idB);
    LinkWnd& a2 = Open("Chart", idA);
    LinkWnd& fresh = Open("Chart", -1);
    EXPECT_EQ(g_LinkRegistry.Count(), 3) << "the two records bound, one new group";
    EXPECT_EQ(a2.docLinkId, LinkIdOf(&a2));

    BroadcastLinkSymbol(&a2, "USIBM", 0);
    EXPECT_EQ(Symbols(b2), std::vector<std::string>{"USIBM"});
    EXPECT_TRUE(fresh.got.empty());
}

TEST_F(LinkWindowsTest, DragFromOneWindowOntoAnotherLinksIt) {
    LinkWnd& a = Open("Chart");
    LinkWnd& b = Open("Stocks");
    LinkWnd& c = Open("Axe");
    LinkWindows(LinkIdOf(&b), LinkIdOf(&c), "", "Axe");   // c already follows b

    ASSERT_TRUE(DropLinkedSymbol(&b, MakeSymbolDragData(&a, "USMSFT", "Chart", 0), "Stocks"));
    EXPECT_EQ(Symbols(b), std::vector<std::string>{"USMSFT"});
    EXPECT_EQ(Symbols(c), std::vector<std::string>{"USMSFT"}) << "b's children follow";
    EXPECT_TRUE(a.got.empty()) << "the source is linked after the broadcast";

    BroadcastLinkSymbol(&b, "USIBM", 0);
    EXPECT_EQ(Symbols(a), std::vector<std::string>{"USIBM"}) << "a became b's child";

    // Again from a onto b: only a's record is updated, a is not added twice.
    ASSERT_TRUE(DropLinkedSymbol(&b, MakeSymbolDragData(&a, "USAAPL", "Chart", 0), "Stocks"));
    EXPECT_EQ(g_LinkRegistry.FindGroup(LinkIdOf(&b))->Count(), 2);
    EXPECT_STREQ(g_LinkRegistry.FindGroup(LinkIdOf(&b))->Members()[0].symbol, "USAAPL");
}

TEST_F(LinkWindowsTest, DropRulesAndForms) {
    LinkWnd& top = Open("TopList");
    LinkWnd& tm = Open("TradeManager", -1, true);
    LinkWnd& b = Open("Stocks");
    LinkWnd& box = Open("OptionBox");
    LinkWnd& ticker = Open("Ticker");
    const auto group = [&](LinkWnd& w) { return g_LinkRegistry.FindGroup(LinkIdOf(&w))->Count(); };

    // The top list and the trade manager hand over symbols but never link.
    EXPECT_TRUE(DropLinkedSymbol(&b, MakeSymbolDragData(&top, "USMSFT", "TopList", 0), "Stocks"));
    EXPECT_TRUE(DropLinkedSymbol(&b, MakeSymbolDragData(&tm, "USIBM", "TradeManager", 0), "Stocks"));
    EXPECT_EQ(Symbols(b), (std::vector<std::string>{"USMSFT", "USIBM"}));
    EXPECT_EQ(group(b), 0);

    // Without the format refused; on the window that started it accepted and ignored.
    pf::DataObject text;
    text.SetText("USMSFT");
    EXPECT_FALSE(DropLinkedSymbol(&b, text, "Stocks"));
    EXPECT_TRUE(DropLinkedSymbol(&b, MakeSymbolDragData(&b, "USAAPL", "Stocks", 0), "Stocks"));
    EXPECT_EQ(b.got.size(), 2u);

    // The option box takes options only.
    EXPECT_FALSE(DropLinkedSymbol(&box, MakeSymbolDragData(&b, "USMSFT", "Stocks", 0), "OptionBox",
                                  DropForm::OptionsOnly));
    EXPECT_TRUE(DropLinkedSymbol(&box, MakeSymbolDragData(&b, "OPMSFT", "Stocks", 1), "OptionBox",
                                 DropForm::OptionsOnly));
    ASSERT_EQ(box.got.size(), 1u);
    EXPECT_EQ(box.got[0].type, 1);

    // The ticker only receives: no link, even from itself.
    EXPECT_TRUE(DropLinkedSymbol(&ticker, MakeSymbolDragData(&b, "USMSFT", "Stocks", 0), "Ticker", DropForm::ReceiveOnly));
    EXPECT_TRUE(DropLinkedSymbol(&ticker, MakeSymbolDragData(&ticker, "USIBM", "Ticker", 0), "Ticker", DropForm::ReceiveOnly));
    EXPECT_EQ(Symbols(ticker), (std::vector<std::string>{"USMSFT", "USIBM"}));
    EXPECT_EQ(group(ticker), 0);
}

// A payload that names no window open here (another program's, a forged one, one whose
// source closed) is refused before anything changes: no symbol, no broadcast, no link.
TEST_F(LinkWindowsTest, PayloadsNamingNoOpenWindowAreRefusedWhole) {
    LinkWnd& a = Open("Chart");
    LinkWnd& b = Open("Stocks");
    LinkWnd& other = Open("Axe");
    LinkWnd& child = Open("TimeOfSale");
    LinkWindows(LinkIdOf(&b), LinkIdOf(&child), "", "TimeOfSale");
    const pf::DataObject fromA = MakeSymbolDragData(&a, "USMSFT", "Chart", 0);
    auto bytes = *fromA.GetData(LinkDragFormat());
    const auto payload = [](std::vector<uint8_t> b) {
        pf::DataObject d;
        d.SetData(LinkDragFormat(), std::move(b));
        return d;
    };

    auto forgedId = bytes;   // the id of one window, the handle of another
    const int32_t otherId = LinkIdOf(&other);
    std::memcpy(forgedId.data() + 52, &otherId, 4);
    auto noHandle = bytes;   // a handle no window here has
    const uint64_t stranger = 0x7fff0000u;
    std::memcpy(noHandle.data() + 120, &stranger, 8);
    auto shortOne = bytes;
    shortOne.resize(40);
    pf::DataObject outside = fromA;   // valid bytes, but dropped by another program
    outside.SetFromOutside(true);

    for (const pf::DataObject& d : {payload(forgedId), payload(noHandle), payload(shortOne), outside}) {
        EXPECT_FALSE(DropLinkedSymbol(&b, d, "Stocks"));
        EXPECT_FALSE(DropLinkedSymbol(&b, d, "Ticker", DropForm::ReceiveOnly));
    }
    CSymbolDropTarget target("Stocks");
    EXPECT_FALSE(target.CanAccept(outside));
    EXPECT_TRUE(target.CanAccept(fromA));

    // The source closed before the drop.
    a.DestroyWindow();
    EXPECT_FALSE(DropLinkedSymbol(&b, fromA, "Stocks"));

    EXPECT_TRUE(b.got.empty());
    EXPECT_TRUE(child.got.empty()) << "nothing was passed to the group";
    EXPECT_EQ(g_LinkRegistry.FindGroup(LinkIdOf(&b))->Count(), 1) << "only the child linked before";
}

TEST_F(LinkWindowsTest, SymbolFromAWorkerReachesChildrenOnTheUserInterfaceThread) {
    LinkWnd& parent = Open("Stocks");
    LinkWnd& c1 = Open("Chart");
    LinkWnd& c2 = Open("TimeOfSale");
    LinkWnd& closing = Open("Axe");
    for (LinkWnd* c : {&c1, &c2, &closing}) LinkWindows(LinkIdOf(&parent), LinkIdOf(c), "", c->name);

    std::thread worker([&] { BroadcastLinkSymbol(&parent, "USMSFT", 0); });
    worker.join();
    EXPECT_TRUE(c1.got.empty()) << "nothing is called on the worker";
    EXPECT_STREQ(g_LinkRegistry.FindGroup(LinkIdOf(&parent))->Members()[0].symbol, "USMSFT");
    closing.DestroyWindow();   // closes before the message arrives
    loop_.PumpPending();

    for (LinkWnd* c : {&c1, &c2}) {
        ASSERT_EQ(c->got.size(), 1u);
        EXPECT_EQ(c->got[0].symbol, "USMSFT");
        EXPECT_EQ(c->got[0].thread, std::this_thread::get_id());
    }
    EXPECT_TRUE(closing.got.empty());

    // On the user-interface thread itself the children get it at once.
    BroadcastLinkSymbol(&parent, "USIBM", 0);
    EXPECT_EQ(Symbols(c1), (std::vector<std::string>{"USMSFT", "USIBM"}));
}

TEST_F(LinkWindowsTest, ClosingAWindowDropsItsGroupAndMemberships) {
    LinkWnd& a = Open("Chart");
    LinkWnd& b = Open("Stocks");
    LinkWindows(LinkIdOf(&a), LinkIdOf(&b), "", "Stocks");
    LinkWindows(LinkIdOf(&b), LinkIdOf(&a), "", "Chart");
    b.DestroyWindow();
    EXPECT_EQ(g_LinkRegistry.Count(), 1);
    EXPECT_EQ(g_LinkRegistry.FindGroup(LinkIdOf(&a))->Count(), 0);
}

TEST_F(LinkWindowsTest, MouseDragWithTheDropTargetLinksTheSource) {
    LinkWnd& a = Open("Chart");
    LinkWnd& b = Open("Stocks");
    CSymbolDropTarget target("Stocks");
    ASSERT_TRUE(target.Register(&b));

    // The presenter feeds the moves and the release while the drag's loop runs.
    struct Later : pf::MessageTarget {
        std::function<void()> fn;
        pf::LRESULT HandleMessage(pf::HWND, pf::UINT, pf::WPARAM, pf::LPARAM) override {
            fn();
            return 0;
        }
    } later;
    later.fn = [&] {
        pf::InputInjector in;
        in.MouseMove(&a, pf::POINT{60, 60});
        in.MouseMove(&b, pf::POINT{20, 20});
        in.MouseMove(&b, pf::POINT{30, 30});
        in.MouseUp(&b, pf::POINT{30, 30});
    };
    const pf::HWND h = pf::RegisterTarget(&later);
    pf::PostMessage(h, pf::WM_USER, 0, 0);
    pf::InputInjector in;
    in.MouseDown(&a, pf::POINT{20, 50});
    pf::UnregisterTarget(h);
    target.Revoke();

    EXPECT_NE(a.dragResult, pf::DROPEFFECT_NONE);
    EXPECT_EQ(Symbols(b), std::vector<std::string>{"USMSFT"});
    ASSERT_EQ(g_LinkRegistry.FindGroup(LinkIdOf(&b))->Count(), 1);
    EXPECT_EQ(g_LinkRegistry.FindGroup(LinkIdOf(&b))->Members()[0].window, LinkIdOf(&a));
}

}  // namespace
