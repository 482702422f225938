// The prints-history ledger: requests numbered as they are queued by any send path, end rows
// counted as the dispatcher sees them, answers in flight forgotten at a reconnect.
#include <gtest/gtest.h>

#include <string>

#include "net/ConnectionRegistry.h"
#include "net/PrintsHistoryLedger.h"
#include "net/SendQueue.h"

namespace {

void DrainQueues() {
    for (CSendQueue* q : {&g_MainSendQueue, &g_OptionSendQueue, &g_ChartSendQueue}) {
        pf::CsGuard g(q->Lock());
        while (q->Pop() == 1) {
        }
    }
}

class PrintsHistoryLedgerTest : public ::testing::Test {
protected:
    void SetUp() override {
        DrainQueues();
        ResetPrintsHistoryLedger();
    }
    void TearDown() override { DrainQueues(); }
};

TEST_F(PrintsHistoryLedgerTest, RequestsAndEndRowsAreRecognised) {
    struct Request {
        const char* frame;
        int target;
        bool is;
        ServerConnection server;
        const char* symbol;
    } requests[] = {
        {"\x01T0USMSFT\x03", kTargetMain, true, ServerConnection::Main, "USMSFT"},
        {"\x01T2USZBZ6\x03", kTargetOption, true, ServerConnection::Option, "USZBZ6"},
        {"\x01T1.MSFT1\x03", kTargetOption, true, ServerConnection::Option, ".MSFT1"},
        {"\x01T0USMSFT\x03", kTargetOption, false, ServerConnection::Main, ""},  // wrong server
        {"\x01T2USZBZ6\x03", kTargetMain, false, ServerConnection::Main, ""},
        {"\x01T0\x03", kTargetMain, false, ServerConnection::Main, ""},
        {"\x01" "A,1,1,USMSFT\x03", kTargetMain, false, ServerConnection::Main, ""},
    };
    for (const Request& r : requests) {
        SCOPED_TRACE(r.frame);
        const auto key = PrintsHistoryRequestOf(r.frame, r.target);
        ASSERT_EQ(key.has_value(), r.is);
        if (!key) continue;
        EXPECT_EQ(key->server, r.server);
        EXPECT_EQ(key->symbol, r.symbol);
    }
    struct Row {
        const char* frame;
        const char* endOf;  // empty: not an end row
    } rows[] = {
        {"\x01IUSMSFT,@\x03", "USMSFT"},
        {"\x01WUSZBZ6,@\x03", "USZBZ6"},
        {"\x01IUSXYZQ,*\x03", "USXYZQ"},   // unknown symbol: the whole answer
        {"\x01IUSMSFT,$\x03", "USMSFT"},   // not permitted
        {"\x01IUSMSFT,N,ABC,10.01,100\x03", ""},
        {"\x01IUSMSFT,@,ABC,10.01,100\x03", ""},  // a print, whatever its exchange reads
        {"\x01I,@\x03", ""},
        {"\x01XUSMSFT,@\x03", ""},
    };
    for (const Row& r : rows) EXPECT_EQ(PrintsHistoryEndSymbol(r.frame), r.endOf) << r.frame;
}

// Every send path numbers the symbol's requests per server; ends move the answer on, never
// past what was asked; a reconnect counts the answers in flight as ended.
TEST_F(PrintsHistoryLedgerTest, RequestsAreNumberedAndEndsCounted) {
    ASSERT_TRUE(SendFrameToServer("\x01T0USMSFT\x03", kTargetMain));
    ASSERT_TRUE(SendFrameToServerOnce("\x01" "T0USMSFT\x03", kTargetMain));  // already queued: not counted
    EXPECT_EQ(SendPrintsHistoryRequest("\x01T0USMSFT\x03", kTargetMain), 1u);
    EXPECT_EQ(SendPrintsHistoryRequest("\x01T0USIBM\x03", kTargetMain), 0u);
    EXPECT_EQ(SendPrintsHistoryRequest("\x01T2USMSFT\x03", kTargetOption), 0u);  // the other server counts apart
    EXPECT_FALSE(SendPrintsHistoryRequest("\x01" "A,1,1,USMSFT\x03", kTargetMain));

    EXPECT_EQ(PrintsHistoryAnswer(ServerConnection::Main, "USMSFT"), 0u);
    NotePrintsHistoryRow(ServerConnection::Main, "\x01IUSMSFT,N,ABC,10.01,100\x03");
    NotePrintsHistoryRow(ServerConnection::Main, "\x01IUSIBM,@\x03");
    EXPECT_EQ(PrintsHistoryAnswer(ServerConnection::Main, "USMSFT"), 0u);
    for (int i = 0; i < 3; ++i) NotePrintsHistoryRow(ServerConnection::Main, "\x01IUSMSFT,@\x03");
    EXPECT_EQ(PrintsHistoryAnswer(ServerConnection::Main, "USMSFT"), 2u);  // two asked, two ended
    EXPECT_EQ(PrintsHistoryAnswer(ServerConnection::Main, "USIBM"), 1u);

    EXPECT_EQ(SendPrintsHistoryRequest("\x01T2USMSFT\x03", kTargetOption), 1u);
    NoteServerConnected(ServerConnection::Option);
    EXPECT_EQ(PrintsHistoryAnswer(ServerConnection::Option, "USMSFT"), 2u);
    EXPECT_EQ(SendPrintsHistoryRequest("\x01T2USMSFT\x03", kTargetOption), 2u);
    EXPECT_EQ(PrintsHistoryAnswer(ServerConnection::Main, "USMSFT"), 2u);
}

}  // namespace
