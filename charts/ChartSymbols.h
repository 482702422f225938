#pragma once
// Symbol, period and font helpers of the chart windows.
//
// A symbol key is the two-letter market code followed by the symbol ("USIBM", "LNVOD"); the
// kind code says what it is (1 stock, 3 option, 15 futures). What a user types is the symbol
// alone for the market "US", "LN:VOD" for other markets, ".IBM" for an option and "\ES" for
// futures.
//
// Other names of these helpers in the chart windows' code: SymbolKeyToDisplayText is
// FormatDisplaySymbol, SymbolKeyToDisplay is ChartSymbolText, PeriodText is FormatPeriodText.
//
// Threading: pure functions, any thread; SubscribeChartSymbol is for the user-interface thread
// (the chart data service's rule).
#include <string>
#include <string_view>
#include <vector>

#include "platform/gdi/DC.h"
#include "platform/gdi/Objects.h"
#include "platform/ui/Types.h"

// Chart kind codes of a symbol.
inline constexpr int kChartSymbolStock = 1;
inline constexpr int kChartSymbolOption = 3;
inline constexpr int kChartSymbolFutures = 15;

// Room of a symbol key in the chart records (characters, terminator excluded).
inline constexpr size_t kChartSymbolKeyMax = 63;

// Upper-cases `text`; a leading "." (kind 3) or backslash (kind 15) is dropped, anything else
// is kind 1; "XX:SYM" gives "XXSYM", any other text gets "US" in front. An empty text (or
// nothing after the prefix, or a market without a symbol) gives an empty key. The key is cut
// to kChartSymbolKeyMax characters.
void ParseChartSymbol(std::string_view text, std::string& key, int& kindCode);

// The text a user would type for `key`: "." + symbol (kind 3), "\" + symbol (kind 15),
// otherwise the bare symbol for "US" and "XX:SYM" for other markets. Keys shorter than 3
// characters give an empty text.
std::string ChartSymbolText(std::string_view key, int kindCode);

// Display form of a key: empty below 3 characters; the symbol without "US"; else "XX:SYM".
std::string FormatDisplaySymbol(std::string_view key);
inline std::string SymbolKeyToDisplayText(std::string_view key) { return FormatDisplaySymbol(key); }
inline std::string SymbolKeyToDisplay(std::string_view key, int kindCode) { return ChartSymbolText(key, kindCode); }

// "%d Min" (minutes 1) or "%d Mins" for codes 1..5 and 30; "Daily", "Weekly", "Monthly",
// "Quarterly" for 61..64; " " otherwise.
std::string FormatPeriodText(int minutes, int periodCode);
inline std::string PeriodText(int minutes, int periodCode) { return FormatPeriodText(minutes, periodCode); }

// x + width - the width of `text` in the DC's selected font.
int RightAlignTextX(const pf::DC& dc, int x, int width, std::string_view text);

// The font with that face, height, weight and italic flag: default character set, proof
// quality, variable pitch.
void CreateFontByFace(pf::Font& font, std::string_view face, int height, int weight, int italic);
pf::Font CreateFontByFace(std::string_view face, int height, int weight, int italic);

// CChartDataService::Subscribe unless the key is empty (then 0).
int SubscribeChartSymbol(pf::HWND window, std::string_view key, int instrumentType, int* periodCode);

// Empties an array of bars or drawn objects (the elements are values or owning pointers).
template <class T>
void DeleteArrayObjects(std::vector<T>& objects) {
    objects.clear();
}
