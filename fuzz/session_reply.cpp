// Arbitrary session replies of the main server through the session handler, with every modal
// dialog and message box answered by a responder that cancels: nothing crashes, the stores stay
// within their sizes, and the session record is kept only as a whole frame.
// link: shell trading net chartdata shell_controls res platform_ui_doc platform_ui_dlg platform_ui_controls platform_ui platform_net platform_gdi platform_threads platform_base
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "net/SendQueue.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/WndTypes.h"
#include "platform/ui/dlg/ModalHost.h"
#include "res/Resources.h"
#include "shell/Session.h"
#include "shell/controls/SessionState.h"

#include "FuzzCheck.h"

namespace {

void Drain(CSendQueue& q) {
    pf::CsGuard g(q.Lock());
    while (q.Pop()) {
    }
}

struct Setup {
    Setup() {
        res::RegisterAll();
        pf::SetModalResponder([](pf::ModalRequest&) -> pf::INT_PTR { return pf::IDCANCEL; });
    }
    pf::MessageLoop loop;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Setup setup;
    if (size < 1) return 0;
    // The first byte picks the session's state; the rest is the reply's payload after 'L'.
    g_LoggedIn.store(data[0] & 1);
    g_AccountSwitchRequested.store((data[0] >> 1) & 1);
    if (data[0] & 4) g_RequestedAccount.Set("ACC1");
    std::string frame = "\x01L";
    frame.append(reinterpret_cast<const char*>(data + 1), size - 1);
    frame += '\x03';
    if (frame.size() > 2000) frame.resize(2000);
    short len = static_cast<short>(frame.size());
    g_SessionHandler.HandleSessionReply(frame.data(), &len);
    setup.loop.PumpPending();

    FUZZ_CHECK(g_AccountList.Count() <= CAccountTable::kMaxAccounts);
    for (const std::string& a : g_AccountList.Snapshot()) FUZZ_CHECK(a.size() <= kMaxAccountNumberLength);
    const std::string ticket = g_SessionTicket.Get();
    FUZZ_CHECK(ticket.empty() || (ticket.front() == '\x01' && ticket.back() == '\x03' &&
                                  ticket.size() <= kMaxSessionRecordLength));

    ResetSessionState();
    ResetSessionReplies();
    g_AccountList.Clear();
    g_RequestedAccount.Clear();
    for (CSendQueue* q : {&g_MainSendQueue, &g_OptionSendQueue, &g_ChartSendQueue}) Drain(*q);
    return 0;
}
