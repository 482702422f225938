/*
 * Moves values between the public fields of three dialogs and their controls; the caller fills the
 * fields before a dialog runs and gets the result once it closes. The text dialogs do this through
 * DoDataExchange, which UpdateData runs in either direction. The ticker list makes its own check
 * boxes, so it collects their states by hand while it is being destroyed.
 */
#include "charts/ChartTickDialogs.h"

#include <algorithm>
#include <cstring>

#include "platform/ui/controls/ControlTypes.h"
#include "res/ids/ChartTickDialogs.h"

namespace {
constexpr pf::UINT kEmScrollCaret = 0x00B7;
}  // namespace

// ---- dual axis --------------------------------------------------------------------------------

CDualAxisDlg::CDualAxisDlg(pf::Wnd* parent) : pf::Dialog(IDD, parent) {}

std::string CDualAxisDlg::ToUpperTicker(const std::string& s) {
    std::string out = s;
    // Only single-byte letters change, so no byte of a multibyte character is ever touched.
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

bool CDualAxisDlg::OnInitDialog() {
    pf::Dialog::OnInitDialog();
    SetWindowText(title);
    return true;
}

void CDualAxisDlg::DoDataExchange(pf::DataExchange* pDX) {
    pf::Dialog::DoDataExchange(pDX);
    pf::DDX_Text(pDX, IDC_CDA_TICKER1, ticker1);
    pf::DDX_Text(pDX, IDC_CDA_TICKER2, ticker2);
}

// Both texts are raised before they are compared, so "ibm" and "IBM" count as one ticker. The
// raised text goes back into the controls before the base OnOK, so another exchange there would
// read the same values.
void CDualAxisDlg::OnOK() {
    if (!UpdateData(true)) return;
    if (ticker1.empty() || ticker2.empty()) return;
    ticker1 = ToUpperTicker(ticker1);
    ticker2 = ToUpperTicker(ticker2);
    if (ticker1 != ticker2) {
        UpdateData(false);
        pf::Dialog::OnOK();
        return;
    }
    if (pf::Wnd* edit = GetDlgItem(IDC_CDA_TICKER2)) {
        edit->SendMessage(pf::EM_SETSEL, 0, static_cast<pf::LPARAM>(-1));
        edit->SendMessage(kEmScrollCaret, 0, 0);
    }
}

// ---- ticker list ------------------------------------------------------------------------------

CTickerListDlg::CTickerListDlg(pf::Wnd* parent) : pf::Dialog(IDD, parent) {}

void CTickerListDlg::SetTickers(const TickerListEntry* entries, int count) {
    if (entries == nullptr) count = 0;
    count = std::clamp(count, 0, kMaxTickers);
    // Clearing first also supplies the terminators: at most 63 of the 64 name bytes are copied
    // below, so the last stays zero. `entries` must therefore not point into this dialog's own
    // `tickers`.
    tickers = {};
    for (int i = 0; i < count; ++i) {
        const size_t len = strnlen(entries[i].name, sizeof(entries[i].name) - 1);
        std::memcpy(tickers[i].name, entries[i].name, len);
        tickers[i].shown = entries[i].shown;
    }
    tickerCount = count;
}

bool CTickerListDlg::OnInitDialog() {
    pf::Dialog::OnInitDialog();
    const pf::Font font = GetFont();
    boxes_.clear();
    checkBoxes = {};
    for (int i = 0; i < tickerCount; ++i) {
        auto box = std::make_unique<pf::Button>();
        const pf::RECT rc{10, 20 + 20 * i, 10 + 100, 20 + 20 * i + 10};
        if (!box->Create(this, rc, kFirstCheckId + static_cast<pf::UINT>(i),
                         pf::WS_CHILD | pf::WS_VISIBLE | pf::BS_AUTOCHECKBOX, tickers[i].name, pf::WS_EX_LEFT))
            continue;
        if (tickers[i].shown == 1) box->SendMessage(pf::BM_SETCHECK, pf::BST_CHECKED, 0);
        box->SetFont(font);
        // Stored by ticker index, not appended: a box that could not be created leaves a null
        // handle in its place, and OnDestroy still matches the other handles to their tickers.
        checkBoxes[i] = box->GetSafeHwnd();
        boxes_.push_back(std::move(box));
    }
    return true;
}

void CTickerListDlg::OnDestroy() {
    pf::Dialog::OnDestroy();
    for (int i = 0; i < tickerCount; ++i) {
        pf::Wnd* box = pf::Wnd::FromHandle(checkBoxes[i]);
        // The conditional covers the whole && expression, so a ticker whose box is not found comes
        // back as 0.
        tickers[i].shown = box != nullptr && box->SendMessage(pf::BM_GETCHECK, 0, 0) == pf::BST_CHECKED ? 1 : 0;
    }
    // The owner is handed the dialog's own array, so it must copy what it wants to keep.
    if (owner != nullptr) owner->ApplyTickerVisibility(tickers.data(), tickerCount);
}

// ---- tick chart configuration -----------------------------------------------------------------

CTickChartConfigDlg::CTickChartConfigDlg(pf::Wnd* parent) : pf::Dialog(IDD, parent) {}

void CTickChartConfigDlg::DoDataExchange(pf::DataExchange* pDX) {
    pf::Dialog::DoDataExchange(pDX);
    pf::DDX_Text(pDX, IDC_CTC_TICKS, ticksText);
}
