#pragma once
// Frames of the session and the gateway that the wire core does not define yet, with a reader
// and a composer each, plus readers of the requests the simulated servers answer. Pure
// functions; readers return false for anything that is not the frame they read.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "net/DispatchGateway.h"  // SRV_SERVER_ADDRESS, shared with the client
#include "net/ServerFrame.h"

// Longest session record the client keeps, SOH to ETX.
inline constexpr size_t kMaxSessionTicketLength = 127;

// ---- requests (client to server) --------------------------------------------------------------

// REQ_HEARTBEAT: SOH '@' ETX (the trailing NUL lies between frames).
bool IsHeartbeat(std::string_view frame);

// REQ_LOGIN: SOH 'l' '1' user ',' password ',' version ETX.
struct CLoginRequest {
    std::string user;
    std::string password;
    std::string version = "3";
};
std::optional<std::string> ComposeLoginRequest(std::string_view user, std::string_view password);
bool ReadLoginRequest(std::string_view frame, CLoginRequest& out);

// REQ_SELECT_ACCOUNT: SOH 's' account ETX.
std::optional<std::string> ComposeSelectAccountRequest(std::string_view account);
bool ReadSelectAccountRequest(std::string_view frame, std::string& account);

// REQ_CHANGE_PASSWORD ('g') is read with net/PasswordTransform.h, the client's own transform.

// REQ_SUBSCRIBE / REQ_UNSUBSCRIBE: SOH 'A'|'D' ',' digit ',' flag ',' symbol ETX.
struct CSubscriptionRequest {
    bool subscribe = true;
    char kindDigit = '1';
    int flag = 1;
    std::string symbol;
};
bool ReadSubscriptionRequest(std::string_view frame, CSubscriptionRequest& out);

// REQ_PRINTS_HISTORY: SOH 'T' kind symbol ETX, kind '0' stock, '1' option, '2' futures.
struct CPrintsHistoryRequest {
    char kind = '0';
    std::string symbol;
};
bool ReadPrintsHistoryRequest(std::string_view frame, CPrintsHistoryRequest& out);

// ---- session replies (main server, type 'L') --------------------------------------------------

// SOH 'L' code payload ETX; the code's own composers below are the ones to prefer.
std::optional<std::string> ComposeSessionReply(char code, std::string_view payload);
// The reply code (byte 2) of a session reply, or 0 when `frame` is not one.
char SessionReplyCode(std::string_view frame);

// '1': one account number.
std::optional<std::string> ComposeAccountEntry(std::string_view account);
bool ReadAccountEntry(std::string_view frame, std::string& account);

// '5': log-in accepted, with the market clock at fixed offsets (hour at 3, minute at 6,
// second at 9, month at 12, day at 14, year at 16), then comma fields 1 to 3 of the frame:
// the session flag digit, the session class and the base currency.
struct CSessionAcceptedMsg {
    int hour = 0, minute = 0, second = 0, month = 1, day = 1, year = 2000;
    char sessionFlag = '0';
    char sessionClass = 'A';
    std::string currency = "USD";  // at most 7 characters
};
std::optional<std::string> ComposeSessionAccepted(const CSessionAcceptedMsg& m);
bool ReadSessionAccepted(std::string_view frame, CSessionAcceptedMsg& out);

// '6' account selection; '9' selection followed by a forced password change.
std::string ComposeAccountSelection(bool thenChangePassword = false);

// The session reply codes that refuse or end a log-in, or refuse a password change:
// '2' '3' '4' '7' '8' 'B' 'C' 'D' 'E' 'F' 'G' 'H' 'Z'. (The accepted change is a bare 'A'.)
bool IsRefusalCode(char code);
// A refusal frame. 'D' carries the days left (`text`, "0" when empty: the password expired);
// 'Z' carries ",<0 ends the session|1 goes on>," and the text; the others carry nothing.
std::optional<std::string> ComposeRefusal(char code, std::string_view text = {}, bool serverTextEndsSession = true);

// 'q' the session record: SOH 'L' 'q' ',' permissions (8 hex digits) ',' token ETX. The client
// forwards it unchanged to the option and chart servers.
struct CSessionTicketMsg {
    uint32_t permissions = 0;
    std::string token;
};
std::optional<std::string> ComposeSessionTicket(const CSessionTicketMsg& m);
bool ReadSessionTicket(std::string_view frame, CSessionTicketMsg& out);

// The comma fields of a frame's body as views into it ("" gives one empty field).
std::vector<std::string_view> SplitFrameFields(std::string_view body);
