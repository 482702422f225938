/*
 * Runs the dialogs for correcting a bar, Fibonacci levels, the minute list, support lines and
 * spread charts, with helpers that format their values and pass on a spread request. Input is read
 * from the controls when a button is pressed, and results are stored only after the exchange has
 * accepted the text. They leave through the caller's bars or drawing, the view interface, globals
 * and the ini file. OK closes the Fibonacci, minute list and spread dialogs, while the bar and
 * support line handlers store their result without ending the dialog.
 */
#include "charts/ChartSmallDialogs.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "charts/ChartSymbols.h"
#include "platform/base/Ini.h"
#include "platform/ui/controls/Edit.h"
#include "platform/ui/controls/ListBox.h"
#include "platform/ui/dlg/MessageBox.h"
#include "res/ResourceIds.h"
#include "shell/ClientApp.h"

namespace {

// One data exchange outside UpdateData: false when a helper refused the text (the user was
// told and the focus is back on the control).
template <class F>
bool Exchange(pf::Wnd* dlg, bool save, F&& f) {
    pf::DataExchange dx(dlg, save);
    // Save true moves control text into the variables, false the other way. A refusal skips the
    // rest of f, so the variables may be partly filled and a caller must not use them after false.
    try {
        f(&dx);
    } catch (const pf::DataExchangeFailure&) {
        return false;
    }
    return true;
}

void EnableItem(pf::Wnd& dlg, pf::UINT id, bool enable) {
    if (pf::Wnd* w = dlg.GetDlgItem(id)) w->EnableWindow(enable);
}

// Answers a reference to the argument or the global, so the argument must outlive its use.
const std::string& IniPathOr(const std::string& path) { return path.empty() ? g_MainIniPath : path; }

std::string Upper(std::string s) {
    // toupper is undefined for negative values, which a plain char above 0x7F can be; hence the
    // cast to unsigned char.
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

// ---- error tick -------------------------------------------------------------------------------

CErrorTickDlg::CErrorTickDlg(int index, std::vector<CChartSingleQuote>* bars, std::string title,
                             IChartViewOps* view, pf::Wnd* parent)
    : pf::Dialog(IDD, parent), index_(index), bars_(bars), title_(std::move(title)), view_(view) {}

bool CErrorTickDlg::HasBar() const {
    // Tests against the current size each time, because bars_ points to a vector the dialog does
    // not own.
    return bars_ != nullptr && index_ >= 0 && index_ < static_cast<int>(bars_->size());
}

bool CErrorTickDlg::OnInitDialog() {
    pf::Dialog::OnInitDialog();
    SetDlgItemText(static_cast<int>(IDC_CET_TITLE), title_);
    if (HasBar()) {
        ShowBar();
    } else {
        // With no bar to show, stepping and OK are disabled; Move and OnOK also test HasBar
        // themselves.
        for (pf::UINT id : {IDC_CET_PREV, IDC_CET_NEXT, static_cast<pf::UINT>(pf::IDOK)}) EnableItem(*this, id, false);
    }
    return true;
}

void CErrorTickDlg::ShowBar() {
    // Indexes without a test, so callers must have checked HasBar or the range first.
    CChartSingleQuote& bar = (*bars_)[static_cast<size_t>(index_)];
    SetDlgItemText(static_cast<int>(IDC_CET_TIME), bar.GetTimeText());
    // The exchange needs variables to refer to, and the bar offers only getters and setters.
    double high = bar.GetHigh();
    double low = bar.GetLow();
    Exchange(this, false, [&](pf::DataExchange* dx) {
        pf::DDX_Text(dx, static_cast<int>(IDC_CET_HIGH), high);
        pf::DDX_Text(dx, static_cast<int>(IDC_CET_LOW), low);
    });
    // At the first bar only Next is enabled, at the last only Previous; with a single bar neither
    // is.
    EnableItem(*this, IDC_CET_PREV, index_ > 0);
    EnableItem(*this, IDC_CET_NEXT, index_ < static_cast<int>(bars_->size()) - 1);
}

void CErrorTickDlg::Move(int step) {
    if (!HasBar()) return;
    const int next = index_ + step;
    if (next < 0 || next >= static_cast<int>(bars_->size())) return;
    index_ = next;
    // Reloads the fields from the new bar, so values typed for the old one without pressing OK are
    // lost.
    ShowBar();
}

bool CErrorTickDlg::OnCommand(pf::WPARAM wParam, pf::LPARAM lParam) {
    if (pf::HIWORD(wParam) == pf::BN_CLICKED) {
        switch (pf::LOWORD(wParam)) {
            case IDC_CET_PREV: Move(-1); return true;
            case IDC_CET_NEXT: Move(1); return true;
            default: break;
        }
    }
    return pf::Dialog::OnCommand(wParam, lParam);
}

void CErrorTickDlg::OnOK() {
    if (!HasBar()) return;
    double high = 0, low = 0;
    if (!Exchange(this, true, [&](pf::DataExchange* dx) {
            pf::DDX_Text(dx, static_cast<int>(IDC_CET_HIGH), high);
            pf::DDX_Text(dx, static_cast<int>(IDC_CET_LOW), low);
        }))
        return;
    // A low above the high is ignored without a message. The clamps below also depend on this
    // order, since std::clamp requires its lower bound not to exceed the upper.
    if (high < low) return;
    CChartSingleQuote& bar = (*bars_)[static_cast<size_t>(index_)];
    bar.SetHigh(high);
    bar.SetLow(low);
    // Open and close are pulled into the corrected range: with low 100 and high 105, an open of
    // 107 becomes 105 and a close of 98 becomes 100.
    bar.SetOpen(std::clamp(bar.GetOpen(), low, high));
    bar.SetClose(std::clamp(bar.GetClose(), low, high));
    // The change is computed from the final prices, then the finished bar is reported, and the
    // studies are recomputed last so that they see the corrected values.
    bar.ComputeChange();
    if (m_recordCorrection) m_recordCorrection(bar);
    if (view_ != nullptr) view_->RecomputeStudies();
}

// ---- Fibonacci --------------------------------------------------------------------------------

const char* CFibonacciDlg::LevelFormat(int i) {
    // Used as printf formats with one price argument, where %% prints a percent sign. The order
    // must match kRatios and kFibonacciLevelBoxes, which are indexed by the same i.
    static constexpr const char* kFormats[kFibonacciLevelCount] = {
        "-76.4%% (%.2f)", "-38.2%% (%.2f)", "-26.4%% (%.2f)", "0%% (%.2f)",    "23.6%% (%.2f)",  "26.4%% (%.2f)",
        "38.2%% (%.2f)",  "50.0%% (%.2f)",  "61.8%% (%.2f)",  "70.7%% (%.2f)", "76.4%% (%.2f)",  "78.6%% (%.2f)",
        "100%% (%.2f)",   "127.2%% (%.2f)", "138.2%% (%.2f)", "141.4%% (%.2f)", "161.8%% (%.2f)", "261.8%% (%.2f)"};
    return i >= 0 && i < kFibonacciLevelCount ? kFormats[i] : "";
}

std::string FormatFibonacciLevels(const std::array<int, kFibonacciLevelCount>& levels) {
    std::string out;
    for (int i = 0; i < kFibonacciLevelCount; ++i) {
        if (i > 0) out += ',';
        // Any non-zero level is written as 1, giving text such as 1,0,1.
        out += levels[static_cast<size_t>(i)] != 0 ? '1' : '0';
    }
    return out;
}

CFibonacciDlg::CFibonacciDlg(ChartFibonacciLevels& drawing, pf::Wnd* parent)
    : pf::Dialog(IDD, parent), drawing_(drawing) {}

bool CFibonacciDlg::OnInitDialog() {
    pf::Dialog::OnInitDialog();
    for (int i = 0; i < kFibonacciLevelCount; ++i) {
        // Ratio 0 is price2 and ratio 1 is price1. With price1 120 and price2 100, a ratio of
        // 0.382 gives 107.64; negative ratios fall beyond price2 and ratios above 1 beyond price1.
        const double price = drawing_.price2 + (drawing_.price1 - drawing_.price2) * kRatios[i];
        char buf[64];
        std::snprintf(buf, sizeof buf, LevelFormat(i), price);
        const int id = static_cast<int>(kFibonacciLevelBoxes[i]);
        SetDlgItemText(id, buf);
        CheckDlgButton(id, drawing_.levels[static_cast<size_t>(i)] != 0 ? pf::BST_CHECKED : pf::BST_UNCHECKED);
    }
    int width = drawing_.width;
    Exchange(this, false, [&](pf::DataExchange* dx) { pf::DDX_Text(dx, static_cast<int>(IDC_CFB_WIDTH), width); });
    return true;
}

bool CFibonacciDlg::ReadLevels(std::array<int, kFibonacciLevelCount>& levels, int& width) {
    // The width must be 1 to 3. The check boxes are read only after it is accepted, so a refusal
    // leaves levels unchanged.
    if (!Exchange(this, true, [&](pf::DataExchange* dx) {
            pf::DDX_Text(dx, static_cast<int>(IDC_CFB_WIDTH), width);
            pf::DDV_MinMaxInt(dx, width, 1, 3);
        }))
        return false;
    for (int i = 0; i < kFibonacciLevelCount; ++i)
        levels[static_cast<size_t>(i)] =
            IsDlgButtonChecked(static_cast<int>(kFibonacciLevelBoxes[i])) == pf::BST_CHECKED ? 1 : 0;
    return true;
}

void CFibonacciDlg::OnOK() {
    std::array<int, kFibonacciLevelCount> levels{};
    int width = 1;
    if (!ReadLevels(levels, width)) return;
    // Levels and width are assigned together once both are known to be good, so a refused width
    // leaves the drawing as it was.
    drawing_.levels = levels;
    drawing_.width = width;
    EndDialog(pf::IDOK);
}

void CFibonacciDlg::OnDefaults() {
    std::array<int, kFibonacciLevelCount> levels{};
    int width = 1;
    if (!ReadLevels(levels, width)) return;
    // Updates the running program's defaults and writes the same values to the ini file. The
    // drawing itself is not changed and the dialog stays open.
    g_FibonacciDefaults = levels;
    g_FibonacciWidth = width;
    const std::string& path = IniPathOr(m_iniPath);
    pf::WritePrivateProfileString("CHART", "FibonacciLevels", FormatFibonacciLevels(levels), path);
    pf::WritePrivateProfileString("CHART", "FibonacciWidth", std::to_string(width), path);
}

bool CFibonacciDlg::OnCommand(pf::WPARAM wParam, pf::LPARAM lParam) {
    if (pf::HIWORD(wParam) == pf::BN_CLICKED && pf::LOWORD(wParam) == IDC_CFB_DEFAULTS) {
        OnDefaults();
        return true;
    }
    return pf::Dialog::OnCommand(wParam, lParam);
}

// ---- minute list ------------------------------------------------------------------------------

std::string MinuteEntryText(int minutes) {
    char buf[32];
    // Gives 1 Min or 5 Mins. The number must stay in front, because CMinuteListDlg::OnDelete reads
    // it back from the entry text.
    std::snprintf(buf, sizeof buf, minutes == 1 ? "%d Min" : "%d Mins", minutes);
    return buf;
}

int FillChartMinutesCombo(pf::ComboBox& combo, const std::vector<int>& list, int barMinutes) {
    combo.ResetContent();
    for (int m : list) combo.AddString(MinuteEntryText(m));
    // Added after the list so that entry indexes equal list indexes; Custom sits at index
    // list.size().
    combo.AddString("Custom");
    const auto it = std::find(list.begin(), list.end(), barMinutes);
    if (it != list.end()) {
        combo.SetCurSel(static_cast<int>(it - list.begin()));
        return barMinutes;
    }
    // An unlisted value falls back to the first entry, and the answer is the value now selected:
    // list 1, 5, 15 with 7 gives 1. With an empty list Custom is selected and the answer is 0.
    combo.SetCurSel(0);
    return list.empty() ? 0 : list.front();
}

CMinuteListDlg::CMinuteListDlg(pf::Wnd* parent) : pf::Dialog(IDD, parent) {}

bool CMinuteListDlg::OnInitDialog() {
    pf::Dialog::OnInitDialog();
    // Edits go to this copy; the global list changes only in OnOK.
    m_list = g_ChartMinuteList;
    Fill();
    SetDlgItemText(static_cast<int>(IDC_CML_VALUE), "1");
    return true;
}

void CMinuteListDlg::Fill() {
    auto* list = dynamic_cast<pf::ListBox*>(GetDlgItem(IDC_CML_LIST));
    if (list == nullptr) return;
    list->ResetContent();
    for (int m : m_list) list->AddString(MinuteEntryText(m));
}

void CMinuteListDlg::OnAdd() {
    int value = 0;
    if (!Exchange(this, true, [&](pf::DataExchange* dx) { pf::DDX_Text(dx, static_cast<int>(IDC_CML_VALUE), value); }))
        return;
    // Values outside 1 to 500 are ignored without a message.
    if (value < 1 || value > 500) return;
    // Finds the insertion point in an ascending list, and leaves if the value is already there.
    // Adding 10 to 1, 5, 15 stops at 15 and gives 1, 5, 10, 15. The search relies on the list
    // being sorted already.
    auto it = m_list.begin();
    while (it != m_list.end() && *it <= value) {
        if (*it == value) return;
        ++it;
    }
    // "MinSelectString" is read back only up to 50 values and 255 characters; a longer list
    // would silently lose its tail at the next start.
    std::vector<int> next(m_list.begin(), it);
    next.push_back(value);
    next.insert(next.end(), it, m_list.end());
    // The limits are tested on the candidate list, so m_list is unchanged when the addition is
    // refused.
    if (next.size() > kMinSelectValuesMax || FormatMinuteList(next).size() > kMinSelectStringMax) {
        pf::AfxMessageBox(IDS_CHART_MINUTE_LIST_FULL, pf::MB_ICONEXCLAMATION);
        return;
    }
    m_list = std::move(next);
    Fill();
}

void CMinuteListDlg::OnDelete() {
    auto* list = dynamic_cast<pf::ListBox*>(GetDlgItem(IDC_CML_LIST));
    if (list == nullptr) return;
    const int sel = list->GetCurSel();
    if (sel < 0) return;
    // atoi stops at the blank, so 15 Mins gives 15. The entry is then removed by value, not by its
    // row.
    const int number = std::atoi(list->GetText(sel).c_str());
    if (number <= 0) return;
    const auto it = std::find(m_list.begin(), m_list.end(), number);
    if (it != m_list.end()) m_list.erase(it);
    Fill();
}

void CMinuteListDlg::OnOK() {
    g_ChartMinuteList = m_list;
    pf::WritePrivateProfileString("CHART", "MinSelectString", FormatMinuteList(m_list), IniPathOr(m_iniPath));
    EndDialog(pf::IDOK);
}

bool CMinuteListDlg::OnCommand(pf::WPARAM wParam, pf::LPARAM lParam) {
    if (pf::HIWORD(wParam) == pf::BN_CLICKED) {
        switch (pf::LOWORD(wParam)) {
            case IDC_CML_ADD: OnAdd(); return true;
            case IDC_CML_DELETE: OnDelete(); return true;
            default: break;
        }
    }
    return pf::Dialog::OnCommand(wParam, lParam);
}

// ---- support line -----------------------------------------------------------------------------

CSupportLineDlg::CSupportLineDlg(IChartViewOps& view, pf::Wnd* parent) : pf::Dialog(IDD, parent), view_(view) {}

void CSupportLineDlg::DoDataExchange(pf::DataExchange* pDX) {
    pf::Dialog::DoDataExchange(pDX);
    pf::DDX_Control(pDX, static_cast<int>(IDC_CSL_COLOR), m_color);
    pf::DDX_Text(pDX, static_cast<int>(IDC_CSL_PRICE), m_price);
}

bool CSupportLineDlg::OnInitDialog() {
    pf::Dialog::OnInitDialog();
    // Must follow the base call, whose data exchange connects m_color to its control.
    m_color.SetCurSel(9);
    return true;
}

void CSupportLineDlg::OnOK() {
    if (!UpdateData(true)) return;
    // The dialog is not ended here, so several lines can be added one after another.
    view_.AddSupportLine(m_price, m_color.GetSelectedColor());
}

// ---- spread chart -----------------------------------------------------------------------------

CSpreadChartDlg::CSpreadChartDlg(pf::Wnd* parent) : pf::Dialog(IDD, parent) {}

void CSpreadChartDlg::DoDataExchange(pf::DataExchange* pDX) {
    pf::Dialog::DoDataExchange(pDX);
    pf::DDX_CBIndex(pDX, static_cast<int>(IDC_CSP_PRICE_TYPE), m_priceType);
    pf::DDX_Text(pDX, static_cast<int>(IDC_CSP_TICKER_A), m_tickerA);
    pf::DDX_Text(pDX, static_cast<int>(IDC_CSP_TICKER_B), m_tickerB);
    pf::DDX_Text(pDX, static_cast<int>(IDC_CSP_MULT_A), m_multiplierA);
    pf::DDX_Text(pDX, static_cast<int>(IDC_CSP_MULT_B), m_multiplierB);
}

bool CSpreadChartDlg::OnInitDialog() {
    if (auto* combo = dynamic_cast<pf::ComboBox*>(GetDlgItem(IDC_CSP_PRICE_TYPE))) {
        combo->ResetContent();
        for (const char* t : kPriceTypes) combo->AddString(t);
    }
    // The combo entries and the index are set before the base call, because its data exchange
    // selects the entry by this index.
    m_priceType = 2;
    return pf::Dialog::OnInitDialog();
}

void CSpreadChartDlg::OnOK() {
    if (!UpdateData(true)) return;
    // A missing ticker leaves the dialog open without a message.
    if (m_tickerA.empty() || m_tickerB.empty()) return;
    m_tickerA = Upper(m_tickerA);
    m_tickerB = Upper(m_tickerB);
    // Compared after conversion to upper case, so abc and ABC count as the same symbol. The second
    // ticker then gets the focus with its text selected for retyping.
    if (m_tickerA == m_tickerB) {
        if (auto* edit = dynamic_cast<pf::Edit*>(GetDlgItem(IDC_CSP_TICKER_B))) {
            GotoDlgCtrl(edit);
            edit->SetSel(0, -1);
        }
        return;
    }
    // An index outside 0 to 3, such as -1 when nothing is selected, becomes the default 2.
    if (m_priceType < 0 || m_priceType > 3) m_priceType = 2;
    EndDialog(pf::IDOK);
}

void StorePendingSpreadChart(const CSpreadChartDlg& dlg, int barMinutes, int periodCode) {
    // Filled as a fresh local and assigned whole at the end, so no field of an earlier request
    // survives.
    CPendingSpreadChart p;
    ParseChartSymbol(dlg.m_tickerA, p.tickerA.key, p.tickerA.type);
    ParseChartSymbol(dlg.m_tickerB, p.tickerB.key, p.tickerB.type);
    p.priceType = dlg.m_priceType;
    p.multiplierA = dlg.m_multiplierA;
    p.multiplierB = dlg.m_multiplierB;
    p.dataKind = 3;
    // Bar lengths below 1 become 1. In the next line, period codes above 4 all become 5: 7 gives
    // 5, while 4 stays 4.
    p.barMinutes = barMinutes < 1 ? 1 : barMinutes;
    p.periodCode = periodCode > 4 ? 5 : periodCode;
    g_PendingSpreadChart = p;
    // Set together with the request, so that this global and p.dataKind hold the same kind.
    g_PendingChartDataKind = 3;
}
