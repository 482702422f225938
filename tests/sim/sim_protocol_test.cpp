/*
 * Pins the text frames that clients and the simulated servers exchange, and how a received byte
 * stream is cut back into requests. Most tests compose a frame, compare it byte for byte with a
 * literal, then read it back into a message struct, so a matching mistake in composer and reader
 * still shows. Composers return an empty optional for values that do not fit the format, and
 * readers return false for malformed frames. The last test feeds scrambled bytes in pieces to a
 * request cutter and collects what comes out. No sockets or server are involved.
 */
#include <gtest/gtest.h>

#include "net/FieldHelpers.h"
#include "sim/RequestCutter.h"
#include "sim/SimProtocol.h"

namespace {

const std::string kSoh(1, '\x01');
const std::string kEtx(1, '\x03');
// Wraps a body in its start and end bytes. The start byte is offset 0, so body character i sits at
// frame offset i + 1 in the checks below.
std::string F(const std::string& body) { return kSoh + body + kEtx; }

TEST(SimProtocol, LoginRequestRoundTripsAndHasTheClientsLayout) {
    const auto f = ComposeLoginRequest("alice", "pw");
    ASSERT_TRUE(f);
    // The expected text is a literal rather than a second composed frame, so a layout change fails
    // here even if the reader was changed to match.
    EXPECT_EQ(*f, F("l1alice,pw,3"));
    CLoginRequest r;
    ASSERT_TRUE(ReadLoginRequest(*f, r));
    EXPECT_EQ(r.user, "alice");
    EXPECT_EQ(r.password, "pw");
    EXPECT_EQ(r.version, "3");
    EXPECT_FALSE(ComposeLoginRequest("a,b", "pw"));  // a separator can never reach the frame
}

TEST(SimProtocol, MalformedRequestsAreRejected) {
    CLoginRequest login;
    std::string account;
    CSubscriptionRequest sub;
    CPrintsHistoryRequest prints;
    // In order: missing fields, a wrong digit after the l, an empty user, a fourth field, no end
    // byte, and a user of 21 characters.
    for (const std::string& bad : {F("l1alice"), F("l2alice,pw,3"), F("l1,pw,3"), F("l1a,b,3,4"), std::string("\x01l1a,b,3"),
                                   F("l1" + std::string(21, 'u') + ",p,3")})
        EXPECT_FALSE(ReadLoginRequest(bad, login)) << bad;
    // An empty account, a separator inside the account, and an account of 20 characters.
    for (const std::string& bad : {F("s"), F("sA,B"), F("s" + std::string(20, 'a'))})
        EXPECT_FALSE(ReadSelectAccountRequest(bad, account)) << bad;
    // In order: empty symbol, kind 8, flag 2, a missing comma after A, a comma inside the symbol,
    // a 20-character symbol, and a letter that is neither A nor D.
    for (const std::string& bad : {F("A,1,1,"), F("A,8,1,MSFT"), F("A,1,2,MSFT"), F("A1,1,MSFT"), F("A,1,1,MS,FT"),
                                   F("A,1,1," + std::string(20, 'X')), F("Q,1,1,MSFT")})
        EXPECT_FALSE(ReadSubscriptionRequest(bad, sub)) << bad;
    // No symbol, an unknown kind, and a kind left out, where the M of MSFT lands in the kind's
    // place.
    for (const std::string& bad : {F("T0"), F("T9MSFT"), F("TMSFT")}) EXPECT_FALSE(ReadPrintsHistoryRequest(bad, prints)) << bad;
}

TEST(SimProtocol, SubscriptionRequestsReadWhatTheWireCoreComposes) {
    CSubscriptionRequest r;
    ASSERT_TRUE(ReadSubscriptionRequest(F("A,6,0,IBM"), r));
    EXPECT_TRUE(r.subscribe);
    // The kind stays a character while the flag becomes a number, hence '6' against 0.
    EXPECT_EQ(r.kindDigit, '6');
    EXPECT_EQ(r.flag, 0);
    EXPECT_EQ(r.symbol, "IBM");
    // A leading D is the unsubscription; r is reused, so subscribe must be overwritten from true
    // to false.
    ASSERT_TRUE(ReadSubscriptionRequest(F("D,2,1,MSFT"), r));
    EXPECT_FALSE(r.subscribe);
    CPrintsHistoryRequest p;
    ASSERT_TRUE(ReadPrintsHistoryRequest(F("T2ESZ6"), p));
    EXPECT_EQ(p.kind, '2');
    EXPECT_EQ(p.symbol, "ESZ6");
}

TEST(SimProtocol, ServerAddressRoundTripAndLimits) {
    CServerAddressMsg m{'2', "127.0.0.1", 40001};
    const auto f = ComposeServerAddress(m);
    ASSERT_TRUE(f);
    EXPECT_EQ(*f, F("2127.0.0.1:40001"));
    CServerAddressMsg r;
    ASSERT_TRUE(ReadServerAddress(*f, r));
    EXPECT_EQ(r.which, '2');
    EXPECT_EQ(r.host, "127.0.0.1");
    EXPECT_EQ(r.port, 40001);
    // The servers are numbered '0' to '2', so '3' is refused although host and port are fine.
    EXPECT_FALSE(ComposeServerAddress({'3', "h", 1}));
    EXPECT_FALSE(ComposeServerAddress({'0', std::string(24, 'h'), 1}));  // the client keeps 23
    // The port may be neither missing nor above 65535, and the host may not be empty.
    EXPECT_FALSE(ReadServerAddress(F("0host:"), r));
    EXPECT_FALSE(ReadServerAddress(F("0host:70000"), r));
    EXPECT_FALSE(ReadServerAddress(F("0:80"), r));
}

// The client reads the acceptance at fixed offsets and comma fields of the whole frame.
TEST(SimProtocol, SessionAcceptedSitsAtTheOffsetsTheClientReads) {
    CSessionAcceptedMsg m;
    m.hour = 9;
    m.minute = 30;
    m.second = 5;
    m.month = 12;
    m.day = 14;
    m.year = 2026;
    m.sessionFlag = '1';
    m.sessionClass = 'B';
    m.currency = "JPY";
    const auto f = ComposeSessionAccepted(m);
    ASSERT_TRUE(f);
    // Time parts are two digits with one byte between them (3, 6, 9), while month, day and year
    // run together from offset 12. The values 9 and 5 show that the zero padding is there; without
    // it everything behind would shift.
    EXPECT_EQ(f->substr(3, 2), "09");
    EXPECT_EQ(f->substr(6, 2), "30");
    EXPECT_EQ(f->substr(9, 2), "05");
    EXPECT_EQ(f->substr(12, 2), "12");
    EXPECT_EQ(f->substr(14, 2), "14");
    EXPECT_EQ(f->substr(16, 4), "2026");
    char field[16];
    // Fields are split at commas across the whole frame, so the part before the first comma, time
    // and date included, counts as field 0.
    ExtractField(f->data(), static_cast<int>(f->size()), 1, field, 1);
    EXPECT_STREQ(field, "1");
    ExtractField(f->data(), static_cast<int>(f->size()), 3, field, 7);
    EXPECT_STREQ(field, "JPY");
    CSessionAcceptedMsg r;
    ASSERT_TRUE(ReadSessionAccepted(*f, r));
    EXPECT_EQ(r.year, 2026);
    EXPECT_EQ(r.sessionClass, 'B');
    // The other values were composed successfully above, so the hour alone causes this refusal.
    m.hour = 24;
    EXPECT_FALSE(ComposeSessionAccepted(m));
}

TEST(SimProtocol, SessionTicketCarriesPermissionsAsHexAtOffsetFour) {
    const auto f = ComposeSessionTicket({0x04000000u, "SIM7"});
    ASSERT_TRUE(f);
    // Start byte, L, q and comma fill offsets 0 to 3, which puts the eight zero-padded hex digits
    // at 4 to 11.
    EXPECT_EQ(*f, F("Lq,04000000,SIM7"));
    EXPECT_EQ(SessionReplyCode(*f), 'q');
    CSessionTicketMsg r;
    ASSERT_TRUE(ReadSessionTicket(*f, r));
    EXPECT_EQ(r.permissions, 0x04000000u);
    EXPECT_EQ(r.token, "SIM7");
    // With a 120-character token the frame would be 1 + 3 + 8 + 1 + 120 + 1 = 134 bytes.
    EXPECT_FALSE(ComposeSessionTicket({0, std::string(120, 't')}));  // past the client's 127 bytes
    EXPECT_FALSE(ReadSessionTicket(F("Lq,0400000G,x"), r));
    EXPECT_EQ(ComposeAccountSelection(), F("L6"));
    EXPECT_EQ(ComposeAccountSelection(true), F("L9"));
    std::string account;
    ASSERT_TRUE(ReadAccountEntry(*ComposeAccountEntry("ACC1"), account));
    EXPECT_EQ(account, "ACC1");
}

TEST(SimProtocol, RefusalsCarryOnlyWhatTheirCodeReads) {
    // These codes go out bare, with nothing after the letter or digit.
    for (char code : std::string("23478BCEFGH")) EXPECT_EQ(ComposeRefusal(code), F(std::string("L") + code)) << code;
    EXPECT_EQ(ComposeRefusal('D'), F("LD0"));  // no days left: the password expired
    EXPECT_EQ(ComposeRefusal('D', "7"), F("LD7"));
    // The client reads the end flag at offset 4 and the text from offset 6.
    const auto z = ComposeRefusal('Z', "closed today");
    ASSERT_TRUE(z);
    EXPECT_EQ(*z, F("LZ,0,closed today"));
    EXPECT_EQ((*z)[4], '0');
    // Passing false as the third argument turns the flag at offset 4 from '0' into '1'.
    EXPECT_EQ(ComposeRefusal('Z', "note", false), F("LZ,1,note"));
    // '5' is the code of the session acceptance, so it cannot be sent as a refusal.
    EXPECT_FALSE(ComposeRefusal('5'));
    EXPECT_FALSE(ComposeRefusal('A'));
    // A comma would split the text field, and 101 characters exceed its limit; the nine digits
    // below are likewise too many for D.
    EXPECT_FALSE(ComposeRefusal('Z', "a,b"));
    EXPECT_FALSE(ComposeRefusal('Z', std::string(101, 't')));
    EXPECT_FALSE(ComposeRefusal('D', "123456789"));
}

TEST(RequestCutter, UndoesTheClientsScramblingAndBoundsEachRequest) {
    const CWireScrambler w;
    CRequestCutter cutter(ServerConnection::Main, w);
    std::vector<std::string> got;
    // Copies each view into a string, so the checks do not depend on how long the cutter keeps its
    // bytes.
    auto sink = [&](std::string_view f) { got.emplace_back(f); };
    // A heartbeat with its trailing NUL, a request split in two pieces, noise between frames.
    const std::string stream = w.ScrambleForSend(ServerConnection::Main, std::string("\x01@\x03\0", 4) + "xx" + F("A,1,1,MSFT"));
    // Nine bytes are the heartbeat (4), the noise (2) and the first three bytes of the request,
    // its start byte, A and comma. The cutter has to keep those three until the second call.
    cutter.Feed(stream.data(), 9, sink);
    cutter.Feed(stream.data() + 9, stream.size() - 9, sink);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0], F("@"));
    EXPECT_EQ(got[1], F("A,1,1,MSFT"));

    got.clear();
    // 2046 characters plus the two framing bytes make 2048, the longest request let through; one
    // more is dropped whole.
    const std::string longest = F(std::string(2046, 'a'));
    const std::string tooLong = F(std::string(2047, 'a'));
    // The overlong request goes first, so the two behind it show that the cutter finds the next
    // start byte again.
    const std::string s = w.ScrambleForSend(ServerConnection::Main, tooLong + longest + F("@"));
    cutter.Feed(s.data(), s.size(), sink);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].size(), 2048u);
    EXPECT_EQ(got[1], F("@"));
    EXPECT_EQ(cutter.Overlong(), 1u);
}

}  // namespace
