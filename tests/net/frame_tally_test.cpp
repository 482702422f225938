// The frame tally's kinds: each frame of the main server is counted as protected exactly when
// the receive ring protects it, and a window ring's loss as protected exactly when that ring
// would have kept it; a table of typical frames names their kinds; and the counts move at the
// three points of the way in only while the tally is on.
#include <gtest/gtest.h>

#include <string>

#include "net/Dispatcher.h"
#include "net/FrameCutter.h"
#include "net/InboundRing.h"
#include "net/ServerFrame.h"
#include "shell/controls/FrameTally.h"
#include "shell/controls/MessageRing.h"

namespace {

std::string Frame(unsigned char type, const std::string& rest = "MSFT,1") {
    return std::string("\x01") + static_cast<char>(type) + rest + "\x03";
}

TEST(FrameTally, ProtectedKindsAreExactlyWhatTheRingsNeverDrop) {
    for (int t = 1; t < 256; ++t) {
        const std::string f = Frame(static_cast<unsigned char>(t));
        const int n = static_cast<int>(f.size());
        EXPECT_EQ(IsProtectedKind(KindOfFrame('1', f.data(), n)), IsProtectedFrame('1', static_cast<unsigned char>(t)))
            << "main server type 0x" << std::hex << t;
        EXPECT_FALSE(IsProtectedKind(KindOfFrame('2', f.data(), n))) << "option server type 0x" << std::hex << t;
        EXPECT_EQ(IsProtectedKind(KindOfFrame(0, f.data(), n)), ClassifyMessage(f.data(), n) == MessageClass::Protected)
            << "window message type 0x" << std::hex << t;
    }
    // A window's own messages (no SOH) are kept whatever their second byte.
    for (const std::string internal : {"\x05" "2internal", "\x05" "Jx"})
        EXPECT_TRUE(IsProtectedKind(KindOfFrame(0, internal.data(), static_cast<int>(internal.size())))) << internal;
}

TEST(FrameTally, TypicalFramesHaveTheirKinds) {
    const struct {
        char tag;
        unsigned char type;
        FrameKind kind;
    } cases[] = {
        {'0', '0', FrameKind::Session},   {'1', '2', FrameKind::Trade},     {'1', '3', FrameKind::Quote},
        {'1', '4', FrameKind::Quote},     {'1', '6', FrameKind::Quote},     {'1', 'J', FrameKind::Book},
        {'1', 'K', FrameKind::Book},      {'1', 'H', FrameKind::Book},      {'1', 'M', FrameKind::OtherMarket},
        {'1', 'L', FrameKind::Session},   {'1', 'k', FrameKind::Session},   {'1', 'o', FrameKind::Order},
        {'1', 0xC6, FrameKind::Order},    {'1', 'e', FrameKind::Execution}, {'1', 'd', FrameKind::Execution},
        {'1', 'a', FrameKind::Account},   {'1', 0x11, FrameKind::Account},  {'1', 'w', FrameKind::OtherProtected},
        {'2', '2', FrameKind::Trade},     {'2', '3', FrameKind::Quote},     {'2', 'J', FrameKind::Book},
        {'3', 'T', FrameKind::Chart},     {0, '2', FrameKind::Trade},       {0, 'e', FrameKind::Execution},
    };
    for (const auto& c : cases) {
        const std::string f = Frame(c.type);
        EXPECT_EQ(KindOfFrame(c.tag, f.data(), static_cast<int>(f.size())), c.kind)
            << "tag " << (c.tag ? c.tag : '-') << " type " << c.type << " is " << FrameKindName(KindOfFrame(c.tag, f.data(), static_cast<int>(f.size())));
    }
}

TEST(FrameTally, CountsTheWayInOnlyWhileOn) {
    const auto kTrade = static_cast<size_t>(FrameKind::Trade);
    const auto kExec = static_cast<size_t>(FrameKind::Execution);
    const auto at = [](const FrameTally& t, FrameStage s, size_t k) { return t[static_cast<size_t>(s)][k]; };
    const std::string trade = Frame('2', "USMSFT,Q,1.00,100,5P_,100");
    const std::string exec = Frame('e', "1,2,3");

    auto run = [&] {
        const CWireScrambler scrambler;
        CFrameCutter cutter(ServerConnection::Main, scrambler);
        std::string wire = trade + exec;
        // The cutter undoes the client's receive scrambling; scramble as the server would.
        CWireScrambler::Apply(scrambler.ServerTable(ServerConnection::Main, WireDirection::Receive), wire.data(), wire.size());
        cutter.FeedToInboundRing(wire.data(), wire.size());
        CPutDataToWindowThread dispatcher;
        while (dispatcher.RunBatchPass() > 0) {
        }
        CMessageRing ring(CMessageRing::kMinCapacity);
        for (int i = 0; i < CMessageRing::kMinCapacity; ++i) ring.Put(trade);  // the last one pushes out the first
    };

    g_FrameTallyOn.store(false);
    const FrameTally before = ReadFrameTally();
    run();
    EXPECT_EQ(ReadFrameTally(), before) << "nothing is counted while the tally is off";

    g_FrameTallyOn.store(true);
    run();
    g_FrameTallyOn.store(false);
    const FrameTally after = ReadFrameTally();
    EXPECT_EQ(at(after, FrameStage::Received, kTrade) - at(before, FrameStage::Received, kTrade), 1u);
    EXPECT_EQ(at(after, FrameStage::Received, kExec) - at(before, FrameStage::Received, kExec), 1u);
    EXPECT_EQ(at(after, FrameStage::Dispatched, kTrade) - at(before, FrameStage::Dispatched, kTrade), 1u);
    EXPECT_EQ(at(after, FrameStage::Dispatched, kExec) - at(before, FrameStage::Dispatched, kExec), 1u);
    EXPECT_EQ(at(after, FrameStage::WindowLost, kTrade) - at(before, FrameStage::WindowLost, kTrade), 1u);
    EXPECT_EQ(at(after, FrameStage::WindowLost, kExec), at(before, FrameStage::WindowLost, kExec));
}

}  // namespace
