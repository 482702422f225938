/*
 * Keeps named order baskets and per-symbol share counts in two lock-guarded maps, and translates
 * basket lines to and from comma-separated server frames. ReadBasketLine turns one incoming frame
 * into a name and a line, the two things CSymbolArrayMap::Add takes. ComposeBasketSave goes the
 * other way, walking the map under its lock, and SendBasketSave then queues the finished frames
 * without touching the map. In the share map, total and used are the inputs and Settle derives
 * available from them, so code that changes either one has to settle the entry afterwards.
 */
#include "trading/BasketStore.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

#include "net/FieldHelpers.h"
#include "net/SendQueue.h"
#include "net/ServerFrame.h"
#include "trading/DecimalText.h"
#include "trading/OrderList.h"
#include "trading/PositionList.h"

namespace {

// Splits the fields of a frame from byte `from` up to its ETX (or NUL, or the end).
int SplitFrameFields(const char* message, int length, int from, CommaField* fields, int n) {
    // Cleared before the early return, so a null or short frame still leaves the caller with
    // empty, terminated fields.
    for (int i = 0; i < n; ++i) fields[i][0] = '\0';
    if (!message || length <= from) return 0;
    int end = from;
    while (end < length && message[end] != kFrameEtx && message[end] != '\0') ++end;
    return SplitCommaFields(message + from, end - from, fields, n);
}

// A letter field keeps the start value when the field is empty.
char FirstLetter(const CommaField& field, char fallback) { return field[0] ? field[0] : fallback; }

// Bytes from 0x80 up fail whether char is signed or not: as negative values they miss the first
// test, as large ones the second. Space, control bytes and DEL are refused too.
bool SafeLetter(char c) { return c > ' ' && c < 0x7F && c != ','; }

// Share counts come from the server: a sum saturates instead of overflowing.
int SatAdd(int a, long long b) {
    // The sum is formed in 64 bits and clamped after that: 2147483000 + 1000 gives 2147484000,
    // which comes back as 2147483647. Callers widen their own operands first, so nothing wraps
    // before it gets here.
    const long long v = static_cast<long long>(a) + b;
    return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : static_cast<int>(v);
}

template <size_t N>
std::string_view View(const char (&field)[N]) {
    // Bounded by the array size, so a field filled to its last byte without a terminator is not
    // read past its end.
    size_t n = 0;
    while (n < N && field[n]) ++n;
    return {field, n};
}

// A text of the program (UTF-8) as the frame carries it (code page 932); nullopt when it holds
// a separator of the frame or a character the code page cannot carry.
template <size_t N>
std::optional<std::string> Wire(const char (&field)[N]) {
    return UserTextToWire(View(field));
}

// A text from the frame into a line's field, as the program holds it (UTF-8).
template <size_t N>
void SetFromWire(char (&field)[N], const CommaField& wire) {
    CBasketLine::SetText(field, WireTextToUser(wire));
}

}  // namespace

// ---- CSymbolArrayMap ----------------------------------------------------------------------------

void CSymbolArrayMap::Add(std::string_view name, std::unique_ptr<CBasketLine> line) {
    if (!line) return;
    pf::CsGuard g(lock_);
    // The map's transparent comparison looks the name up as a string_view; a std::string is built
    // only when the basket has to be created.
    auto it = map_.find(name);
    if (it == map_.end()) it = map_.emplace(std::string(name), std::make_unique<CBasket>()).first;
    it->second->Append(std::move(line));
}

void CSymbolArrayMap::Clear() {
    pf::CsGuard g(lock_);
    map_.clear();
}

int CSymbolArrayMap::Count() const {
    pf::CsGuard g(lock_);
    return static_cast<int>(map_.size());
}

std::vector<std::string> CSymbolArrayMap::Names() const {
    pf::CsGuard g(lock_);
    std::vector<std::string> names;
    names.reserve(map_.size());
    for (const auto& [name, basket] : map_) names.push_back(name);
    return names;
}

bool CSymbolArrayMap::Contains(std::string_view name) const {
    pf::CsGuard g(lock_);
    return map_.find(name) != map_.end();
}

std::optional<std::vector<CBasketLine>> CSymbolArrayMap::Lines(std::string_view name) const {
    pf::CsGuard g(lock_);
    auto it = map_.find(name);
    // An unknown name gives nullopt, while a basket without lines gives an empty vector, so
    // callers can tell the two apart.
    if (it == map_.end()) return std::nullopt;
    std::vector<CBasketLine> lines;
    lines.reserve(static_cast<size_t>(it->second->Count()));
    for (const auto& line : it->second->Items()) lines.push_back(*line);
    return lines;
}

bool CSymbolArrayMap::AddBasket(std::string_view name) {
    if (name.empty()) return false;
    pf::CsGuard g(lock_);
    // emplace leaves an existing basket untouched and reports through second whether the name was
    // new, so lookup and insertion are one step under the lock.
    return map_.emplace(std::string(name), std::make_unique<CBasket>()).second;
}

bool CSymbolArrayMap::RemoveBasket(std::string_view name) {
    pf::CsGuard g(lock_);
    auto it = map_.find(name);
    if (it == map_.end()) return false;
    map_.erase(it);
    return true;
}

// ---- REQ_BASKET_SAVE ----------------------------------------------------------------------------

CBasketSave ComposeBasketSave(const CSymbolArrayMap& store, std::string_view account) {
    // An unusable account yields no frames at all, with every line counted as skipped. Otherwise
    // the whole store is read in one locked pass, so the frames show a single state of it.
    CBasketSave save;
    if (!IsSafeFieldText(account)) {
        // Without an account the server cannot file the copy; send nothing rather than a
        // frame it would read differently.
        store.WithBaskets([&](const CSymbolArrayMap::Map& map) {
            for (const auto& [name, basket] : map) save.skipped += basket->Count();
        });
        return save;
    }
    const std::string acct(account);
    // Pushed before the walk, so it leads the sequence and is there even when the store has no
    // baskets.
    save.frames.push_back("\x01Q," + acct + "\x03");
    store.WithBaskets([&](const CSymbolArrayMap::Map& map) {
        for (const auto& [name, basket] : map) {
            // The names and texts are the user's: the server files them in its code page.
            const std::optional<std::string> wireName = UserTextToWire(name);
            // Advances only for lines that get a frame, so the indexes have no gaps: if the second
            // of three lines is skipped, the other two go out as 0 and 1.
            int index = 0;
            for (const auto& item : basket->Items()) {
                const CBasketLine& l = *item;
                // Side 'T' exists only inside the program. 'T' goes out as side 'S' with type 'S',
                // a plain 'S' as 'S' with 'M', and 'B' as 'B' with 'M'; ReadBasketLine uses the
                // same pair to get 'T' back.
                const bool shortSale = l.side == 'T';
                const char side = shortSale ? 'S' : l.side;
                const char tradeType = shortSale ? 'S' : 'M';
                const auto symbol = Wire(l.symbol), route = Wire(l.route), condition = Wire(l.condition),
                           qualifier = Wire(l.qualifier), mmid = Wire(l.mmid), openClose = Wire(l.openClose);
                // A basket name that cannot be converted rules out all lines of that basket. The
                // finite test is needed because %.7f would print words such as inf or nan into a
                // number field. The optionals are dereferenced below only when this is true.
                const bool safe = wireName && symbol && route && condition && qualifier && mmid && openClose &&
                                  SafeLetter(side) && SafeLetter(l.tif) && SafeLetter(l.symbolType) &&
                                  SafeLetter(l.orderType) && std::isfinite(l.price) && std::isfinite(l.stopLimitPrice);
                char buf[kMaxRequestLength + 1];
                const int n = safe ? std::snprintf(buf, sizeof buf,
                                                   "\x01R,%s,%s,%d,%c,%d,%s,%.7f,%s,%s,%c,%c,%s,%c,%c,%s,%d,%.7f,%s,%d\x03",
                                                   acct.c_str(), wireName->c_str(), index, side, l.quantity,
                                                   symbol->c_str(), l.price, route->c_str(), condition->c_str(),
                                                   tradeType, l.tif, qualifier->c_str(), l.symbolType, l.orderType,
                                                   mmid->c_str(), l.period, l.stopLimitPrice, openClose->c_str(),
                                                   l.reserveQuantity)
                                   : -1;
                // snprintf returns the length the full text needs, even when it had to cut it, so
                // this test catches frames over the limit as well as the -1 of a rejected line. A
                // cut frame would lack its ETX.
                if (n <= 0 || n > kMaxRequestLength) {
                    ++save.skipped;
                    continue;
                }
                save.frames.emplace_back(buf, static_cast<size_t>(n));
                ++index;
            }
        }
    });
    return save;
}

// A frame that is not queued does not stop the ones after it. A result below frames.size() means
// the sequence went out with gaps.
int SendBasketSave(const CBasketSave& save) {
    int sent = 0;
    for (const std::string& frame : save.frames)
        if (SendFrameToServer(frame, kTargetMain)) ++sent;
    return sent;
}

// ---- SRV_BASKET_LINE ----------------------------------------------------------------------------

std::optional<CReceivedBasketLine> ReadBasketLine(const char* message, int length) {
    if (!message || length < 3 || message[0] != kFrameSoh || message[1] != 'r' || message[2] != ',')
        return std::nullopt;
    if (length > 3 && (message[3] == '*' || message[3] == '@')) return std::nullopt;
    CommaField f[19];
    // Name, side and the rest start at byte 3, after the "r," prefix. The layout differs from the
    // R frame that is sent: there is no account and no line index, so the side is field 1 here.
    SplitFrameFields(message, length, 3, f, 19);

    CReceivedBasketLine r;
    r.basket = WireTextToUser(f[0]);
    CBasketLine& l = r.line;
    // 'S' becomes a short sale when the trade type in field 7 is also 'S'. Any other side letter,
    // or none, leaves the line's starting 'B'.
    if (f[1][0] == 'B') l.side = 'B';
    else if (f[1][0] == 'S') l.side = f[7][0] == 'S' ? 'T' : 'S';
    l.quantity = ParseIntegerText(f[2]);
    // Unlike the letter fields, texts do not keep their start values: an empty route field
    // replaces "ARCA" with an empty text.
    SetFromWire(l.symbol, f[3]);
    l.price = ParseDecimalText(f[4]);
    SetFromWire(l.route, f[5]);
    SetFromWire(l.condition, f[6]);
    l.tif = FirstLetter(f[8], l.tif);
    SetFromWire(l.qualifier, f[9]);
    l.symbolType = FirstLetter(f[10], l.symbolType);
    l.orderType = FirstLetter(f[11], l.orderType);
    SetFromWire(l.mmid, f[12]);
    l.period = ParseIntegerText(f[13]);
    l.stopLimitPrice = ParseDecimalText(f[14]);
    SetFromWire(l.openClose, f[15]);
    l.reserveQuantity = ParseIntegerText(f[16]);
    return r;
}

// ---- CBulletShareMap ----------------------------------------------------------------------------

void CBulletShareMap::Settle(CBulletShareEntry& e) {
    // used is widened before the minus sign, since negating the smallest int would overflow. With
    // total 100 and used 130 the rest is -30 and available becomes 0.
    const int rest = SatAdd(e.total, -static_cast<long long>(e.used));
    e.available = rest > 0 ? rest : 0;
}

void CBulletShareMap::Rebuild(const CPositionList* bulletPositions, const CPositionList* stockShorts,
                              const COrderList* workingOrders) {
    // The lists are read through copies and their own calls, so this map's lock is never held
    // while another list's lock is taken.
    if (bulletPositions) {
        // Several positions in one symbol add up: 200 and 300 shares make a total of 500. Only
        // total moves in this loop; available is not recomputed until the second loop settles the
        // entry.
        for (const CPosition& p : bulletPositions->Snapshot()) {
            pf::CsGuard g(lock_);
            auto it = map_.find(p.symbol);
            if (it == map_.end()) map_.emplace(p.symbol, CBulletShareEntry{p.quantity, 0, 0});
            else it->second.total = SatAdd(it->second.total, p.quantity);
        }
    }
    // The symbols are copied out so the second loop can query the other lists for each one without
    // holding this map's lock.
    std::vector<std::string> symbols;
    {
        pf::CsGuard g(lock_);
        for (const auto& [symbol, e] : map_) symbols.push_back(symbol);
    }
    for (const std::string& symbol : symbols) {
        const int locked = stockShorts ? stockShorts->GetLockedQuantity(symbol) : 0;
        const int pending = workingOrders ? workingOrders->SumPendingBulletSells(symbol, 0) : 0;
        pf::CsGuard g(lock_);
        auto it = map_.find(symbol);
        // The lock was free during the queries, so the entry may have been removed by Clear in the
        // meantime.
        if (it == map_.end()) continue;
        CBulletShareEntry& e = it->second;
        // With total 100, used 0, 80 locked and 50 pending, used reaches 130, is capped to 100,
        // and available becomes 0.
        e.used = SatAdd(e.used, static_cast<long long>(locked) + pending);
        if (e.used > e.total) e.used = e.total;
        Settle(e);
    }
}

void CBulletShareMap::AddTotal(std::string_view symbol, int n) {
    pf::CsGuard g(lock_);
    auto it = map_.find(symbol);
    if (it == map_.end()) {
        // Nothing is used yet, so available equals n and the entry needs no Settle.
        if (n >= 0) map_.emplace(std::string(symbol), CBulletShareEntry{n, 0, n});
        return;
    }
    // A negative n can take total below used: 300 granted and 200 used with n = -150 leaves total
    // 150, used 200 and available 0.
    it->second.total = SatAdd(it->second.total, n);
    Settle(it->second);
}

void CBulletShareMap::AddUsed(std::string_view symbol, int n) {
    pf::CsGuard g(lock_);
    auto it = map_.find(symbol);
    if (it == map_.end()) return;
    it->second.used = SatAdd(it->second.used, n);
    Settle(it->second);
}

bool CBulletShareMap::HasAvailable(std::string_view symbol) const {
    pf::CsGuard g(lock_);
    auto it = map_.find(symbol);
    return it != map_.end() && it->second.available > 0;
}

// Both figures are read under one lock, so they belong to the same state of the entry; separate
// calls could straddle an update.
void CBulletShareMap::GetShares(std::string_view symbol, int& available, int& used) const {
    pf::CsGuard g(lock_);
    auto it = map_.find(symbol);
    available = it == map_.end() ? 0 : it->second.available;
    used = it == map_.end() ? 0 : it->second.used;
}

std::optional<CBulletShareEntry> CBulletShareMap::Get(std::string_view symbol) const {
    pf::CsGuard g(lock_);
    auto it = map_.find(symbol);
    if (it == map_.end()) return std::nullopt;
    return it->second;
}

std::vector<std::pair<std::string, CBulletShareEntry>> CBulletShareMap::Entries() const {
    pf::CsGuard g(lock_);
    return {map_.begin(), map_.end()};
}

int CBulletShareMap::Count() const {
    pf::CsGuard g(lock_);
    return static_cast<int>(map_.size());
}

void CBulletShareMap::Clear() {
    pf::CsGuard g(lock_);
    map_.clear();
}
