#pragma once
// The stock box's own copy of its document's settings, taken when the box opens. The other
// parts of the box read and change these while it is open; the document is written only by
// the commands that change a setting.
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gdi/Objects.h"
#include "platform/gdi/Types.h"

// Copies `text` into a fixed field, cut to the field (never past it) and terminated.
template <std::size_t N>
inline void CopyBoxText(char (&dst)[N], std::string_view text) {
    const std::size_t n = text.size() < N - 1 ? text.size() : N - 1;
    if (n > 0) std::memcpy(dst, text.data(), n);
    dst[n] = '\0';
}

struct CStockBoxSettings {
    // order entry
    double priceStep = 0.01;
    int quantityStep = 1;
    int quantity = 100;
    char defaultPriceSource[48] = "Null";
    int downtickMode = 0;
    double downtickAmount = 0.01;
    double upStep = 0.05;
    double downStep = -0.05;
    double rightStep = 0.01;
    double leftStep = -0.01;
    char route[5] = "ARCA";
    char qualifier[5] = "ANY";
    char orderType[5] = "LMT";
    char tif[5] = "DAY";
    int tifPeriod = 3;

    // Level II sources and filter
    int bookInet = 0;
    int bookArca = 0;
    int bookNasdaqL1 = 1;
    int bookNasdaqL2 = 1;
    int bookNyse = 0;
    int bookInca = 0;
    std::vector<std::string>* mmidFilter = nullptr;   // the document's list
    pf::COLORREF levelColors[7] = {pf::RGB(255, 255, 128), pf::RGB(128, 255, 0), pf::RGB(128, 255, 255),
                                   pf::RGB(255, 0, 0),     pf::RGB(192, 192, 192), pf::RGB(255, 128, 255),
                                   pf::RGB(255, 128, 0)};
    int hideClosedMarketMakers = 1;
    int reserved = 1;

    // panes
    int hideOrderEntry = 0;
    int hideVwap = 0;
    int hideMarketData = 0;
    int hideLevel2 = 0;
    int hideColorBand = 0;
    int hideTimeSales = 0;

    // time-and-sales filters
    int tsShowLevel2 = 0;
    int tsShowLevel1 = 1;
    int tsShowTrades = 1;
    int tsShowBids = 0;
    int tsShowAsks = 0;
    int tsMmidAll = 1;
    int tsMmidEcnOnly = 0;
    int tsMmidAllButEcn = 0;
    int tsMmidOne = 0;
    char tsMmid[8] = "";
    int tsMinSize = 0;

    // time-and-sales columns shown
    int tsColPrice = 1;
    int tsColVolume = 1;
    int tsColTime = 1;
    int tsColExchange = 1;
    int tsColMmid = 0;

    // time and sales, Level II, Level I
    pf::LogFont logFonts[3];
    pf::Font fonts[3];

    int alwaysOnTop = 0;
    char symbol[20] = "";
};
