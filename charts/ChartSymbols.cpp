/*
 * Converts between typed chart symbols and internal keys, and supplies small helpers for period
 * captions, right-aligned text, fonts and data subscriptions. A key is a two-character market
 * followed by the symbol, and the instrument kind travels beside it as a separate code, so both
 * are needed to get the typed form back.
 */
#include "charts/ChartSymbols.h"

#include <cctype>
#include <cstdio>

#include "chartdata/ChartDataService.h"

namespace {

std::string Upper(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

void ParseChartSymbol(std::string_view text, std::string& key, int& kindCode) {
    key.clear();
    kindCode = kChartSymbolStock;
    if (text.empty()) return;
    std::string rest = Upper(text);
    if (rest[0] == '.') {
        kindCode = kChartSymbolOption;
        rest.erase(0, 1);
    } else if (rest[0] == '\\') {
        kindCode = kChartSymbolFutures;
        rest.erase(0, 1);
    }
    if (rest.empty()) return;
    // The kind prefix is already gone, so ".LN:VOD" gives the key "LNVOD" with the option kind. A
    // colon elsewhere is part of the symbol: "A:B" becomes "USA:B".
    if (rest.size() >= 3 && rest[2] == ':') {
        // "LN:VOD"; a market without its symbol names nothing to chart.
        if (rest.size() == 3) return;
        key = rest.substr(0, 2) + rest.substr(3);
    } else {
        key = "US" + rest;
    }
    // Overlong keys are cut, not refused, and the limit includes the two market characters.
    if (key.size() > kChartSymbolKeyMax) key.resize(kChartSymbolKeyMax);
}

std::string ChartSymbolText(std::string_view key, int kindCode) {
    if (key.size() < 3) return {};
    if (kindCode == kChartSymbolOption) return "." + std::string(key.substr(2));
    if (kindCode == kChartSymbolFutures) return "\\" + std::string(key.substr(2));
    return FormatDisplaySymbol(key);
}

std::string FormatDisplaySymbol(std::string_view key) {
    if (key.size() < 3) return {};
    if (key.substr(0, 2) == "US") return std::string(key.substr(2));
    return std::string(key.substr(0, 2)) + ":" + std::string(key.substr(2));
}

std::string FormatPeriodText(int minutes, int periodCode) {
    // The code only selects the minute form; the number shown comes from minutes, so code 5 with
    // 10 minutes gives "10 Mins".
    if ((periodCode >= 1 && periodCode <= 5) || periodCode == 30) {
        char buf[32];
        std::snprintf(buf, sizeof buf, minutes == 1 ? "%d Min" : "%d Mins", minutes);
        return buf;
    }
    switch (periodCode) {
        case 61: return "Daily";
        case 62: return "Weekly";
        case 63: return "Monthly";
        case 64: return "Quarterly";
        default: return " ";
    }
}

int RightAlignTextX(const pf::DC& dc, int x, int width, std::string_view text) {
    // Text wider than the field starts left of x: x 10, width 100 and a text of 120 give -10.
    return x + width - dc.GetTextExtent(text).cx;
}

void CreateFontByFace(pf::Font& font, std::string_view face, int height, int weight, int italic) {
    font = pf::Font::Create(height, 0, 0, 0, weight, italic != 0, false, false, pf::DEFAULT_CHARSET,
                            pf::OUT_DEFAULT_PRECIS, pf::CLIP_DEFAULT_PRECIS, pf::PROOF_QUALITY,
                            pf::VARIABLE_PITCH, std::string(face));
}

pf::Font CreateFontByFace(std::string_view face, int height, int weight, int italic) {
    pf::Font f;
    CreateFontByFace(f, face, height, weight, italic);
    return f;
}

int SubscribeChartSymbol(pf::HWND window, std::string_view key, int instrumentType, int* periodCode) {
    if (key.empty()) return 0;
    // A string_view need not end in a null character, so the copy supplies one for c_str.
    const std::string k(key);
    return g_ChartDataService.Subscribe(k.c_str(), instrumentType, window, periodCode);
}
