// Bytes a client sends to the simulated servers: through each server's descrambling and
// request cutter, and every request reader of the simulator, which never read past a frame and
// accept only what their composers could have written.
// link: sim net platform_threads platform_base
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "net/PasswordTransform.h"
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
    (void)IsHeartbeat(f);
    (void)SessionReplyCode(f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const CWireScrambler scrambler;
    ReadAll(std::string_view(reinterpret_cast<const char*>(data), size));  // the readers on raw bytes
    for (auto c : {ServerConnection::Gateway, ServerConnection::Main, ServerConnection::Option, ServerConnection::Chart}) {
        CRequestCutter cutter(c, scrambler);
        cutter.Feed(data, size, [](std::string_view f) {
            FUZZ_CHECK(f.size() >= 3 && f.size() <= static_cast<size_t>(kMaxRequestLength));
            FUZZ_CHECK(f.front() == '\x01' && f.back() == '\x03');
            ReadAll(f);
        });
    }
    return 0;
}
