// The ARCA book end to end: the real main frame logs in to the simulated servers, an ARCA window
// opens through its template, a typed symbol fills both lists (and the other ECNs' messages the
// server mixes in stay out), its symbol dropped on a stock box links the two, and closing the
// window leaves no subscription. The test thread is the user-interface thread.
#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "books/ARCA.h"
#include "books/BookKinds.h"
#include "books/INCA.h"
#include "books/INET.h"
#include "books/NYSE.h"
#include "net/Subscriptions.h"
#include "platform/ui/Input.h"
#include "platform/ui/Keys.h"
#include "platform/ui/doc/DragDrop.h"
#include "platform/ui/doc/View.h"
#include "shell/WindowLinks.h"
#include "shell/controls/WindowKinds.h"
#include "shell/controls/WindowRegistry.h"
#include "stockbox/StockBox.h"
#include "stockbox/StockBoxKind.h"
#include "tests/e2e/E2eApp.h"

namespace {

using namespace std::chrono_literals;

class BooksE2eTest : public e2e::ClientFixture {
protected:
    void RegisterKinds() override {
        RegisterStockBoxKind();
        RegisterBookKinds();
    }

    template <class T>
    static T* Open(const char* kindName, WindowKind kind) {
        if (OpenNewWindow(kindName) != 1) return nullptr;
        CWindowRegistry& reg = GetWindowRegistry(kind);
        pf::CsGuard g(reg.Lock());
        for (int i = 0; i < 100; ++i)
            if (auto* w = dynamic_cast<T*>(reg.WindowAtLocked(i))) return w;
        return nullptr;
    }

    static int OpenCount(WindowKind kind) { return GetWindowRegistry(kind).OpenCount(); }

    // Types into the focused symbol entry as a user does.
    static void TypeSymbol(pf::Wnd& entry, const std::string& symbol) {
        entry.SetFocus();
        pf::InputInjector in;
        in.TypeText(symbol);
        in.PressKey(pf::VK_RETURN);
    }

    bool ServerGot(const std::string& body) {
        return sim->WaitForRequest(
            ServerConnection::Main, [&](const SimRequest& r) { return r.frame == "\x01" + body + "\x03"; }, 10s);
    }

    // References shown in a list that only another ECN's messages carry ("F<n>").
    static std::string ForeignRows(CBookListCtrl& list) {
        std::string found;
        for (int i = 0; i < list.GetCount(); ++i)
            if (const std::string ref = list.GetRowText(i, 0); !ref.empty() && ref[0] == 'F') found += ref + " ";
        return found;
    }
};

TEST_F(BooksE2eTest, ArcaOnMsftFillsBothListsLinksByDropAndLeavesNoSubscriptionWhenClosed) {
    SimConfig config;
    config.ratePerSecond = 100;
    StartSim(std::move(config));
    ASSERT_TRUE(LogIn());
    CARCA* arca = Open<CARCA>("ARCA", WindowKind::ARCA);
    ASSERT_NE(arca, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return arca->IsInitialised(); }));

    TypeSymbol(arca->SymbolEntry(), "MSFT");
    ASSERT_TRUE(PumpUntil([&] { return arca->GetSymbol() == "USMSFT"; }));
    EXPECT_TRUE(ServerGot("A,4,1,USMSFT"));
    ASSERT_TRUE(PumpUntil([&] { return arca->BidList().GetCount() > 0 && arca->AskList().GetCount() > 0 && !arca->IsSnapshotAwaited(); }))
        << "bids " << arca->BidList().GetCount() << " asks " << arca->AskList().GetCount();
    // Live updates go on; the ISLD and INCA adds the server mixes in every eighth update are
    // not the window's (40 applied updates span five of them).
    const uint64_t applied = arca->Applied();
    ASSERT_TRUE(PumpUntil([&] { return arca->Applied() >= applied + 40; })) << "applied " << arca->Applied();
    EXPECT_EQ(ForeignRows(arca->BidList()) + ForeignRows(arca->AskList()), "");
    // Bids best first and below the asks: the lists hold a book, not a jumble.
    const double bestBid = std::stod(arca->BidList().GetRowText(0, 1)), bestAsk = std::stod(arca->AskList().GetRowText(0, 1));
    EXPECT_LT(bestBid, bestAsk);
    for (int i = 1; i < arca->BidList().GetCount(); ++i) EXPECT_GE(bestBid, std::stod(arca->BidList().GetRowText(i, 1)));

    // The book's symbol dropped on a stock box: the box takes it and the book joins its group,
    // so a symbol typed into the box reaches the book.
    CStockBox* box = Open<CStockBox>("Stocks", WindowKind::Stocks);
    ASSERT_NE(box, nullptr);
    pf::Wnd* owner = nullptr;
    pf::DropTarget* target = pf::FindDropTarget(box, &owner);
    ASSERT_NE(target, nullptr);
    ASSERT_TRUE(target->OnDrop(owner, MakeSymbolDragData(arca, "USMSFT", "ARCA", 0), pf::DROPEFFECT_COPY, pf::POINT{10, 10}));
    ASSERT_TRUE(PumpUntil([&] { return std::string(box->GetSymbolKey()) == "USMSFT"; }));
    TypeSymbol(box->m_SymbolEdit, "IBM");
    ASSERT_TRUE(PumpUntil([&] { return std::string(box->GetSymbolKey()) == "USIBM"; }));
    ASSERT_TRUE(PumpUntil([&] { return arca->GetSymbol() == "USIBM"; })) << "the linked book shows " << arca->GetSymbol();
    EXPECT_TRUE(ServerGot("A,4,1,USIBM"));
    EXPECT_TRUE(ServerGot("D,4,1,USMSFT")) << "the book left its old symbol";
    ASSERT_TRUE(PumpUntil([&] { return arca->BidList().GetCount() > 0 && !arca->IsSnapshotAwaited(); }));

    // Closed as its frame is closed: the registry slot, the subscription and the server's feed go.
    pf::FrameWnd* frame = arca->GetParentFrame();
    ASSERT_NE(frame, nullptr);
    pf::PostMessage(frame->GetSafeHwnd(), pf::WM_CLOSE, 0, 0);
    ASSERT_TRUE(PumpUntil([] { return OpenCount(WindowKind::ARCA) == 0; }));
    EXPECT_FALSE(g_MainSubscriptions.HasMask("USIBM", kSubArcaBook));
    EXPECT_FALSE(g_MainSubscriptions.HasMask("USMSFT", kSubArcaBook));
    EXPECT_TRUE(ServerGot("D,4,1,USIBM")) << "the server still feeds the closed book";
}

// The server writes a snapshot's prices in their shortest form ("36.85") and its updates with
// four decimals ("36.8800"): each book's price column shows every row one way, four decimals
// (an INCA opening order "OPNG").
TEST_F(BooksE2eTest, EveryBookShowsItsSnapshotAndItsUpdatesInOnePriceFormat) {
    SimConfig config;
    config.ratePerSecond = 100;
    StartSim(std::move(config));
    ASSERT_TRUE(LogIn());
    struct Book {
        const char* name;
        CEcnBookView* view;
        std::function<std::vector<std::string>()> prices;
    };
    auto column = [](auto& list) {
        std::vector<std::string> out;
        for (int i = 0; i < list.GetCount(); ++i) out.push_back(list.GetRowText(i, 1));
        return out;
    };
    auto both = [column](auto* v) {
        return [v, column] {
            auto p = column(v->BidList());
            for (std::string& a : column(v->AskList())) p.push_back(std::move(a));
            return p;
        };
    };
    auto* arca = Open<CARCA>(GetWindowKindInfo(WindowKind::ARCA).kindName, WindowKind::ARCA);
    auto* inet = Open<CECNBooksISLDView>(GetWindowKindInfo(WindowKind::ISLD).kindName, WindowKind::ISLD);
    auto* nyse = Open<CNYSE>(GetWindowKindInfo(WindowKind::NYSE).kindName, WindowKind::NYSE);
    auto* inca = Open<CREDI>(GetWindowKindInfo(WindowKind::INCA).kindName, WindowKind::INCA);
    ASSERT_TRUE(arca && inet && nyse && inca);
    std::vector<Book> books = {{"ARCA", arca, both(arca)}, {"INET", inet, both(inet)}, {"NYSE", nyse, both(nyse)}, {"INCA", inca, both(inca)}};
    for (Book& b : books) {
        ASSERT_TRUE(PumpUntil([&] { return b.view->IsInitialised(); }));
        TypeSymbol(b.view->SymbolEntry(), "MSFT");
    }
    for (Book& b : books) {
        ASSERT_TRUE(PumpUntil([&] { return b.view->GetSymbol() == "USMSFT" && !b.view->IsSnapshotAwaited(); }));
        const uint64_t applied = b.view->Applied();
        ASSERT_TRUE(PumpUntil([&] { return b.view->Applied() >= applied + 20 && b.prices().size() > 2; }));
    }
    const std::regex fourDecimals(R"(\d+\.\d{4})");
    for (Book& b : books) {
        SCOPED_TRACE(b.name);
        for (const std::string& p : b.prices())
            EXPECT_TRUE(std::regex_match(p, fourDecimals) || p == "OPNG") << "\"" << p << "\"";
    }
}

}  // namespace
