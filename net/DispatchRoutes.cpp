#include "net/DispatchRoutes.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "net/ServerFrame.h"
#include "net/Subscriptions.h"
#include "shell/controls/FormViewUpdateWnd.h"

CTopListTable g_TopLists;

// ---- top lists --------------------------------------------------------------------------------

int CTopListTable::MarketIndex(char market) {
    switch (market) {
        case 'A': return 0;
        case 'N': return 1;
        case 'Q': return 2;
        default: return -1;
    }
}

int CTopListTable::ListIndex(char list) {
    switch (list) {
        case 'S': return 0;
        case 'W': return 1;
        case 'V': return 2;
        case 'L': return 3;
        case 'G': return 4;
        default: return -1;
    }
}

int CTopListTable::RowIndex(char row) {
    const int r = row - '0';
    return r >= 0 && r < kRows ? r : -1;
}

bool CTopListTable::Store(char market, char list, char row, const std::array<std::string_view, kFields>& fields) {
    const int m = MarketIndex(market), l = ListIndex(list), r = RowIndex(row);
    if (m < 0 || l < 0 || r < 0) return false;
    std::lock_guard g(lock_);
    for (int f = 0; f < kFields; ++f) {
        char* cell = cells_[m][l][r][f];
        const size_t n = fields[f].copy(cell, kFieldBytes - 1);
        std::memset(cell + n, 0, kFieldBytes - n);
    }
    return true;
}

CTopListTable::Row CTopListTable::Get(char market, char list, int row) const {
    Row out;
    const int m = MarketIndex(market), l = ListIndex(list);
    if (m < 0 || l < 0 || row < 0 || row >= kRows) return out;
    std::lock_guard g(lock_);
    for (int f = 0; f < kFields; ++f) out[f] = cells_[m][l][row][f];
    return out;
}

bool CTopListTable::CopyTable(int table, RawTable& out) const {
    if (table < 0 || table >= kTables) return false;
    const int m = table / kLists, l = table % kLists;
    std::lock_guard g(lock_);
    for (int r = 0; r < kRows; ++r)
        for (int f = 0; f < kFields; ++f) std::memcpy(out[r][f].data(), cells_[m][l][r][f], kFieldBytes);
    return true;
}

void CTopListTable::Clear() {
    std::lock_guard g(lock_);
    std::memset(cells_, 0, sizeof cells_);
}

// ---- window registries ------------------------------------------------------------------------

int SendToWindowsOfKinds(std::initializer_list<WindowKind> kinds, const char* message, short length) {
    int reached = 0;
    for (WindowKind kind : kinds) {
        GetWindowRegistry(kind).ForEachWindow([&](int, CFormViewUpdateWnd* window) {
            short copy = length;  // a window may not change what the next one sees
            window->OnServerMessage(message, &copy, 0);
            ++reached;
        });
    }
    return reached;
}

int SendToFirstWindowOfKind(WindowKind kind, const char* message, short length) {
    int reached = 0;
    GetWindowRegistry(kind).ForEachWindow([&](int, CFormViewUpdateWnd* window) {
        if (reached) return;
        short copy = length;
        window->OnServerMessage(message, &copy, 0);
        reached = 1;
    });
    return reached;
}

// ---- field readers ----------------------------------------------------------------------------

std::optional<std::string_view> RoutedSymbol(const char* message, int length, int offset) {
    if (offset <= 0) return std::nullopt;
    // The text before the ETX.
    const int end = length > 0 && message[length - 1] == kFrameEtx ? length - 1 : length;
    const int start = offset + 1;
    if (start >= end) return std::nullopt;
    int stop = start;
    while (stop < end && message[stop] != ',') ++stop;
    const auto n = static_cast<size_t>(stop - start);
    if (n == 0 || n > kMaxSubscriptionSymbol) return std::nullopt;
    return std::string_view(message + start, n);
}

std::optional<double> NumberField(std::string_view text) {
    if (text.empty()) return 0.0;
    double v = 0;
    const char* first = text.data();
    if (*first == '+') ++first;  // from_chars takes no leading plus
    const auto [p, ec] = std::from_chars(first, text.data() + text.size(), v, std::chars_format::general);
    if (ec != std::errc{} || p != text.data() + text.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}
