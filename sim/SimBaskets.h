#pragma once
// What the main server keeps of an account's baskets and bullet shares, and the frames it sends
// of them.
//
// Baskets: the client pushes its whole basket store after every change as REQ_BASKET_SAVE, a
// "\x01Q,<account>\x03" frame that starts a new copy (the old one is gone) followed by one
// "\x01R,<19 fields>\x03" frame per line (account, basket name, line index, side, quantity,
// symbol key, price, route, condition, trade type, TIF, qualifier, symbol type, order type,
// MMID, period, stop limit price, open/close code, reserve quantity). The server keeps each
// line as the 17 fields of its SRV_BASKET_LINE ('r': the R fields from the basket name on,
// without the line index), byte for byte as they came, and hands the copy back at log-in
// between the list markers "r,*" and "r,@", so a client that pushed a store gets the same lines
// again. A frame it cannot file (another account's, an R without its Q, a field that is not
// what the client writes) is refused and counted by the caller; nothing else changes.
//
// Bullets: the shares granted per symbol go out between "x,*" and "x,@" (the client starts its
// bullet figures again at '*', so a list sent twice is not counted twice).
//
// Socket-free and not thread-safe: the order server holds one on the network thread.
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

inline constexpr size_t kBasketSaveFields = 19;  // an R frame's fields
inline constexpr size_t kBasketLineFields = 17;  // an 'r' frame's fields
// Lines one account's copy holds; more are refused (a basket of 500 lines is a large one).
inline constexpr size_t kMaxBasketCopyLines = 5000;

using SimBasketLine = std::vector<std::string>;  // the 17 fields of 'r', basket name first

// The account of a "\x01Q,<account>\x03" frame; nullopt for any other frame.
std::optional<std::string> ReadBasketSaveStart(std::string_view frame);

// One line of REQ_BASKET_SAVE as the server files it.
struct SimBasketSaveLine {
    std::string account;
    int index = 0;
    SimBasketLine line;
};
// An R frame; nullopt (with the reason in `why`) for one that the client's composer could not
// have written, or whose line would not fit the 'r' frame that hands it back.
std::optional<SimBasketSaveLine> ReadBasketSaveLine(std::string_view frame, std::string& why);

// The 'r' frame of a kept line; nullopt for a field count other than 17, a basket name that is
// empty or reads as a list marker, an unsafe field or an over-long frame.
std::optional<std::string> ComposeStoredBasketLine(const SimBasketLine& line);
// The whole list: "r,*", a frame per line, "r,@". Lines that make no frame are left out.
std::vector<std::string> ComposeBasketList(const std::vector<SimBasketLine>& lines);

using SimBulletGrants = std::vector<std::pair<std::string, int>>;  // symbol key, shares
// "x,*", a grant per symbol, "x,@".
std::vector<std::string> ComposeBulletList(const SimBulletGrants& grants);
// The symbol's grant grows by `shares` (kept within int), or the symbol joins the list.
void AddBulletGrant(SimBulletGrants& grants, const std::string& symbol, int shares);

// The accounts' basket copies and the saves in progress.
class CSimBasketCopies {
public:
    // An account's copy from the configuration (fields from the basket name; short lines are
    // filled with empty fields).
    void Seed(const std::string& account, const std::vector<SimBasketLine>& lines);
    // A Q or R frame from `connection`, whose session is on `account` ("" before it has one).
    // False (with the reason) when the frame changes nothing.
    bool OnSave(uint64_t connection, const std::string& account, std::string_view frame, std::string& why);
    // nullopt: the account never had a copy, so its log-in carries no basket list.
    std::optional<std::vector<SimBasketLine>> Copy(const std::string& account) const;

private:
    std::map<std::string, std::vector<SimBasketLine>> copies_;
    std::map<uint64_t, std::string> saving_;  // connection: the account its R lines fill
};

// ---- the demo accounts ----
struct SimAccountBook;
// Baskets of every line kind, priced near where the feed of seed `seed` starts: "Stocks"
// (limit, market, short sale and stop lines of US listings), "Options" (the front month's
// at-the-money MSFT call, opening), "Futures" (ES in decimals, ZB in 32nds) and "Reserve"
// (INET and ARCA reserve limits showing 100 of 500).
void AddDemoBaskets(SimAccountBook& book, uint64_t seed);
