// The ADAP book's message handling: arbitrary server messages (split at '\n', each framed or
// not) go through the window's intake and its worker's handling into a grid. Nothing crashes,
// no cell outgrows its field, rows 5 and above stay blank, and every message the handling
// takes is either applied, ignored or counted.
// link: books
#include <cstdint>
#include <string>
#include <string_view>

#include "books/ADAPFeed.h"
#include "books/AdapListCtrl.h"

#include "FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static CAdapListCtrl grid;
    CADAPFeed feed;
    int broadcasts = 0;
    CADAPFeed::Hooks hooks;
    hooks.broadcast = [&](const std::string& s) {
        FUZZ_CHECK(s == "USMSFT");
        ++broadcasts;
    };
    hooks.dropSymbol = [](const std::string& s) { FUZZ_CHECK(s == "USMSFT"); };
    hooks.showError = [](const std::string& s) { FUZZ_CHECK(s.size() < 200); };
    feed.Attach(&grid, hooks);
    grid.ClearLevels();
    feed.BeginSymbol("USMSFT");
    feed.SetBroadcastPending();

    std::string_view in(reinterpret_cast<const char*>(data), size);
    std::string m;
    while (!in.empty()) {
        const size_t nl = in.find('\n');
        const std::string_view line = in.substr(0, nl);
        in = nl == std::string_view::npos ? std::string_view() : in.substr(nl + 1);
        m.assign(line);
        // Lines starting with '!' are framed as the dispatcher hands them over.
        if (!m.empty() && m[0] == '!') m = "\x01" + m.substr(1) + "\x03";
        if (feed.Intake(m.data(), static_cast<int>(m.size()))) {
            std::string taken;
            FUZZ_CHECK(feed.Ring()->Take(taken));
            FUZZ_CHECK(taken == m);
        }
        feed.Handle(m.data(), static_cast<int>(m.size()));
    }
    FUZZ_CHECK(broadcasts <= 1);
    for (int row = 0; row < CAdapListCtrl::kRows; ++row)
        for (int col = 2; col <= 5; ++col) {
            const std::string cell = grid.GetCellText(row, col);
            FUZZ_CHECK(cell.size() < 24);
            if (row >= CAdapListCtrl::kLevels) FUZZ_CHECK(cell.empty());
        }
    feed.Detach();
    return 0;
}
