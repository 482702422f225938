// The local link server end to end: a frame from a loopback client reaches a real stock box,
// one that the real main frame opens on the server's request when none is open, and then the
// box that is open. The test thread is the user-interface thread.
#include <gtest/gtest.h>

#include <string>

#include "net/LocalLinkServer.h"
#include "net/Subscriptions.h"
#include "platform/net/BlockingSocket.h"
#include "shell/controls/WindowRegistry.h"
#include "stockbox/StockBox.h"
#include "stockbox/StockBoxKind.h"
#include "tests/e2e/E2eApp.h"

namespace {

std::string Frame(const std::string& body) { return "\x01" + body + "\x03"; }

class LinkServerE2eTest : public e2e::ClientFixture {
protected:
    void RegisterKinds() override {
        RegisterStockBoxKind();
        // Any free port: tests may run side by side.
        SetLocalLinkPort(0);
    }
    void AfterFrameClosed() override { SetLocalLinkPort(CLocalLinkServer::kDefaultPort); }

    static int OpenBoxes() { return GetWindowRegistry(WindowKind::Stocks).OpenCount(); }
    static CStockBox* FirstBox() {
        CWindowRegistry& reg = GetWindowRegistry(WindowKind::Stocks);
        pf::CsGuard g(reg.Lock());
        for (int i = 0; i < reg.Limit(); ++i)
            if (auto* b = dynamic_cast<CStockBox*>(reg.WindowAtLocked(i))) return b;
        return nullptr;
    }
};

TEST_F(LinkServerE2eTest, ASymbolReachesTheStockBoxTheMainFrameOpensAndThenTheOpenOne) {
    StartSim();
    ASSERT_TRUE(LogIn());
    ASSERT_TRUE(g_LocalLinkServer.IsRunning());
    ASSERT_NE(g_LocalLinkServer.Port(), 0);
    ASSERT_EQ(OpenBoxes(), 0);

    pf::BlockingSocket client;
    ASSERT_TRUE(client.Connect("127.0.0.1", g_LocalLinkServer.Port(), 2000));
    ASSERT_TRUE(client.Send(Frame("S,S,USMSFT")));
    ASSERT_TRUE(PumpUntil([] {
        CStockBox* box = FirstBox();
        return box != nullptr && box->GetEditKey() == "USMSFT";
    })) << "boxes " << OpenBoxes();
    CStockBox* box = FirstBox();
    EXPECT_EQ(box->m_SymbolEdit.GetWindowText(), "MSFT");
    EXPECT_STREQ(box->GetSymbolKey(), "USMSFT");
    EXPECT_TRUE(g_MainSubscriptions.HasMask("USMSFT", kSubLevel1));

    // With a box open, the next symbol goes to it; no other box opens.
    ASSERT_TRUE(client.Send(Frame("S,S,USIBM")));
    ASSERT_TRUE(PumpUntil([&] { return box->GetEditKey() == "USIBM"; }));
    EXPECT_EQ(OpenBoxes(), 1);
    EXPECT_FALSE(g_MainSubscriptions.HasMask("USMSFT", kSubLevel1));
    EXPECT_TRUE(PumpUntil([] { return g_LocalLinkServer.Counts().framesHandled == 2; }));
}

}  // namespace
