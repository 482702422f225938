/*
 * Keeps a set of public members in step with the controls of one settings dialog. Setup copies the
 * members into the controls, and from then on a change notice from a control writes its member at
 * once. The colour combos and the participant radios are driven by tables that tie a control id to
 * a member, so setup and change handling walk the same rows. Because edits land in the members
 * before OK is pressed, a caller has to look at the dialog's result before it copies them back.
 */
#include "quotes/TickerSettingsDlg.h"

#include <charconv>
#include <cstdint>
#include <limits>

#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ComboBox.h"
#include "platform/ui/controls/Edit.h"

// A combo's item index is used directly as an index here, so moving an entry changes which colour
// an item stores. Picking item 9, for example, stores RGB(255, 0, 0).
const std::array<pf::COLORREF, CTickerSettingsDlg::kColorCount> CTickerSettingsDlg::kColorTable = {
    pf::RGB(0, 0, 0),       pf::RGB(129, 192, 192), pf::RGB(191, 225, 223), pf::RGB(191, 191, 223),
    pf::RGB(166, 255, 210), pf::RGB(210, 210, 166), pf::RGB(255, 159, 159), pf::RGB(192, 192, 192),
    pf::RGB(128, 128, 128), pf::RGB(255, 0, 0),     pf::RGB(0, 255, 0),     pf::RGB(255, 255, 0),
    pf::RGB(0, 128, 255),   pf::RGB(255, 0, 255),   pf::RGB(255, 237, 190), pf::RGB(255, 255, 255),
};

// Row i belongs to m_colorCombos[i]: binding, setup and change handling all rely on that shared
// index. A new row needs both array sizes in the class raised with it.
const std::array<CTickerSettingsDlg::ColorControl, 9> CTickerSettingsDlg::kColorControls = {{
    {IDC_TS_COLOR_BELOW_BID, &CTickerSettingsDlg::m_colorBelowBid},
    {IDC_TS_COLOR_AT_BID, &CTickerSettingsDlg::m_colorAtBid},
    {IDC_TS_COLOR_ABOVE_ASK, &CTickerSettingsDlg::m_colorAboveAsk},
    {IDC_TS_COLOR_AT_ASK, &CTickerSettingsDlg::m_colorAtAsk},
    {IDC_TS_COLOR_BETWEEN, &CTickerSettingsDlg::m_colorBetween},
    {IDC_TS_COLOR_L1_BID, &CTickerSettingsDlg::m_colorLevel1Bid},
    {IDC_TS_COLOR_L1_ASK, &CTickerSettingsDlg::m_colorLevel1Ask},
    {IDC_TS_COLOR_L2_BID, &CTickerSettingsDlg::m_colorLevel2Bid},
    {IDC_TS_COLOR_L2_ASK, &CTickerSettingsDlg::m_colorLevel2Ask},
}};

// The order counts at setup, which walks these from first to last. If the flags for "all" and
// "one" are both set, "one" comes later and ends up ticked.
const std::array<pf::UINT, 4> CTickerSettingsDlg::kMmidRadios = {IDC_TS_MMID_ALL, IDC_TS_MMID_ECN_ONLY,
                                                                 IDC_TS_MMID_EXCEPT_ECN, IDC_TS_MMID_ONE};

PF_BEGIN_MESSAGE_MAP(CTickerSettingsDlg, pf::Dialog)
    ON_CONTROL_RANGE(pf::CBN_SELCHANGE, IDC_TS_COLOR_ABOVE_ASK, IDC_TS_COLOR_ABOVE_ASK, OnColorChange)
    ON_CONTROL_RANGE(pf::CBN_SELCHANGE, IDC_TS_COLOR_AT_ASK, IDC_TS_COLOR_BETWEEN, OnColorChange)
    ON_CONTROL_RANGE(pf::CBN_SELCHANGE, IDC_TS_COLOR_BELOW_BID, IDC_TS_COLOR_L2_ASK, OnColorChange)
    ON_BN_CLICKED(IDC_TS_SHOW_BID, OnShowBid)
    ON_BN_CLICKED(IDC_TS_SHOW_ASK, OnShowAsk)
    ON_BN_CLICKED(IDC_TS_SHOW_TRADE, OnShowTrade)
    ON_BN_CLICKED(IDC_TS_LEVEL1, OnLevel1)
    ON_BN_CLICKED(IDC_TS_LEVEL2, OnLevel2)
    ON_EN_CHANGE(IDC_TS_MIN_SIZE, OnMinSizeChange)
    ON_CONTROL_RANGE(pf::BN_CLICKED, IDC_TS_MMID_ALL, IDC_TS_MMID_ONE, OnMmidRadio)
    ON_EN_CHANGE(IDC_TS_MMID_TEXT, OnMmidTextChange)
    ON_CBN_SELCHANGE(IDC_TS_PRICE_STEP, OnPriceStepChange)
PF_END_MESSAGE_MAP()

CTickerSettingsDlg::CTickerSettingsDlg(pf::Wnd* parent) : pf::Dialog(IDD, parent) {}

// Blanks and the sign are taken off by hand because std::from_chars skips no blanks and accepts no
// plus sign. For "  +250 x" two blanks and the plus are passed over, 250 is read, and reading
// stops at the next blank.
int CTickerSettingsDlg::ReadMinSize(std::string_view text) {
    // A longer number is not refused but read by its leading characters. An empty text passes
    // through unharmed and ends as 0.
    text = text.substr(0, 19);
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    int64_t v = 0;
    const auto r = std::from_chars(text.data() + i, text.data() + text.size(), v);
    // Covers an empty text, a lone sign and letters at the start.
    if (r.ec == std::errc::invalid_argument) return 0;
    // 19 digits can pass the size's range: the size is held, not wrapped.
    if (r.ec == std::errc::result_out_of_range) v = std::numeric_limits<int64_t>::max();
    // The held maximum can be negated without overflow, since its negative lies one above the
    // smallest int64_t.
    if (negative) v = -v;
    // The 64-bit value is narrowed by holding it at the ends of int, so "3000000000" gives
    // 2147483647.
    if (v > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (v < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

void CTickerSettingsDlg::DoDataExchange(pf::DataExchange* pDX) {
    pf::Dialog::DoDataExchange(pDX);
    for (size_t i = 0; i < kColorControls.size(); ++i)
        pf::DDX_Control(pDX, static_cast<int>(kColorControls[i].id), m_colorCombos[i]);
}

// Any nonzero value ticks the control, so stored flags and comparison results can both be passed.
void CTickerSettingsDlg::SetCheck(pf::UINT id, int on) {
    CheckDlgButton(static_cast<int>(id), on != 0 ? pf::BST_CHECKED : pf::BST_UNCHECKED);
}

void CTickerSettingsDlg::EnableMmidText(bool enable) {
    // The participant filter stays unusable where level-2 choices are off.
    if (pf::Wnd* edit = GetDlgItem(IDC_TS_MMID_TEXT)) edit->EnableWindow(enable && m_level2Choices != 0);
}

// Both radios are redrawn from the members, because a click on one may have to tick the other.
void CTickerSettingsDlg::ApplyLevelRadios() {
    SetCheck(IDC_TS_LEVEL1, m_level1);
    SetCheck(IDC_TS_LEVEL2, m_level2);
}

bool CTickerSettingsDlg::OnInitDialog() {
    const bool focus = pf::Dialog::OnInitDialog();

    if (m_level2Choices == 0) {
        for (pf::UINT id : {IDC_TS_MMID_TEXT, IDC_TS_MMID_ALL, IDC_TS_MMID_ECN_ONLY, IDC_TS_MMID_EXCEPT_ECN,
                            IDC_TS_MMID_ONE, IDC_TS_COLOR_L2_BID, IDC_TS_COLOR_L2_ASK, IDC_TS_LEVEL1, IDC_TS_LEVEL2})
            if (pf::Wnd* w = GetDlgItem(id)) w->EnableWindow(false);
    }

    // A colour outside the table leaves its combo at the first item and the member as it was.
    for (size_t i = 0; i < kColorControls.size(); ++i) {
        // The pointer to member picks this dialog's colour field for row i, which spares a switch
        // over nine ids.
        const pf::COLORREF c = this->*kColorControls[i].member;
        int index = 0;
        for (int k = 0; k < kColorCount; ++k)
            if (kColorTable[static_cast<size_t>(k)] == c) {
                index = k;
                break;
            }
        m_colorCombos[i].SetCurSel(index);
    }

    SetCheck(IDC_TS_SHOW_BID, m_showBids);
    SetCheck(IDC_TS_SHOW_ASK, m_showAsks);
    SetCheck(IDC_TS_SHOW_TRADE, m_showTrades);

    // Level 1 decides and the incoming m_level2 is overwritten: 1/1 becomes 1/0, and 0/0 becomes
    // 0/1. The click handlers count on the two being opposite from here on.
    m_level2 = m_level1 != 0 ? 0 : 1;
    ApplyLevelRadios();

    // Should this raise a change notice, OnMinSizeChange reads the same number back, so the member
    // does not change.
    SetDlgItemText(IDC_TS_MIN_SIZE, std::to_string(m_minSize));

    // Each set choice is applied over the one before, so the last one set wins.
    for (pf::UINT id : kMmidRadios) {
        if (*MmidMember(id) == 0) continue;
        for (pf::UINT other : kMmidRadios) SetCheck(other, other == id);
        if (id == IDC_TS_MMID_ONE) {
            SetDlgItemText(IDC_TS_MMID_TEXT, m_mmidText);
            EnableMmidText(true);
        } else {
            EnableMmidText(false);
            SetDlgItemText(IDC_TS_MMID_TEXT, "");
            // Cleared by hand as well, so the member does not depend on a change notice from the
            // emptied box.
            m_mmidText.clear();
        }
    }

    if (auto* steps = dynamic_cast<pf::ComboBox*>(GetDlgItem(IDC_TS_PRICE_STEP))) {
        steps->ResetContent();
        // Step n sits at index n - 1, so step 25 is item 24. OnPriceStepChange does the reverse.
        for (int i = 1; i <= kPriceSteps; ++i) steps->AddString(std::to_string(i));
        // A step of 100 or more falls back to 1 in the member too. A step below 1 selects no item
        // and stays in the member until the user picks one.
        if (m_priceStep >= 100) m_priceStep = 1;
        steps->SetCurSel(m_priceStep >= 1 ? m_priceStep - 1 : -1);
    }
    return focus;
}

// An id without a row in kColorControls matches nothing and is ignored, so the message map's
// ranges may cover more ids than the nine combos.
void CTickerSettingsDlg::OnColorChange(pf::UINT id) {
    for (size_t i = 0; i < kColorControls.size(); ++i) {
        if (kColorControls[i].id != id) continue;
        const int sel = m_colorCombos[i].GetCurSel();
        // A combo with no selection reports a negative index; the colour then stays as it was.
        if (sel >= 0 && sel < kColorCount) this->*kColorControls[i].member = kColorTable[static_cast<size_t>(sel)];
    }
}

void CTickerSettingsDlg::OnShowBid() {
    // The member is the truth and the box is drawn from it. Any nonzero value flips to 0, so after
    // a click the flag is exactly 0 or 1.
    m_showBids = m_showBids != 0 ? 0 : 1;
    SetCheck(IDC_TS_SHOW_BID, m_showBids);
}

void CTickerSettingsDlg::OnShowAsk() {
    m_showAsks = m_showAsks != 0 ? 0 : 1;
    SetCheck(IDC_TS_SHOW_ASK, m_showAsks);
}

void CTickerSettingsDlg::OnShowTrade() {
    m_showTrades = m_showTrades != 0 ? 0 : 1;
    SetCheck(IDC_TS_SHOW_TRADE, m_showTrades);
}

// A click inverts the clicked level and gives the other its old value, so a click on the
// ticked radio switches to the other level.
void CTickerSettingsDlg::OnLevel1() {
    // From 1/0 a click gives 0/1, and from 0/1 it gives 1/0, so the pair stays opposite.
    const int old = m_level1;
    m_level1 = old != 0 ? 0 : 1;
    m_level2 = old;
    ApplyLevelRadios();
}

void CTickerSettingsDlg::OnLevel2() {
    const int old = m_level2;
    m_level2 = old != 0 ? 0 : 1;
    m_level1 = old;
    ApplyLevelRadios();
}

void CTickerSettingsDlg::OnMinSizeChange() {
    m_minSize = ReadMinSize(GetDlgItemText(IDC_TS_MIN_SIZE));
}

// Any id other than the first three yields m_mmidOne, so the result is not null and callers use it
// unchecked.
int* CTickerSettingsDlg::MmidMember(pf::UINT id) {
    switch (id) {
        case IDC_TS_MMID_ALL: return &m_mmidAll;
        case IDC_TS_MMID_ECN_ONLY: return &m_mmidEcnOnly;
        case IDC_TS_MMID_EXCEPT_ECN: return &m_mmidExceptEcn;
        default: return &m_mmidOne;
    }
}

// A click on the set choice clears it (then none is set); a click on another makes it the
// only one.
void CTickerSettingsDlg::OnMmidRadio(pf::UINT id) {
    int* member = MmidMember(id);
    if (*member != 0) {
        *member = 0;
        // This early return leaves the text box and m_mmidText as they are.
        SetCheck(id, 0);
        return;
    }
    for (pf::UINT other : kMmidRadios) {
        *MmidMember(other) = other == id ? 1 : 0;
        SetCheck(other, other == id);
    }
    if (id == IDC_TS_MMID_ONE) {
        EnableMmidText(true);
    } else {
        EnableMmidText(false);
        SetDlgItemText(IDC_TS_MMID_TEXT, "");
        // Leaving the single-participant choice drops its text for good; picking it again starts
        // with an empty box.
        m_mmidText.clear();
    }
}

void CTickerSettingsDlg::OnMmidTextChange() {
    m_mmidText = GetDlgItemText(IDC_TS_MMID_TEXT);
}

void CTickerSettingsDlg::OnPriceStepChange() {
    auto* steps = dynamic_cast<pf::ComboBox*>(GetDlgItem(IDC_TS_PRICE_STEP));
    if (steps == nullptr) return;
    const int sel = steps->GetCurSel();
    if (sel >= 0 && sel < 100) m_priceStep = sel + 1;
}

void CTickerSettingsDlg::OnOK() {
    // Read once more so that the returned size matches the text on screen at the moment of
    // closing.
    OnMinSizeChange();
    EndDialog(pf::IDOK);
}
