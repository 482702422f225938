/*
 * Searches the server's order history by date range, side, status, symbol and trade ID, and lists
 * the rows that come back. OnSearch collects the filters with CurrentQuery, builds one frame with
 * ComposeQuery, empties the list, sends the frame and disables the search button. Replies arrive
 * one at a time in OnHistoryMessage, which appends a row or, on a mark, ends the search. Meanwhile
 * a timer watches g_MainConnected and the elapsed time, so a reconnect or the time limit can end
 * it too. The pending flag, the drop flag and the start tick are the state these steps share.
 */
#include "trademgr/OrderHistoryPage.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "net/SendQueue.h"
#include "net/ServerFrame.h"
#include "platform/base/Clock.h"
#include "platform/ui/WndTypes.h"
#include "platform/ui/controls/ControlTypes.h"
#include "platform/ui/dlg/DataExchange.h"
#include "shell/controls/SessionState.h"
#include "trading/WindowMessages.h"

namespace {

constexpr std::array<const char*, 12> kMonths = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                                 "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

// One entry of the status combo and the letter the query carries for it.
struct StatusItem {
    const char* text;
    char letter;
};
// The order here is the order of the combo's entries: StatusLetter indexes this table with the
// combo's selection, so the combo has to keep the entries as they were added. The first entry,
// '%', is also what the page starts with.
constexpr std::array<StatusItem, 17> kStatuses = {{
    {"ALL", '%'},
    {"Sent", 'S'},
    {"Pending", 'P'},
    {"Rejected Cancel", 'C'},
    {"Review", 'R'},
    {"Canceled", 'L'},
    {"Rejected", 'J'},
    {"Executed", 'E'},
    {"Canceling", 'G'},
    {"Cancel By Market", 'O'},
    {"Expired", 'X'},
    {"Busted Trade", 'B'},
    {"Correct Price", 'K'},
    {"Sent Cancel Replace", 'M'},
    {"Pending Cancel Replace", 'D'},
    {"Cancel Replace Done", 'A'},
    {"Trade Close", 'T'},
}};

struct Column {
    const char* header;
    int format;
    int width;
};
// Positions matter: the cells array in OnHistoryMessage, kSymbolColumn and kPriceColumn all follow
// this order, and IsNumericHeader matches the header texts. The first column has width 0 and holds
// the row's one-letter status, out of sight.
constexpr std::array<Column, CTradeMgrPage4::kColumnCount> kColumns = {{
    {"Refrence", pf::LVCFMT_RIGHT, 0},     {"Status", pf::LVCFMT_LEFT, 120},
    {"Side", pf::LVCFMT_LEFT, 80},         {"Qty", pf::LVCFMT_RIGHT, 70},
    {"Fill", pf::LVCFMT_RIGHT, 70},        {"Unfill", pf::LVCFMT_RIGHT, 70},
    {"Symbol", pf::LVCFMT_LEFT, 80},       {"Currency", pf::LVCFMT_RIGHT, 80},
    {"Price", pf::LVCFMT_RIGHT, 90},       {"Trade Condition", pf::LVCFMT_LEFT, 105},
    {"MMID", pf::LVCFMT_LEFT, 60},         {"Route", pf::LVCFMT_LEFT, 60},
    {"Qualifier", pf::LVCFMT_LEFT, 75},    {"TIF", pf::LVCFMT_LEFT, 40},
    {"Liquidity", pf::LVCFMT_RIGHT, 70},   {"Date", pf::LVCFMT_LEFT, 120},
    {"Time", pf::LVCFMT_LEFT, 120},        {"Trade ID", pf::LVCFMT_LEFT, 110},
    {"Description", pf::LVCFMT_LEFT, 200},
}};

constexpr pf::UINT kTickMs = 1000;   // how often a pending search looks at the connection
// Longest text in bytes that Cell lets into one list cell; the rest is cut.
constexpr size_t kMaxCellText = 255;

// The plain rule is enough for 2001 to 2099, where every fourth year is a leap year.
bool IsLeapYear(int year) { return year % 4 == 0; }

int MonthLength(int year, int month) {
    switch (month) {
    case 2: return IsLeapYear(year) ? 29 : 28;
    case 4: case 6: case 9: case 11: return 30;
    default: return 31;
    }
}

std::string Cell(std::string_view text) { return std::string(text.substr(0, kMaxCellText)); }

// The displayed symbol of a key: "US" keys without their market, others as "FR:ABC".
std::string DisplaySymbol(std::string_view key) {
    // A key is a two-character market followed by the symbol, so anything shorter than three
    // characters has no symbol part and is shown unchanged. "USABC" becomes "ABC".
    if (key.size() < 3) return std::string(key);
    if (key.substr(0, 2) == "US") return std::string(key.substr(2));
    return std::string(key.substr(0, 2)) + ":" + std::string(key.substr(2));
}

// Indexes into kColumns, used to read back and rewrite cells that are already in the list.
constexpr int kSymbolColumn = 6;
constexpr int kPriceColumn = 8;

// The price of a row's text; none for no number, a value past a double or a market order's 0.
std::optional<double> ReadRowPrice(const std::string& text) {
    if (text.empty()) return std::nullopt;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    // strtod leaves end at the start when it finds no number, and returns infinity for something
    // like "1e999"; both count as no price, as does 0.
    if (end == text.c_str() || !std::isfinite(v) || v == 0.0) return std::nullopt;
    return v;
}

// True when a price needs more than two decimals. 12.345 gives 1234.5 cents, 0.5 away from a whole
// cent, so true; 12.34 gives about 1234 and the 1e-6 tolerance absorbs the binary rounding error.
bool IsSubCent(double v) {
    const double cents = v * 100.0;
    // std::round, not a cast: a price far past any integer type must not reach one.
    return std::abs(cents - std::round(cents)) >= 1e-6;
}

// The rows carry prices as "%.7f"; the list shows cents, or four places for every price of an
// instrument that has a sub-cent one, and "MKT" for a market order's zero.
std::string PriceCell(const std::string& text, bool fourPlaces) {
    if (text.empty()) return {};
    const std::optional<double> v = ReadRowPrice(text);
    // ReadRowPrice gives nothing both for a zero and for text that is no number, so the text is
    // parsed again here to tell them apart: "0.0000000" becomes "MKT", while "N/A" stays as it
    // came.
    if (!v) {
        char* end = nullptr;
        const double n = std::strtod(text.c_str(), &end);
        // A market order's zero; not a number or past a double: the server's text as it came.
        return end != text.c_str() && n == 0.0 ? std::string("MKT") : Cell(text);
    }
    char buf[64];
    // 12.5 becomes "12.50", or "12.5000" when the instrument is shown with four places.
    std::snprintf(buf, sizeof buf, fourPlaces ? "%.4f" : "%.2f", *v);
    return buf;
}

// Any other letter, or an empty text, leaves the cell blank.
std::string LiquidityWord(const std::string& letter) {
    if (letter == "T") return "Add";
    if (letter == "F") return "Take";
    if (letter == "X") return "Out";
    return {};
}

}  // namespace

// ---- the filter edits ---------------------------------------------------------------------------

void CHistoryTextEdit::OnChar(pf::UINT ch, pf::UINT repeat, pf::UINT flags) {
    // Backspace, Ctrl+A and Ctrl+Z edit; every other control character and a comma are refused.
    if (ch == 0x08 || ch == 0x01 || ch == 0x1A) return pf::Edit::OnChar(ch, repeat, flags);
    // The query separates its fields with commas and is framed by control characters, so neither
    // may get into a filter text.
    if (ch < 0x20 || ch == 0x7F || ch == ',') return;
    pf::Edit::OnChar(ch, repeat, flags);
}

// ---- the page ----------------------------------------------------------------------------------

CTradeMgrPage4::CTradeMgrPage4() : CTradeMgrListPage(IDD) {}

CTradeMgrPage4::~CTradeMgrPage4() = default;

void CTradeMgrPage4::DoDataExchange(pf::DataExchange* pDX) {
    CTradeMgrListPage::DoDataExchange(pDX);
    pf::DDX_Control(pDX, kFromDay, m_fromDayCombo);
    pf::DDX_Control(pDX, kFromMonth, m_fromMonthCombo);
    pf::DDX_Control(pDX, kFromYear, m_fromYearCombo);
    pf::DDX_Control(pDX, kToDay, m_toDayCombo);
    pf::DDX_Control(pDX, kToMonth, m_toMonthCombo);
    pf::DDX_Control(pDX, kToYear, m_toYearCombo);
    pf::DDX_Control(pDX, kSideCombo, m_sideCombo);
    pf::DDX_Control(pDX, kStatusCombo, m_statusCombo);
    pf::DDX_Control(pDX, kSymbolEdit, m_symbolEdit);
    pf::DDX_Control(pDX, kTradeIdEdit, m_tradeIdEdit);
    pf::DDX_Control(pDX, kList, m_list);
}

bool CTradeMgrPage4::OnInitDialog() {
    CTradeMgrListPage::OnInitDialog();
    pf::RECT rc = GetClientRect();
    m_list.MoveWindow(0, kBandHeight, rc.right, std::max(0, static_cast<int>(rc.bottom) - kBandHeight));
    m_list.SetExtendedStyle(m_list.GetExtendedStyle() | pf::LVS_EX_GRIDLINES | pf::LVS_EX_HEADERDRAGDROP);
    // Columns are created from the table so that a column's index in the list equals its index in
    // kColumns.
    for (int i = 0; i < kColumnCount; ++i)
        m_list.InsertColumn(i, kColumns[static_cast<size_t>(i)].header, kColumns[static_cast<size_t>(i)].format,
                            kColumns[static_cast<size_t>(i)].width);

    for (pf::ComboBox* c : {&m_fromMonthCombo, &m_toMonthCombo})
        for (const char* m : kMonths) c->AddString(m);
    for (const char* s : {"ALL", "BUY", "SELL"}) m_sideCombo.AddString(s);
    for (const StatusItem& s : kStatuses) m_statusCombo.AddString(s.text);

    const pf::LocalDateTime now = pf::GetLocalTime();
    InitForDate(now.year, now.month, now.day);

    m_symbolEdit.SetLimitText(20);
    m_tradeIdEdit.SetLimitText(36);
    m_sideCombo.SetCurSel(0);
    m_statusCombo.SetCurSel(0);
    // Set by hand to match the ALL entries just selected; afterwards OnCommand changes both when a
    // selection changes.
    m_side = '%';
    m_status = '%';
    // From here on OnSize may place the list; before this the page is still being set up.
    m_laidOut = true;
    Invalidate();
    return true;
}

// Sets both ends of the range to one date and rebuilds the year and day lists. The years run
// without gaps from m_firstYear to the given year, at most four of them: 2024 gives 2021 to 2024
// with index 3 selected, and 2002 gives only 2001 and 2002. CurrentQuery relies on there being no
// gaps.
void CTradeMgrPage4::InitForDate(int year, int month, int day) {
    m_firstYear = std::max(2001, year - 3);
    m_fromYear = m_toYear = year;
    m_fromMonth = m_toMonth = month;
    m_fromDay = m_toDay = day;
    for (pf::ComboBox* c : {&m_fromYearCombo, &m_toYearCombo}) {
        c->ResetContent();
        for (int y = m_firstYear; y <= year; ++y) c->AddString(std::to_string(y));
        c->SetCurSel(year - m_firstYear);
    }
    for (pf::ComboBox* c : {&m_fromDayCombo, &m_toDayCombo}) {
        c->ResetContent();
        char buf[16];
        // All 31 days go in first so that any day can be selected; FitDayList below then cuts the
        // list to the month's length.
        for (int d = 1; d <= 31; ++d) {
            std::snprintf(buf, sizeof buf, "%02d", d);
            c->AddString(buf);
        }
        c->SetCurSel(day - 1);
    }
    m_fromMonthCombo.SetCurSel(month - 1);
    m_toMonthCombo.SetCurSel(month - 1);
    FitDayList(kFromDay, year, month);
    FitDayList(kToDay, year, month);
}

// Adds or removes entries at the end of one day list until it has as many as the month has days. A
// month outside 1 to 12, such as the 0 that comes from a combo without a selection, changes
// nothing.
void CTradeMgrPage4::FitDayList(int dayComboId, int year, int month) {
    if (month < 1 || month > 12) return;
    pf::ComboBox& combo = dayComboId == kToDay ? m_toDayCombo : m_fromDayCombo;
    int& day = dayComboId == kToDay ? m_toDay : m_fromDay;
    const int length = MonthLength(year, month);
    char buf[16];
    for (int n = combo.GetCount(); n < length; ++n) {
        std::snprintf(buf, sizeof buf, "%02d", n + 1);
        combo.AddString(buf);
    }
    while (combo.GetCount() > length) combo.DeleteString(combo.GetCount() - 1);
    // A day the new month lacks falls back to the first: with 31 chosen, switching to April leaves
    // 30 entries and sets the day to 1. A day that still exists is kept.
    if (day > length) {
        day = 1;
        combo.SetCurSel(0);
    }
}

// Picks the "from" or "to" set of combos and fields by the combo's id. A new day is only stored; a
// new month or year also changes how many days there are, so those go on to FitDayList.
void CTradeMgrPage4::OnDateChange(int comboId) {
    const bool to = comboId == kToDay || comboId == kToMonth || comboId == kToYear;
    pf::ComboBox& dayCombo = to ? m_toDayCombo : m_fromDayCombo;
    pf::ComboBox& monthCombo = to ? m_toMonthCombo : m_fromMonthCombo;
    pf::ComboBox& yearCombo = to ? m_toYearCombo : m_fromYearCombo;
    int& day = to ? m_toDay : m_fromDay;
    int& month = to ? m_toMonth : m_fromMonth;
    int& year = to ? m_toYear : m_fromYear;
    if (comboId == kFromDay || comboId == kToDay) {
        day = dayCombo.GetCurSel() + 1;
        return;
    }
    if (comboId == kFromMonth || comboId == kToMonth) {
        month = monthCombo.GetCurSel() + 1;
    } else {
        const int sel = yearCombo.GetCurSel();
        // The year is read from the entry's text; without a selection the old year stays.
        if (sel >= 0) year = std::atoi(yearCombo.GetLBText(sel).c_str());
    }
    FitDayList(to ? kToDay : kFromDay, year, month);
}

bool CTradeMgrPage4::OnCommand(pf::WPARAM wParam, pf::LPARAM lParam) {
    const int id = static_cast<int>(pf::LOWORD(wParam));
    const int code = static_cast<int>(pf::HIWORD(wParam));
    if (id == kSearch && code == pf::BN_CLICKED) {
        OnSearch();
        return true;
    }
    if (code == static_cast<int>(pf::CBN_SELCHANGE)) {
        switch (id) {
        case kFromDay: case kFromMonth: case kFromYear: case kToDay: case kToMonth: case kToYear:
            OnDateChange(id);
            return true;
        case kSideCombo: {
            const int sel = m_sideCombo.GetCurSel();
            const std::string text = sel >= 0 ? m_sideCombo.GetLBText(sel) : std::string();
            // The side goes by the entry's text rather than its index; ALL and no selection both
            // give '%'.
            m_side = text == "BUY" ? 'B' : text == "SELL" ? 'S' : '%';
            return true;
        }
        case kStatusCombo:
            m_status = StatusLetter(m_statusCombo.GetCurSel());
            return true;
        default: break;
        }
    }
    return CTradeMgrListPage::OnCommand(wParam, lParam);
}

void CTradeMgrPage4::OnSize(pf::UINT type, int cx, int cy) {
    pf::PropertyPage::OnSize(type, cx, cy);
    // A page lower than the filter band gets a list of height 0, never a negative one.
    if (m_laidOut && m_list.GetSafeHwnd()) m_list.MoveWindow(0, kBandHeight, cx, std::max(0, cy - kBandHeight));
}

// ---- the query ---------------------------------------------------------------------------------

char CTradeMgrPage4::StatusLetter(int index) {
    if (index < 0 || index >= static_cast<int>(kStatuses.size())) return '%';
    return kStatuses[static_cast<size_t>(index)].letter;
}

bool CTradeMgrPage4::IsAcceptedText(std::string_view text) {
    return std::none_of(text.begin(), text.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u < 0x20 || u == 0x7F || c == ',';
    });
}

// Turns typed text into a server key in upper case: "fr:abc" becomes "FRABC", and "abc" without a
// market becomes "USABC". Empty text stays empty, so that no market is put into a query without a
// symbol.
std::string CTradeMgrPage4::SymbolKeyOf(std::string_view typed) {
    std::string upper(typed);
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (upper.empty()) return {};
    const size_t colon = upper.find(':');
    if (colon != std::string::npos) return upper.substr(0, std::min<size_t>(2, upper.size())) + upper.substr(colon + 1);
    return "US" + upper;
}

// Builds the frame, or returns nothing when a text holds a comma or control character or the frame
// would be too long. For account A1, 5 to 7 March 2024, symbol key USABC and no other filter, the
// text between the SOH and ETX bytes is "Z,A1,03-05-2024,03-07-2024,%,%,%,USABC%".
std::optional<std::string> CTradeMgrPage4::ComposeQuery(const Query& q) {
    if (!IsAcceptedText(q.account) || !IsAcceptedText(q.tradeId) || !IsAcceptedText(q.symbolKey)) return std::nullopt;
    // Unlike the texts, a bad status or side letter does not refuse the query; it is replaced by
    // '%', the letter for ALL.
    auto letter = [](char c) { return c == ',' || static_cast<unsigned char>(c) < 0x20 ? '%' : c; };
    char dates[64];
    std::snprintf(dates, sizeof dates, "%02d-%02d-%4d,%02d-%02d-%4d", q.fromMonth, q.fromDay, q.fromYear, q.toMonth,
                  q.toDay, q.toYear);
    std::string s = "\x01Z,";
    s += q.account;
    s += ',';
    s += dates;
    s += ',';
    s += q.tradeId;
    s += "%,";
    s.push_back(letter(q.status));
    s += ',';
    s.push_back(letter(q.side));
    s += ',';
    s += q.symbolKey;
    s += "%\x03";
    // An overlong frame is refused whole; cutting it would lose the closing ETX.
    if (s.size() > static_cast<size_t>(kMaxRequestLength)) return std::nullopt;
    return s;
}

// Reads the dates from the combos' selections, not from the stored day, month and year fields. The
// year is m_firstYear plus the index, so with a list starting at 2021 index 3 means 2024.
CTradeMgrPage4::Query CTradeMgrPage4::CurrentQuery() const {
    Query q;
    q.account = g_SelectedAccount.Get();
    auto read = [this](const pf::ComboBox& d, const pf::ComboBox& m, const pf::ComboBox& y, int& day, int& month,
                       int& year) {
        day = d.GetCurSel() + 1;
        month = m.GetCurSel() + 1;
        year = m_firstYear + y.GetCurSel();
    };
    read(m_fromDayCombo, m_fromMonthCombo, m_fromYearCombo, q.fromDay, q.fromMonth, q.fromYear);
    read(m_toDayCombo, m_toMonthCombo, m_toYearCombo, q.toDay, q.toMonth, q.toYear);
    q.symbolKey = SymbolKeyOf(m_symbolEdit.GetWindowText());
    q.tradeId = m_tradeIdEdit.GetWindowText().substr(0, 35);
    q.status = m_status;
    q.side = m_side;
    return q;
}

void CTradeMgrPage4::OnSearch() {
    // The disabled button is also the guard against a second query while one is pending.
    if (!GetSafeHwnd() || !IsSearchEnabled()) return;
    const Query q = CurrentQuery();
    // A text the edits would not have taken (put there by a paste) is refused here too.
    if (!IsAcceptedText(q.symbolKey)) {
        GotoDlgCtrl(&m_symbolEdit);
        return;
    }
    if (!IsAcceptedText(q.tradeId)) {
        GotoDlgCtrl(&m_tradeIdEdit);
        return;
    }
    const auto frame = ComposeQuery(q);
    if (!frame) return;
    // The list is emptied only once the frame is known to be good, so a refused search keeps the
    // old rows. The four-place symbols describe those rows and go with them.
    m_list.DeleteAllItems();
    m_fourPlaceSymbols.clear();
    SendFrameToServer(*frame, 1);
    EnableSearch(false);
    m_searchPending = true;
    // With the connection already down at this point, the drop counts as seen, and the first tick
    // that finds it up again ends the search.
    m_sawDrop = g_MainConnected.load() == 0;
    m_searchTick = pf::GetTickCount64();
    SetTimer(kSearchTimer, kTickMs);
}

bool CTradeMgrPage4::IsSearchEnabled() const {
    const pf::Wnd* button = GetDlgItem(kSearch);
    return button != nullptr && button->IsWindowEnabled();
}

// Enabling also ends the pending search: it clears both flags and stops the timer. Disabling
// touches only the button; OnSearch sets the rest itself.
void CTradeMgrPage4::EnableSearch(bool enable) {
    if (pf::Wnd* button = GetDlgItem(kSearch)) button->EnableWindow(enable);
    if (enable) {
        m_searchPending = false;
        m_sawDrop = false;
        if (GetSafeHwnd()) KillTimer(kSearchTimer);
    }
}

// ---- the answer --------------------------------------------------------------------------------

bool CTradeMgrPage4::OnHistoryMessage(std::string_view message) {
    // A mark ends the search whatever it says; the rows received so far stay in the list.
    if (const auto mark = ReadHistoryMark(message)) {
        EnableSearch(true);
        return true;
    }
    if (message.size() < 2 || static_cast<uint8_t>(message[1]) != kWmHistoryRow) {
        // Messages that are neither a mark nor a readable row are counted and reported as not
        // handled.
        ++m_dropped;
        return false;
    }
    const auto row = ReadOrderRow(message);
    if (!row) {
        ++m_dropped;
        return false;
    }
    if (!m_list.GetSafeHwnd()) return true;   // the page's window is not made yet
    const std::string& t = row->eventTime;
    // "MM-DD-YYYY HH:MM:SS": the date, then the time; a bare time goes to the time column.
    std::string date, time;
    if (t.size() >= 19) {
        date = t.substr(0, 10);
        time = t.substr(11, 8);
    } else {
        time = Cell(t);
    }
    // One notation per instrument: its first sub-cent price turns its rows to four places.
    const std::string shownSymbol = DisplaySymbol(Cell(row->symbol));
    const std::optional<double> price = ReadRowPrice(row->price);
    // insert reports true only the first time a symbol is added, so the earlier rows are rewritten
    // once per instrument and search. Those rows held whole cents, so reading "12.30" back from
    // the cell and writing "12.3000" loses nothing; "MKT" is not a number and is left alone.
    if (price && IsSubCent(*price) && m_fourPlaceSymbols.insert(shownSymbol).second) {
        for (int i = 0; i < m_list.GetItemCount(); ++i) {
            if (m_list.GetItemText(i, kSymbolColumn) != shownSymbol) continue;
            if (ReadRowPrice(m_list.GetItemText(i, kPriceColumn)))
                m_list.SetItemText(i, kPriceColumn, PriceCell(m_list.GetItemText(i, kPriceColumn), true));
        }
    }
    const bool fourPlaces = m_fourPlaceSymbols.count(shownSymbol) != 0;
    // One text per column, in the order of kColumns.
    const std::string cells[kColumnCount] = {
        std::string(1, row->status), Cell(row->statusText), Cell(row->sideAndType), Cell(row->quantity),
        Cell(row->filled),           Cell(row->unfilled),   shownSymbol,           Cell(row->currency),
        PriceCell(row->price, fourPlaces), Cell(row->condition), Cell(row->mmid),  Cell(row->route),
        Cell(row->qualifier),        Cell(row->tif),        LiquidityWord(row->liquidity), date,
        time,                        Cell(row->orderId),    Cell(row->serverText),
    };
    const int item = m_list.InsertItem(m_list.GetItemCount(), cells[0]);
    if (item < 0) return true;
    for (int c = 1; c < kColumnCount; ++c) m_list.SetItemText(item, c, cells[c]);
    return true;
}

// Only gives the button back; the query is not sent again.
void CTradeMgrPage4::OnReconnect() {
    if (m_searchPending) EnableSearch(true);
}

void CTradeMgrPage4::OnSearchTimeout() {
    if (m_searchPending) EnableSearch(true);
}

void CTradeMgrPage4::OnTimer(pf::UINT_PTR id) {
    if (id != kSearchTimer) return CTradeMgrListPage::OnTimer(id);
    if (!m_searchPending) {
        KillTimer(kSearchTimer);
        return;
    }
    // A query sent before the main server went down is never answered: once it is back,
    // the user may search again.
    const bool connected = g_MainConnected.load() != 0;
    if (!connected) m_sawDrop = true;
    else if (m_sawDrop) return OnReconnect();
    // A limit of 0 turns the timeout off. Otherwise it is checked once per tick, so it can take
    // effect up to about a second late.
    if (m_timeoutMs != 0 && pf::GetTickCount64() - m_searchTick >= m_timeoutMs) OnSearchTimeout();
}

// ---- sorting -----------------------------------------------------------------------------------

int CTradeMgrPage4::SortableRows() { return m_list.GetItemCount(); }

// Compares with the header texts in kColumns, so a renamed header has to be changed here as well.
// Columns not named here are not numeric, Date and Time among them.
bool CTradeMgrPage4::IsNumericHeader(std::string_view header) const {
    return header == "Qty" || header == "Fill" || header == "Unfill" || header == "Price";
}
