#pragma once
// The listed options of the simulated option server: which series an underlying has, how
// their keys are written, what a chain request asks for and what an option is worth.
//
// An option key is the underlying's key, a month letter and a strike letter ("USMSFT" + 'L' +
// 'K'). The month letter is the expiration month, 'A' to 'L' for the calls of January to
// December and 'M' to 'X' for the puts, so the client's rule (second-to-last character below
// 'M': a call) holds. The strike letter 'A' to 'T' is the strike's place on the underlying's
// ladder of 20 strikes, centred ('K') on its previous close. Expirations are the third Fridays
// of the next twelve months, one per month, so a month letter names one expiration.
//
// Pure functions; the ladder is the caller's (it knows the underlying's price).
#include <array>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

inline constexpr int kOptionStrikes = 20;       // strike letters 'A'..'T'
inline constexpr int kOptionAtTheMoney = 10;    // 'K': the strike nearest the previous close
inline constexpr int kOptionExpirations = 12;

struct SimExpiration {
    int year = 0, month = 0, day = 0;  // month 1..12
    bool operator==(const SimExpiration&) const = default;
};

// The twelve expirations from `now` (local date), front month first: a month whose third
// Friday has passed is replaced by the same month of the next year.
std::vector<SimExpiration> OptionExpirations(std::time_t now);
// The month of the demo account's option: the front month, or the next one when the front
// month expires within a week, where an at-the-money option is worth cents and most
// exchanges bid nothing for it.
int DemoOptionMonth(std::time_t now);
// USMSFT's at-the-money call of that month: the option the demo account holds.
std::string DemoOptionKey(std::time_t now);
// The third Friday of a month.
int ThirdFriday(int year, int month);

// The strike step of an underlying at `price`, and its ladder: strike i is the centre (the
// price rounded to the step) plus (i - 10) steps; strikes of 0 or below are not listed (0).
double OptionStrikeStep(double price);
std::array<double, kOptionStrikes> OptionStrikeLadder(double referencePrice);

char OptionMonthLetter(int month, bool call);
// "USMSFT", 12, call, 10 -> "USMSFTLK"; empty when the key would pass the wire's 19 characters.
std::string OptionKey(std::string_view underlying, int month, bool call, int strikeIndex);

// What a key says; nullopt for a key that is not of the form above (a two-letter market code
// of capitals, a root of capitals, digits or dots, a month letter and a strike letter).
struct SimOptionCode {
    std::string underlying;
    int month = 0;  // 1..12
    bool call = true;
    int strikeIndex = 0;
};
std::optional<SimOptionCode> DecodeOptionKey(std::string_view key);

// One series with everything its quotes carry.
struct SimOptionSeries {
    std::string key, underlying;
    bool call = true;
    SimExpiration expiration;
    double strike = 0;
    // "DEC 18 2026": Level I's contract text, which the chain shows as the expiration.
    std::string ContractText() const;
};

// The option chain request "A,4,<month code>,<underlying>,1.6,<count>,1". Month codes: 'D' the
// front month, 'E' the front two, 'F' all twelve, '1'..'9', 'A', 'B', 'C' January..December.
struct SimChainRequest {
    char monthCode = 'D';
    std::string underlying;
    int count = 0;  // 0: every strike; N: the N strikes either side of the underlying's price
};
bool ReadOptionChainRequest(std::string_view frame, SimChainRequest& out);
// The expirations a month code asks for, from the twelve listed.
std::vector<SimExpiration> ChainExpirations(char monthCode, const std::vector<SimExpiration>& listed);
// The strike indexes a count asks for around `price` (ascending; unlisted strikes left out).
std::vector<int> ChainStrikes(const std::array<double, kOptionStrikes>& ladder, double price, int count);

// The expiration's close (16:00 local), and the years from `now` to it, at least an hour's worth.
std::time_t ExpirationClose(const SimExpiration& e);
double YearsToExpiration(std::time_t close, std::time_t now);
inline double YearsToExpiration(const SimExpiration& e, std::time_t now) { return YearsToExpiration(ExpirationClose(e), now); }
// The option's value: Black-Scholes at 30% volatility and 4% interest, never below the
// intrinsic value (the options are American), so intrinsic value plus a time value that
// shrinks toward the expiration.
double OptionTheoreticalValue(bool call, double underlying, double strike, double years);
// The quoting increment: 0.05 below 3.00, 0.10 from there.
double OptionTick(double price);
