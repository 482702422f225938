// The local services as the application starts them: the quote exchange's clock item tells the
// market clock the servers set, not this machine's time.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include "appcore/Subsystems.h"
#include "net/LocalLinkServer.h"
#include "platform/dde/DdeClient.h"
#include "shell/MarketHours.h"

namespace {

namespace fs = std::filesystem;

class LocalServicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/kv_services_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        const char* old = std::getenv("XDG_RUNTIME_DIR");
        if (old != nullptr) oldRuntime = old;
        // The quote exchange's socket goes below the runtime folder: a private one.
        ::setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
        SetLocalLinkPort(0);
        g_MarketHours.Reset();
    }
    void TearDown() override {
        subsystems.StopLocalServices();
        SetLocalLinkPort(CLocalLinkServer::kDefaultPort);
        g_MarketHours.Reset();
        if (oldRuntime) {
            ::setenv("XDG_RUNTIME_DIR", oldRuntime->c_str(), 1);
        } else {
            ::unsetenv("XDG_RUNTIME_DIR");
        }
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    // The next clock value advised to the client, the main frame's timer running meanwhile.
    std::optional<std::string> NextClock(pf::DdeClient& client) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < end) {
            subsystems.QuoteServerTick();
            if (auto push = client.WaitPush(20)) {
                std::string v = push->bytes;
                while (!v.empty() && (v.back() == '\0' || v.back() == '\n' || v.back() == '\r')) v.pop_back();
                return v;
            }
        }
        return std::nullopt;
    }

    fs::path dir;
    std::optional<std::string> oldRuntime;
    CAppSubsystems subsystems;
};

TEST_F(LocalServicesTest, TheQuoteExchangeClockIsTheMarketClock) {
    // A market clock far from any local time the test could run at.
    ASSERT_TRUE(g_MarketHours.SetClock("US", 3, 4, 5, 2024, 3, 15));
    ASSERT_TRUE(g_MarketHours.SetClock("GB", 13, 14, 15, 2024, 3, 15));   // not the US clock
    subsystems.StartLocalServices("alice");

    pf::DdeClient client;
    std::string error;
    ASSERT_TRUE(client.Open((dir / "kestrelvane" / "dde.sock").string(), &error)) << error;
    ASSERT_TRUE(client.Connect("alice", "refreshRate", &error)) << error;
    ASSERT_TRUE(client.Advise("r?millisec?100", pf::DdeFormat::Text, &error)) << error;
    EXPECT_EQ(NextClock(client).value_or("<none>"), "03:04:05");

    // The clock moves with the servers' clock messages.
    ASSERT_TRUE(g_MarketHours.SetClock("US", 22, 59, 58, 2024, 3, 15));
    std::optional<std::string> value;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end && (value = NextClock(client)) && *value == "03:04:05") {
    }
    EXPECT_EQ(value.value_or("<none>"), "22:59:58");
}

}  // namespace
