// Bytes a client sends to the simulated servers: through each server's descrambling and
// request cutter, and every request reader of the simulator, which never read past a frame and
// accept only what their composers could have written; and through the order server, whose
// every answer is a frame the client keeps.
// link: sim net platform_threads platform_base
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "net/PasswordTransform.h"
#include "sim/OrderServer.h"
#include "sim/RequestCutter.h"
#include "sim/SimProtocol.h"

#include "FuzzCheck.h"

namespace {

void ReadAll(std::string_view f) {
    CLoginRequest login;
    if (ReadLoginRequest(f, login)) {
        const auto again = ComposeLoginRequest(login.user, login.password);
        if (again && login.version == "3") FUZZ_CHECK(*again == f);
    }
    std::string account;
    if (ReadSelectAccountRequest(f, account)) FUZZ_CHECK(ComposeSelectAccountRequest(account) == std::string(f));
    if (const auto change = ReadChangePasswordRequest(f))
        for (const std::string* field : {&change->userName, &change->account, &change->oldPassword, &change->newPassword})
            FUZZ_CHECK(field->find(',') == std::string::npos);
    CSubscriptionRequest sub;
    if (ReadSubscriptionRequest(f, sub)) FUZZ_CHECK(!sub.symbol.empty() && sub.symbol.size() <= 19);
    CPrintsHistoryRequest prints;
    if (ReadPrintsHistoryRequest(f, prints)) FUZZ_CHECK(!prints.symbol.empty());
    CServerAddressMsg address;
    if (ReadServerAddress(f, address)) FUZZ_CHECK(address.port > 0 && address.port < 65536 && address.host.size() <= 23);
    CSessionAcceptedMsg accepted;
    if (ReadSessionAccepted(f, accepted)) FUZZ_CHECK(accepted.currency.size() <= 7);
    CSessionTicketMsg ticket;
    if (ReadSessionTicket(f, ticket)) FUZZ_CHECK(f.size() <= kMaxSessionTicketLength);
    COrderRequest order;
    if (ReadOrderRequest(f, order)) {
        FUZZ_CHECK(IsOrderKind(order.kind) && !order.orderId.empty() && order.symbol.find('|') == std::string::npos);
        COrderRequest again;
        if (const auto composed = ComposeOrderRequest(order)) FUZZ_CHECK(ReadOrderRequest(*composed, again) && again.orderId == order.orderId);
    }
    if (ReadCancelReplaceRequest(f, order)) FUZZ_CHECK(!order.orderId.empty());
    std::string id;
    if (ReadCancelRequest(f, id)) FUZZ_CHECK(!id.empty() && id.find(',') == std::string::npos);
    (void)IsHeartbeat(f);
    (void)SessionReplyCode(f);
}

// Every request through one order server with two sessions on the account; each answer must be
// a whole frame the client's main connection keeps.
void Orders(std::string_view f, COrderServer& server) {
    std::vector<SimOut> out;
    std::string why;
    const auto now = COrderServer::Clock::now();
    server.OnRequest(1, "ACC1", f, now, out, why);
    server.Poll(now + std::chrono::hours(1), out);
    for (const SimOut& o : out) {
        FUZZ_CHECK(o.frame.size() >= 3 && o.frame.size() <= kMaxMainFrame);
        FUZZ_CHECK(o.frame.front() == '\x01' && o.frame.back() == '\x03');
        FUZZ_CHECK(o.frame.find('\x03') == o.frame.size() - 1);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const CWireScrambler scrambler;
    SimOrderConfig config;
    config.defaultBehaviour.action = SimOrderAction::FillInParts;
    config.defaultBehaviour.parts = 3;
    config.defaultBehaviour.delay = std::chrono::milliseconds(10);
    COrderServer orders(config, [](const std::string&) { return SimInside{9.99, 10.01}; }, [] { return std::string("12:00:00"); });
    // An open order for cancels and replaces to find.
    std::vector<SimOut> ignored;
    std::string why;
    orders.OnRequest(1, "ACC1", "\x01S,USMSFT,,ACC1,5.0000,100,B,D,0,C,,LMT,ARCA,,0.0000,,u, ,1,@0.0000,,?19=USD\x03",
                     COrderServer::Clock::now(), ignored, why);
    Orders(std::string_view(reinterpret_cast<const char*>(data), size), orders);
    ReadAll(std::string_view(reinterpret_cast<const char*>(data), size));  // the readers on raw bytes
    for (auto c : {ServerConnection::Gateway, ServerConnection::Main, ServerConnection::Option, ServerConnection::Chart}) {
        CRequestCutter cutter(c, scrambler);
        cutter.Feed(data, size, [&](std::string_view f) {
            FUZZ_CHECK(f.size() >= 3 && f.size() <= static_cast<size_t>(kMaxRequestLength));
            FUZZ_CHECK(f.front() == '\x01' && f.back() == '\x03');
            ReadAll(f);
            if (c == ServerConnection::Main) Orders(f, orders);
        });
    }
    return 0;
}
