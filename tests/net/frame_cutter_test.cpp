/*
 * Checks that a byte stream read from a server is cut into whole frames running from SOH to ETX,
 * whatever the read boundaries. Tests feed plain text to a fixture, which scrambles it as that
 * connection's server would and passes it to the cutter; the callback collects each frame with its
 * connection tag. The last test bypasses the fixture and follows frames into a receive ring
 * instead.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/FrameCutter.h"

namespace {

struct Cut {
    std::string frame;
    char tag;
    bool operator==(const Cut&) const = default;
};

// Feeds plain frames as the server would put them on the wire (scrambled for the connection).
class CutterFixture {
public:
    explicit CutterFixture(ServerConnection c) : cutter(c, scrambler), connection(c) {}
    void Feed(const std::string& plain) {
        std::string wire = plain;
        CWireScrambler::Apply(scrambler.ServerTable(connection, WireDirection::Receive), wire.data(), wire.size());
        cutter.Feed(wire.data(), wire.size(), [this](const char* f, int n, char tag) { out.push_back({std::string(f, n), tag}); });
    }
    // Declared before the cutter because members are built in declaration order and the cutter's
    // constructor takes it.
    CWireScrambler scrambler;
    CFrameCutter cutter;
    ServerConnection connection;
    std::vector<Cut> out;
};

// The length counts SOH, type and ETX, so 5 gives two filler bytes. It must be at least 3, since
// the unsigned subtraction would wrap below that.
std::string Frame(char type, size_t totalLength) {
    std::string f(1, '\x01');
    f.push_back(type);
    f.append(totalLength - 3, 'x');
    f.push_back('\x03');
    return f;
}

TEST(FrameCutter, SplitReadsAndSeveralFramesPerRead) {
    CutterFixture t(ServerConnection::Main);
    // The literal is split after \x01 because a hex escape would otherwise swallow the following
    // 3AB as further digits.
    t.Feed("\x01" "3AB");
    t.Feed("C,1.5,10");
    EXPECT_TRUE(t.out.empty());
    // This one read ends the first frame, holds two whole ones and opens a fourth, which stays
    // back until its ETX arrives.
    t.Feed(",2\x03\x01" "6X\x03\x01" "2Y\x03\x01" "4");
    ASSERT_EQ(t.out.size(), 3u);
    EXPECT_EQ(t.out[0], (Cut{"\x01" "3ABC,1.5,10,2\x03", '1'}));
    EXPECT_EQ(t.out[1], (Cut{"\x01" "6X\x03", '1'}));
    EXPECT_EQ(t.out[2], (Cut{"\x01" "2Y\x03", '1'}));
    t.Feed("Z\x03");
    ASSERT_EQ(t.out.size(), 4u);
    EXPECT_EQ(t.out[3].frame, "\x01" "4Z\x03");
    EXPECT_EQ(t.cutter.FramesCut(), 4u);
}

TEST(FrameCutter, GarbageBeforeAndBetweenFramesAndRestartOnSoh) {
    CutterFixture t(ServerConnection::Option);
    // Text outside a frame is skipped even when it holds an ETX, and 6partial is abandoned because
    // a new SOH arrives before its end.
    t.Feed("junk\x03more\x01" "6partial\x01" "3kept\x03garbage\x03\x01" "2ok\x03");
    ASSERT_EQ(t.out.size(), 2u);
    EXPECT_EQ(t.out[0], (Cut{"\x01" "3kept\x03", '2'}));
    EXPECT_EQ(t.out[1], (Cut{"\x01" "2ok\x03", '2'}));
}

TEST(FrameCutter, ByteLimitsPerConnection) {
    struct Case {
        ServerConnection c;
        size_t kept, lost;
        char tag;
    };
    // The limits include SOH and ETX: on Main 506 bytes pass and 507 are lost, elsewhere 508 and
    // 509.
    for (const Case& k : {Case{ServerConnection::Main, 506, 507, '1'}, Case{ServerConnection::Option, 508, 509, '2'},
                          Case{ServerConnection::Chart, 508, 509, '3'}, Case{ServerConnection::Gateway, 508, 509, '0'}}) {
        SCOPED_TRACE(k.kept);
        CutterFixture t(k.c);
        t.Feed(Frame('6', k.kept));
        t.Feed(Frame('6', k.lost));
        t.Feed(Frame('6', 5));  // the stream recovers at the next SOH
        ASSERT_EQ(t.out.size(), 2u);
        EXPECT_EQ(t.out[0].frame.size(), k.kept);
        EXPECT_EQ(t.out[0].tag, k.tag);
        EXPECT_EQ(t.out[1].frame.size(), 5u);
        EXPECT_EQ(t.cutter.OverlongFrames(), 1u);
    }
}

TEST(FrameCutter, OverlongFrameWithoutSohAfterItStaysLost) {
    CutterFixture t(ServerConnection::Main);
    std::string longFrame = Frame('6', 600);
    // Each half is below the limit of 506, so the length has to be carried across reads. The
    // tail's ETX must not yield a frame either.
    t.Feed(longFrame.substr(0, 300));
    t.Feed(longFrame.substr(300));
    EXPECT_TRUE(t.out.empty());
}

TEST(FrameCutter, SessionRepliesOnlyFromTheMainServer) {
    for (auto c : {ServerConnection::Gateway, ServerConnection::Main, ServerConnection::Option, ServerConnection::Chart}) {
        CutterFixture t(c);
        t.Feed("\x01L1,accepted\x03\x01" "6A\x03");
        if (c == ServerConnection::Main) {
            ASSERT_EQ(t.out.size(), 2u);
            EXPECT_EQ(t.out[0].frame[1], 'L');
        } else {
            ASSERT_EQ(t.out.size(), 1u);
            EXPECT_EQ(t.out[0].frame[1], '6');
            EXPECT_EQ(t.cutter.SessionRepliesDropped(), 1u);
        }
    }
}

TEST(FrameCutter, FramesWithoutTypeByteAreDropped) {
    CutterFixture t(ServerConnection::Main);
    // SOH directly followed by ETX is counted as short, while three bytes with a type and no body
    // are the smallest frame kept.
    t.Feed("\x01\x03\x01" "6\x03");
    ASSERT_EQ(t.out.size(), 1u);
    EXPECT_EQ(t.out[0].frame, "\x01" "6\x03");
    EXPECT_EQ(t.cutter.ShortFrames(), 1u);
}

TEST(FrameCutter, GatewayIsPlainAndFeedsTheRing) {
    CWireScrambler s;
    CFrameCutter cutter(ServerConnection::Gateway, s);
    CInboundRing ring(8);
    pf::CriticalSection lock;
    const std::string plain = "\x01" "0127.0.0.1:40001\x03\x01" "2127.0.0.1:40003\x03";
    // The bytes go in unscrambled and must come out unchanged.
    cutter.FeedToRing(plain.data(), plain.size(), ring, lock);
    CInboundMessage m;
    ASSERT_TRUE(ring.Take(m));
    EXPECT_EQ(std::string(m.text, static_cast<size_t>(m.length)), "\x01" "0127.0.0.1:40001\x03");
    EXPECT_EQ(m.tag, '0');
    EXPECT_EQ(m.text[m.length], '\0');
    ASSERT_TRUE(ring.Take(m));
    EXPECT_EQ(m.text[1], '2');
    EXPECT_FALSE(ring.Take(m));
}

}  // namespace
