#pragma once
// Prices of interest-rate and grain futures, quoted in fractions of a point.
//
// Three forms: compact text ("10516": the whole part directly followed by the fraction count
// in 2 or 3 digits), display text ("105 16", one blank before the count) and doubles. The
// fraction code of the symbol's quote picks the notation:
//   'a' 1/8, 'b' 1/16, 'c' 1/32 (2 digits); 'd' and 'f' 1/320, 'e' quarter 32nds whose last
//   digit is 0, 2, 5 or 7 (3 digits); any other code means plain decimal prices ("%.7f").
// Conversions truncate toward zero and never round (0.999 under 'a' shows as "0 07").
//
// Threading: free functions without state; any thread.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// True for the codes 'a' to 'f'.
bool IsFractionCode(char code);
// The price step of a fraction code: 1/8 for 'a' to 1/256 for 'f'; 0 for any other code.
double FractionTickSize(char code);

// The value that `text` denotes. Under a fraction code the text is read as a whole number the
// way atoi reads it (leading blanks, a sign, digits up to the first other character; no digits
// is 0), so "105 16" and "105.5" under 'c' both mean 1 and 5/32; under any other code it is
// read as a decimal number the way strtod reads it (no number is 0).
void ParseFractionPrice(std::string_view text, double& result, char code);
double ParseFractionPrice(std::string_view text, char code);

// A price the user typed under fraction code `code` ('a' to 'f'): digits, either compact
// ("10516") or with one blank before the count ("105 16"); blanks around the text are
// dropped. The count is the text after the blank, or the last 2 ('a' to 'c') or 3 ('d' to 'f')
// digits of the compact form (all of them, over a whole part of 0, when the text is that short);
// a shorter count is read as a number ("105 5" is 105 and 5/32). Nothing is returned for any
// other character, a second blank, a count longer than its digits, a count at or above the
// denominator (8, 16, 32, 320), under 'e' a last digit other than 0, 2, 5 or 7, more than 15
// digits, or any other code.
std::optional<double> ReadTypedFractionPrice(std::string_view text, char code);

// Display text: whole part x sign, a blank, the count ("%d %02d" / "%d %03d"); any other code
// gives "%.7f" of the value and ignores `sign`. Callers showing a signed amount pass its
// magnitude and its sign, so only the whole part carries the minus. A value beyond the int
// range is held at its edge and a NaN counts as 0.
std::string FormatFractionPrice(double value, int sign, char code);
// The same into a caller's buffer of `size` bytes (cut to fit, always terminated); returns the
// length written.
size_t FormatFractionPrice(double value, char* buffer, size_t size, int sign, char code);

// Compact text ("%d%02d" / "%d%03d"), otherwise as FormatFractionPrice.
std::string FormatFractionPriceCompact(double value, int sign, char code);
size_t FormatFractionPriceCompact(double value, char* buffer, size_t size, int sign, char code);

// Turns compact text into display text in place: a blank before the last 2 characters ('a'
// to 'c', text of 3 characters or more) or the last 3 ('d' to 'f', 4 or more). Shorter texts
// and other codes stay as they are.
void InsertFractionBlank(std::string& text, char code);

// Shortens a "%.7f" text in place so that `digits` decimals remain (0 keeps the point:
// "105.0000000" -> "105."); more than 7 digits, or a text too short to cut, stays unchanged;
// a negative count is taken as 0. Returns `text`.
std::string& TrimDecimals(std::string& text, int digits);

// ---- the notation of each futures contract ----
// A futures contract's prices are read in the notation its quotes name: the second character
// of the descriptor (Level I field 1, or the code field of a trade, a bid/ask or a field
// update of the option server) is 'b' to 'f' for fractions of that code, 'a', 'g' to 'i' or a
// digit for decimal prices; anything else names nothing. What a descriptor names is kept per
// symbol for the quotes that name nothing. Every window that values or shows a futures quote
// reads its prices here, so all of them agree, and none values a fraction-priced contract at
// its raw text before its notation is known.
//
// Threading: any thread; the table has its own lock, taken for a copy only.

// 'b'..'f', 'g' (decimal) or 0 (names nothing).
char FuturesNotationOfDescriptor(std::string_view descriptor);
// Keeps what `descriptor` names for `symbol` and returns the symbol's notation then: 'b'..'f',
// 'g' for decimal, 0 while not known. The contract's full Level I record (`record`) settles
// it: one whose descriptor names nothing makes a contract not known yet decimal. At most
// kMaxFuturesNotations symbols are kept; a further one is still read by its own descriptor.
inline constexpr size_t kMaxFuturesNotations = 4096;
char NoteFuturesNotation(std::string_view symbol, std::string_view descriptor, bool record = false);
char FuturesNotation(std::string_view symbol);
// The fraction code of a contract known to be in fractions ('b'..'f'), else 0.
char FuturesFractionCode(std::string_view symbol);
// The decimal value of price `text` in a futures quote of `symbol` whose descriptor is
// `descriptor` (kept as NoteFuturesNotation does, `record` for a full Level I record): 0 for
// no number, for a value that is not finite, and while the notation is not known.
double FuturesQuotePrice(std::string_view symbol, std::string_view descriptor, std::string_view text,
                         bool record = false);
// The price step of a futures contract from its full Level I record: its fraction code's
// ('a' to 'f' in the descriptor), else the step the record states (field 17).
double FuturesTickSize(std::string_view descriptor, double stated);
// The decimals a decimal contract's quotes name (a descriptor's second character '0' to '9',
// kept per symbol as its notation is); -1 while none named them.
int FuturesDecimals(std::string_view symbol);
// A decimal futures price as a window shows it beside the contract's other prices: with the
// contract's decimals once named, until then `text` as it came.
std::string FuturesDecimalText(std::string_view symbol, double value, std::string_view text);
// For tests: forgets every symbol.
void ForgetFuturesNotations();

// ---- a futures window's reading of its contract's quotes ----
// The windows that keep their contract's price format (a fraction flag and code) take it from
// the same table: the code that `symbol`'s quotes are read and shown in once `descriptor` is
// noted (as NoteFuturesNotation does): 'b'..'f' for fractions, ' ' for decimal prices, 0 while
// the notation is not known (the window keeps what it has).
char FuturesReadingCode(std::string_view symbol, std::string_view descriptor, bool record = false);
// The same into a window's fraction flag (1 fractions, 0 decimal) and code; both stay as they
// are while the notation is not known.
void TakeFuturesReading(std::string_view symbol, std::string_view descriptor, bool record, int& fraction, char& code);
// The value of a quote's price text under such a code (' ': decimal); 0 for no number or a
// value that is not finite.
double ReadFuturesPrice(std::string_view text, char code);
// A quote's price text as a window shows it: under a fraction code the compact text with the
// blank before the count ("10508" -> "105 08"), else the text as it came.
std::string FuturesPriceText(std::string_view text, char code);

// The chart server's whole-number futures prices: a price whose last digits hold the fraction
// under a price divisor (8, 16, 32, 64, 128 or 256); any other divisor leaves it as it is.
// 32 and above count as the codes 'c' to 'f' do; 8 and 16 count their last digit in quarter
// 8ths and their last two in half 16ths.
double DecodeChartFractionPrice(double price, int divisor);
// The divisor that a fraction code names for the chart server ('a' 8 .. 'f' 256), else 1.
int ChartPriceDivisor(char code);
