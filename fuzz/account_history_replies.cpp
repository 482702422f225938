// The history replies 'e', 's', 'i' and 'p' with arbitrary fields, as the account manager's
// pages show them, and the simulated server's reading of the "V" and "U" queries. Whatever the
// fields hold, a reply of a known kind gives every figure of its page, no text is "inf" or
// "nan" and none is longer than a field; the pages show it without touching anything else.
// link: trademgr sim
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/ui/MessageLoop.h"
#include "platform/ui/dlg/PropertySheet.h"
#include "res/Resources.h"
#include "sim/AccountHistory.h"
#include "trademgr/AccountPages.h"

#include "FuzzCheck.h"

namespace {

struct Host {
    pf::MessageLoop loop;
    pf::Wnd frame;
    struct Sheet : pf::PropertySheet {
        Sheet() : pf::PropertySheet("fuzz") {
            AddPage(&page3);
            AddPage(&page4);
        }
        CAccountMgrPage3 page3;
        CAccountMgrPage4 page4;
    } sheet;
    Host() {
        res::RegisterAll();
        frame.Create(nullptr, pf::MakeRect(0, 0, 800, 600), 0, pf::WS_OVERLAPPEDWINDOW, "fuzz");
        sheet.Create(&frame, pf::WS_CHILD | pf::WS_VISIBLE);
        sheet.SetActivePage(1);
        sheet.SetActivePage(0);
    }
};

// Counts the pages show as the server sent them (control bytes blanked).
bool AsReceived(pf::UINT id) {
    switch (id) {
    case IDC_AP_TRADES: case IDC_AP_TRADES_EXCL: case IDC_AP_WINNERS: case IDC_AP_LONG_TRADES:
    case IDC_AP_WINNING_LONGS: case IDC_AP_SHORT_TRADES: case IDC_AP_WINNING_SHORTS: return true;
    default: return false;
    }
}

size_t ExpectedCount(char kind) {
    switch (kind) {
    case 'e': return 18;
    case 's': return 7;
    case 'i': return 10;
    case 'p': return 6;
    default: return 0;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Host* host = new Host;   // kept: the window model's state outlives statics
    const std::string_view in(reinterpret_cast<const char*>(data), std::min<size_t>(size, 2048));
    for (const char kind : {'e', 's', 'i', 'p'}) {
        // The input as the fields of each kind, and as a whole message.
        const std::string message = std::string("\x01" "a,") + kind + "," + std::string(in) + "\x03";
        char got = 0;
        const AccountPageTexts texts = HistoryReplyTexts(message, &got);
        FUZZ_CHECK(got == kind);
        FUZZ_CHECK(texts.size() == ExpectedCount(kind));
        for (const auto& [id, text] : texts) {
            if (!AsReceived(id))
                FUZZ_CHECK(text.find("inf") == std::string::npos && text.find("nan") == std::string::npos);
            FUZZ_CHECK(text.size() <= 512);   // the longest amount: 1e308 with its separators
        }
        FUZZ_CHECK(ShowHistoryReply(host->sheet.page3, host->sheet.page4, message));
    }
    char got = 0;
    const AccountPageTexts raw = HistoryReplyTexts(in, &got);
    FUZZ_CHECK(raw.size() == ExpectedCount(got));
    ShowHistoryReply(host->sheet.page3, host->sheet.page4, in);

    if (const auto q = ReadAccountHistoryQuery(in)) {
        FUZZ_CHECK(q->kind == 'V' || q->kind == 'U');
        FUZZ_CHECK(q->month >= 1 && q->month <= 12 && q->day >= 1 && q->day <= 31);
        const auto answer = ComposeAccountHistoryAnswer(*q, q->account);
        FUZZ_CHECK(answer.size() == (q->kind == 'V' ? 1u : 3u));
    }
    return 0;
}
