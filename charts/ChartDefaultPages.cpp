/*
 * Runs the chart settings property sheet and carries its values to and from a chart host. Values
 * are copied from the host into a plain struct, then into the page objects; each page fills its
 * controls in OnInitDialog, and the general and font pages read them back in OnDestroy, while the
 * colour pages change their array at once. Only after OK are the page members copied back to the
 * struct and then to the host, so Cancel changes nothing there. The compare variant swaps in its
 * own font and colour pages and leaves the values it does not offer alone.
 */
#include "charts/ChartDefaultPages.h"

#include <cstdio>
#include <cstdlib>

#include "charts/ChartHost.h"
#include "platform/ui/dlg/CommonDialogs.h"

namespace {

constexpr unsigned kSolidColor = 0x80;   // CC_SOLIDCOLOR
// The order is a contract with StyleIndex and StyleFromIndex, which use the list position: 1 is
// italic, 2 bold, 3 both.
constexpr const char* kStyles[] = {"Regular", "Italic", "Bold", "Bold Italic"};

// An id the page's template lacks is skipped.
void ShowItem(pf::Wnd& page, pf::UINT id, bool show) {
    if (pf::Wnd* w = page.GetDlgItem(id)) w->ShowWindow(show ? pf::SW_SHOW : pf::SW_HIDE);
}

// A face name cut to the record's 63 bytes without splitting a character.
std::string CutFace(std::string_view face) {
    if (face.size() <= ChartFontSetting::kFaceMax) return std::string(face);
    // face[n] is the first byte dropped. While it is a UTF-8 continuation byte the cut would fall
    // inside a character, so n moves back to that character's lead byte. With a limit of 63 and a
    // three-byte character starting at 62, n goes from 63 to 62 and the whole character is left
    // out.
    size_t n = ChartFontSetting::kFaceMax;
    while (n > 0 && (static_cast<unsigned char>(face[n]) & 0xC0) == 0x80) --n;
    return std::string(face.substr(0, n));
}

}  // namespace

// ---- general page ----------------------------------------------------------------------------

CChartDefaultGeneral::CChartDefaultGeneral() : pf::PropertyPage(IDD) {}

void CChartDefaultGeneral::SetSwitches(int fillCandles, int grid, int border) {
    m_fillCandles = fillCandles;
    m_grid = grid;
    m_border = border;
}

bool CChartDefaultGeneral::OnInitDialog() {
    pf::PropertyPage::OnInitDialog();
    // These values go straight in as check states, which run from 0 to 2 (unchecked, checked,
    // indeterminate); anything else becomes 0. The price display is not in the list because any
    // non-zero value selects the axis button.
    for (int32_t* v : {&m_fillCandles, &m_grid, &m_border, &m_extendedHours})
        if (*v < 0 || *v > 2) *v = 0;
    CheckDlgButton(IDC_CDG_FILL_CANDLES, static_cast<pf::UINT>(m_fillCandles));
    CheckDlgButton(IDC_CDG_GRID, static_cast<pf::UINT>(m_grid));
    CheckDlgButton(IDC_CDG_BORDER, static_cast<pf::UINT>(m_border));
    CheckDlgButton(IDC_CDG_EXTENDED_HOURS, static_cast<pf::UINT>(m_extendedHours));
    CheckRadioButton(IDC_CDG_PRICE_TOP, IDC_CDG_PRICE_AXIS, m_priceDisplay != 0 ? IDC_CDG_PRICE_AXIS : IDC_CDG_PRICE_TOP);
    // Hiding comes after the check states are set and does not clear them, so OnDestroy reads a
    // hidden box's value back unchanged.
    if (m_hideExtendedHours != 0) {
        ShowItem(*this, IDC_CDG_EXTENDED_HOURS, false);
        ShowItem(*this, IDC_CDG_DATA_GROUP, false);
    }
    if (m_hideCandleFill != 0) ShowItem(*this, IDC_CDG_FILL_CANDLES, false);
    if (m_hideBorder != 0) ShowItem(*this, IDC_CDG_BORDER, false);
    return true;
}

void CChartDefaultGeneral::OnDestroy() {
    // Read before the base handler, while the child controls still exist. This runs on Cancel as
    // well as OK; the sheet's result decides whether the members are used. If the page window was
    // never created, they keep the values set beforehand.
    m_fillCandles = static_cast<int32_t>(IsDlgButtonChecked(IDC_CDG_FILL_CANDLES));
    m_grid = static_cast<int32_t>(IsDlgButtonChecked(IDC_CDG_GRID));
    m_border = static_cast<int32_t>(IsDlgButtonChecked(IDC_CDG_BORDER));
    m_extendedHours = static_cast<int32_t>(IsDlgButtonChecked(IDC_CDG_EXTENDED_HOURS));
    m_priceDisplay = IsDlgButtonChecked(IDC_CDG_PRICE_AXIS) == pf::BST_CHECKED ? 1 : 0;
    pf::PropertyPage::OnDestroy();
}

// ---- font pages ------------------------------------------------------------------------------

CChartDefaultFontPage::CChartDefaultFontPage() : CChartDefaultFontPage(IDD) {}
// Lets a derived page bring its own template while sharing all the handlers; that template needs
// the same six control ids.
CChartDefaultFontPage::CChartDefaultFontPage(pf::UINT templateId) : pf::PropertyPage(templateId) {}
CChartDefaultFont2::CChartDefaultFont2() : CChartDefaultFontPage(IDD) {}

void CChartDefaultFontPage::SetFonts(std::string_view messageFace, int messageSize, int messageWeight,
                                     int messageItalic, std::string_view scaleFace, int scaleSize, int scaleWeight,
                                     int scaleItalic) {
    // The faces are cut here and again in ReadFont, so the members stay within the record's limit
    // whichever way they were set.
    m_messageFont = {CutFace(messageFace), messageSize, messageWeight, messageItalic};
    m_scaleFont = {CutFace(scaleFace), scaleSize, scaleWeight, scaleItalic};
}

int CChartDefaultFontPage::StyleIndex(int weight, int italic) {
    // The combined case has to come first, or the italic test would take it. The matches are
    // exact: a weight of 600 without italic shows as Regular, which reads back as 400.
    if (weight == 700 && italic == 1) return 3;
    if (italic == 1) return 1;
    if (weight == 700) return 2;
    return 0;
}

void CChartDefaultFontPage::StyleFromIndex(int index, int& weight, int& italic) {
    // Index 3 gives 700 and 1. An index outside the list, such as -1 for no selection, gives
    // Regular: 400 and 0.
    weight = index == 2 || index == 3 ? 700 : 400;
    italic = index == 1 || index == 3 ? 1 : 0;
}

void CChartDefaultFontPage::DoDataExchange(pf::DataExchange* pDX) {
    pf::PropertyPage::DoDataExchange(pDX);
    pf::DDX_Control(pDX, IDC_CDF_MESSAGE_FACE, m_message.face);
    pf::DDX_Control(pDX, IDC_CDF_MESSAGE_STYLE, m_message.style);
    pf::DDX_Control(pDX, IDC_CDF_MESSAGE_SIZE, m_message.size);
    pf::DDX_Control(pDX, IDC_CDF_SCALE_FACE, m_scale.face);
    pf::DDX_Control(pDX, IDC_CDF_SCALE_STYLE, m_scale.style);
    pf::DDX_Control(pDX, IDC_CDF_SCALE_SIZE, m_scale.size);
}

void CChartDefaultFontPage::ShowFont(Row& row, const ChartFontSetting& font) {
    row.face.FillFontList();
    row.style.ResetContent();
    for (const char* s : kStyles) row.style.AddString(s);
    row.size.ResetContent();
    // Sizes are listed in steps of one, so position and size differ by kMinSize; the selection
    // below and ReadFont both depend on that.
    for (int size = kMinSize; size <= kMaxSize; ++size) row.size.AddString(std::to_string(size));

    // From the second entry on, then the first (the recent faces sit at the top).
    int face = row.face.FindString(0, font.face);
    // A face not found in the list shows the first entry, and ReadFont then stores that entry as
    // the font.
    if (face < 0) face = 0;
    row.face.SetCurSel(face);
    // A size outside the list leaves nothing selected instead of showing a wrong one.
    row.size.SetCurSel(font.size >= kMinSize && font.size <= kMaxSize ? font.size - kMinSize : -1);
    row.style.SetCurSel(StyleIndex(font.weight, font.italic));
}

void CChartDefaultFontPage::ReadFont(Row& row, ChartFontSetting& font) {
    const int face = row.face.GetCurSel();
    // An empty list keeps the given face; a list without a selection yields its first entry.
    if (row.face.GetCount() > 0) font.face = CutFace(row.face.GetLBText(face >= 0 ? face : 0));
    // No size selected (a stored size outside the list): the given size is kept.
    if (const int size = row.size.GetCurSel(); size >= 0) font.size = size + kMinSize;
    StyleFromIndex(row.style.GetCurSel(), font.weight, font.italic);
}

bool CChartDefaultFontPage::OnInitDialog() {
    // The base call comes first because the list boxes must be attached through DoDataExchange
    // before ShowFont fills them.
    pf::PropertyPage::OnInitDialog();
    ShowFont(m_message, m_messageFont);
    ShowFont(m_scale, m_scaleFont);
    return true;
}

void CChartDefaultFontPage::OnDestroy() {
    // Both rows are read before the base handler, as on the general page.
    ReadFont(m_message, m_messageFont);
    ReadFont(m_scale, m_scaleFont);
    pf::PropertyPage::OnDestroy();
}

// ---- colour pages ----------------------------------------------------------------------------

void CChartColorSwatch::Paint(pf::DC& dc) {
    // The returned value is not used. The query comes first so that colours a handler such as
    // CChartColorPageBase::OnCtlColor sets in dc are in place when the base paints.
    QueryCtlColor(pf::WM_CTLCOLORSTATIC, &dc);   // read-only: the static kind, as edits ask
    CColorEdit::Paint(dc);
}

// The entry table and the defaults are kept as pointers, so they must outlive the page; the
// derived pages pass static arrays. The colours are bound later, by the derived constructor,
// because their array is a derived member that does not exist yet while this runs.
CChartColorPageBase::CChartColorPageBase(pf::UINT templateId, const Entry* entries, int count,
                                         const pf::COLORREF* defaults)
    : pf::PropertyPage(templateId), entries_(entries), count_(count), defaults_(defaults) {}

void CChartColorPageBase::DoDataExchange(pf::DataExchange* pDX) {
    pf::PropertyPage::DoDataExchange(pDX);
    for (int i = 0; i < count_; ++i) pf::DDX_Control(pDX, static_cast<int>(entries_[i].swatch), swatches_[i]);
}

bool CChartColorPageBase::OnInitDialog() {
    pf::PropertyPage::OnInitDialog();
    // i is a row of the entry table, used for swatches and brushes; entries_[i].index is the
    // position in the colour array. The two differ: row 0 of kColorEntries is the up colour, which
    // SetColors stores second.
    for (int i = 0; i < count_; ++i) {
        swatches_[i].SetWindowText("");
        ShowColor(i);
        // A hidden row still has its control attached and its colour shown, so the other methods
        // need no special case for it.
        if (IsHidden(entries_[i].index)) {
            ShowItem(*this, entries_[i].button, false);
            ShowItem(*this, entries_[i].swatch, false);
        }
    }
    return true;
}

void CChartColorPageBase::ShowColor(int i) {
    // The brush is rebuilt even without a window, so it matches the colour by the time OnCtlColor
    // hands it out.
    brushes_[i] = pf::Brush(colors_[entries_[i].index]);
    if (!swatches_[i].GetSafeHwnd()) return;
    swatches_[i].SetColor(colors_[entries_[i].index]);
    swatches_[i].Invalidate();
}

const pf::Brush* CChartColorPageBase::OnCtlColor(pf::DC* dc, pf::Wnd* wnd, pf::UINT ctlColor) {
    // The null tests sit in the loop condition, so a missing window or DC goes directly to the
    // base handler.
    for (int i = 0; i < count_ && wnd != nullptr && dc != nullptr; ++i) {
        // Comparing addresses works because the swatches are member objects attached to the
        // controls.
        if (wnd != &swatches_[i]) continue;
        // Text and background get the same colour, so text in the swatch would not show. The brush
        // returned is a member because the caller uses it after this method has returned.
        dc->SetTextColor(colors_[entries_[i].index]);
        dc->SetBkColor(colors_[entries_[i].index]);
        return &brushes_[i];
    }
    return pf::PropertyPage::OnCtlColor(dc, wnd, ctlColor);
}

void CChartColorPageBase::ChooseColor(int i) {
    pf::ColorDialog dlg(colors_[entries_[i].index], pf::CC_RGBINIT | kSolidColor, GetSheet());
    // Cancel leaves the colour alone. A choice goes into the page's array at once, but reaches the
    // caller's values only when the whole sheet ends with OK.
    if (dlg.DoModal() != pf::IDOK) return;
    colors_[entries_[i].index] = dlg.GetColor();
    ShowColor(i);
}

void CChartColorPageBase::UseDefaults() {
    for (int i = 0; i < count_; ++i) {
        // One index serves both arrays, so the defaults must be in the same order as the bound
        // colours.
        colors_[entries_[i].index] = defaults_[entries_[i].index];
        ShowColor(i);
    }
}

bool CChartColorPageBase::OnCommand(pf::WPARAM wParam, pf::LPARAM lParam) {
    // A menu command also carries 0 in the high word, the value of BN_CLICKED; the control handle
    // in lParam tells a real button click apart.
    if (pf::HIWORD(wParam) == pf::BN_CLICKED && lParam != 0) {
        const pf::UINT id = pf::LOWORD(wParam);
        if (id == IDC_CDC_DEFAULTS) {
            UseDefaults();
            return true;
        }
        for (int i = 0; i < count_; ++i)
            if (entries_[i].button == id) {
                ChooseColor(i);
                return true;
            }
    }
    return pf::PropertyPage::OnCommand(wParam, lParam);
}

namespace {

using Entry = CChartColorPageBase::Entry;
using C1 = CChartDefaultColorPage;
using C2 = CChartDefaultColor2;

// Each row ties a button and its swatch to a colour position. The rows can stand in another order
// than the colours, since the third field makes the link.
const Entry kColorEntries[] = {
    {IDC_CDC_UP, IDC_CDC_UP_SWATCH, C1::kUp},
    {IDC_CDC_DOWN, IDC_CDC_DOWN_SWATCH, C1::kDown},
    {IDC_CDC_UP_WICK, IDC_CDC_UP_WICK_SWATCH, C1::kUpWick},
    {IDC_CDC_DOWN_WICK, IDC_CDC_DOWN_WICK_SWATCH, C1::kDownWick},
    {IDC_CDC_BACK, IDC_CDC_BACK_SWATCH, C1::kBack},
    {IDC_CDC_OUTLINE, IDC_CDC_OUTLINE_SWATCH, C1::kOutline},
    {IDC_CDC_FRAME, IDC_CDC_FRAME_SWATCH, C1::kFrame},
    {IDC_CDC_SCALE, IDC_CDC_SCALE_SWATCH, C1::kScale},
    {IDC_CDC_GRID, IDC_CDC_GRID_SWATCH, C1::kGrid},
    {IDC_CDC_DATE_GRID, IDC_CDC_DATE_GRID_SWATCH, C1::kDateGrid},
    {IDC_CDC_DRAWING, IDC_CDC_DRAWING_SWATCH, C1::kDrawing},
};

// The control ids are shared with the longer table, but the positions are this page's own.
const Entry kColor2Entries[] = {
    {IDC_CDC_BACK, IDC_CDC_BACK_SWATCH, C2::kBack},
    {IDC_CDC_FRAME, IDC_CDC_FRAME_SWATCH, C2::kFrame},
    {IDC_CDC_SCALE, IDC_CDC_SCALE_SWATCH, C2::kScale},
    {IDC_CDC_GRID, IDC_CDC_GRID_SWATCH, C2::kGrid},
    {IDC_CDC_DATE_GRID, IDC_CDC_DATE_GRID_SWATCH, C2::kDateGrid},
};

}  // namespace

// Values have blue in the high byte, so 0x0000FF is red and 0x578B2E is red 46, green 139, blue
// 87. The static array lives until the program ends, which the pointer kept by the base class
// needs.
const std::array<pf::COLORREF, CChartDefaultColorPage::kCount>& CChartDefaultColorPage::Defaults() {
    // down, up, up wick, down wick, background, drawing, frame, scale, grid, date grid, outline
    static const std::array<pf::COLORREF, kCount> d = {0x0000FF, 0x008000, 0x578B2E, 0x0000FF, 0xFFFFFF, 0xFF0000,
                                                       0x000000, 0x000000, 0xC0C0C0, 0xC0C0C0, 0x000000};
    return d;
}

CChartDefaultColorPage::CChartDefaultColorPage()
    : CChartColorPageBase(IDD, kColorEntries, static_cast<int>(std::size(kColorEntries)), Defaults().data()),
      m_colors(Defaults()) {
    // Done in the body, once m_colors has been constructed.
    BindColors(m_colors.data());
}

void CChartDefaultColorPage::SetColors(pf::COLORREF down, pf::COLORREF up, pf::COLORREF upWick,
                                       pf::COLORREF downWick, pf::COLORREF back, pf::COLORREF drawing,
                                       pf::COLORREF frame, pf::COLORREF scale, pf::COLORREF grid,
                                       pf::COLORREF dateGrid, pf::COLORREF outline) {
    // Assigning replaces the contents, not the array, so the pointer bound in the constructor
    // stays valid. The order must match the position constants and Defaults.
    m_colors = {down, up, upWick, downWick, back, drawing, frame, scale, grid, dateGrid, outline};
}

const std::array<pf::COLORREF, CChartDefaultColor2::kCount>& CChartDefaultColor2::Defaults() {
    static const std::array<pf::COLORREF, kCount> d = {0xFFFFFF, 0x000000, 0x000000, 0xC0C0C0, 0xC0C0C0};
    return d;
}

CChartDefaultColor2::CChartDefaultColor2()
    : CChartColorPageBase(IDD, kColor2Entries, static_cast<int>(std::size(kColor2Entries)), Defaults().data()),
      m_colors(Defaults()) {
    BindColors(m_colors.data());
}

void CChartDefaultColor2::SetColors(pf::COLORREF back, pf::COLORREF frame, pf::COLORREF scale, pf::COLORREF grid,
                                    pf::COLORREF dateGrid) {
    m_colors = {back, frame, scale, grid, dateGrid};
}

// ---- the sheet ---------------------------------------------------------------------------------

bool RunChartDefaultSheet(ChartDefaultValues& v, ChartDefaultVariant variant, pf::Wnd* parent) {
    using C = CChartDefaultColorPage;
    // Both kinds of font and colour page are constructed below, but only the kind chosen by this
    // flag is filled, shown and read back.
    const bool compare = variant == ChartDefaultVariant::Compare;
    pf::PropertySheet sheet("Chart Default", parent);

    CChartDefaultGeneral general;
    // The compare variant hides these two switches, so the 1s are placeholders that are not copied
    // back.
    general.SetSwitches(compare ? 1 : v.fillCandles, v.grid, compare ? 1 : v.border);
    general.m_priceDisplay = v.priceDisplay;
    general.m_extendedHours = v.extendedHours;
    if (variant == ChartDefaultVariant::TickChart) general.HideExtendedHours();
    if (compare) {
        general.HideCandleFill();
        general.HideBorder();
    }

    CChartDefaultFontPage font;
    CChartDefaultFont2 font2;
    CChartDefaultFontPage& fontPage = compare ? font2 : font;
    fontPage.SetFonts(v.messageFont.face, v.messageFont.size, v.messageFont.weight, v.messageFont.italic,
                      v.scaleFont.face, v.scaleFont.size, v.scaleFont.weight, v.scaleFont.italic);

    CChartDefaultColorPage color;
    CChartDefaultColor2 color2;
    const auto& c = v.colors;
    if (compare) {
        // Passed by name because the two pages number their colours differently: the background is
        // fifth in the long array and first in the short one.
        color2.SetColors(c[C::kBack], c[C::kFrame], c[C::kScale], c[C::kGrid], c[C::kDateGrid]);
    } else {
        color.SetColors(c[C::kDown], c[C::kUp], c[C::kUpWick], c[C::kDownWick], c[C::kBack], c[C::kDrawing],
                        c[C::kFrame], c[C::kScale], c[C::kGrid], c[C::kDateGrid], c[C::kOutline]);
        if (variant == ChartDefaultVariant::TickChart) color.HideDrawingColor();
    }

    sheet.AddPage(&general);
    sheet.AddPage(&fontPage);
    if (compare) sheet.AddPage(&color2);
    else sheet.AddPage(&color);
    // Removes the Apply button, as values are taken over only once, after the sheet has closed
    // with OK.
    sheet.m_psh.dwFlags |= pf::PSH_NOAPPLYNOW;
    // Cancel returns before the first write to v. After OK the page windows are gone, and the
    // copies below read the page members, not the controls.
    if (sheet.DoModal() != pf::IDOK) return false;

    v.priceDisplay = general.m_priceDisplay;
    v.grid = general.m_grid;
    v.extendedHours = general.m_extendedHours;
    if (!compare) {
        v.fillCandles = general.m_fillCandles;
        v.border = general.m_border;
    }
    v.messageFont = fontPage.m_messageFont;
    v.scaleFont = fontPage.m_scaleFont;
    if (compare) {
        // Five colours are written; the other six in v keep what the caller passed, since the
        // compare page does not show them.
        v.colors[C::kBack] = color2.m_colors[CChartDefaultColor2::kBack];
        v.colors[C::kFrame] = color2.m_colors[CChartDefaultColor2::kFrame];
        v.colors[C::kScale] = color2.m_colors[CChartDefaultColor2::kScale];
        v.colors[C::kGrid] = color2.m_colors[CChartDefaultColor2::kGrid];
        v.colors[C::kDateGrid] = color2.m_colors[CChartDefaultColor2::kDateGrid];
    } else {
        v.colors = color.m_colors;
    }
    return true;
}

ChartDefaultValues ChartDefaultValuesFromHost(const CChartHost& h, int extendedHours) {
    ChartDefaultValues v;
    v.priceDisplay = h.PriceOnAxis;
    v.fillCandles = h.FillCandles;
    v.grid = h.ShowGrid;
    v.border = h.UseOutlineColor;
    v.extendedHours = extendedHours;
    // A host height may be negative, while the size list holds positive numbers, so the sign is
    // dropped here and put back by ApplyChartDefaultValues.
    v.messageFont = {CutFace(h.Font1Face), std::abs(h.Font1Height), h.Font1Weight, h.Font1Italic};
    v.scaleFont = {CutFace(h.Font2Face), std::abs(h.Font2Height), h.Font2Weight, h.Font2Italic};
    // The order must follow the position constants of CChartDefaultColorPage, by which the sheet
    // and ApplyChartDefaultValues pick the values out again.
    v.colors = {h.DownColor, h.UpColor, h.UpWickColor, h.DownWickColor, h.BackColor,   h.DrawingColor,
                h.FrameColor, h.ScaleColor, h.GridColor, h.DateGridColor, h.OutlineColor};
    return v;
}

void ApplyChartDefaultValues(const ChartDefaultValues& v, CChartHost& h) {
    using C = CChartDefaultColorPage;
    h.PriceOnAxis = v.priceDisplay;
    h.FillCandles = v.fillCandles;
    h.ShowGrid = v.grid;
    h.UseOutlineColor = v.border;
    h.Font1Face = v.messageFont.face;
    // The sign comes from the host's old height, read before it is overwritten: -13 was shown as
    // 13, and choosing 16 stores -16, while a host with 13 gets 16.
    h.Font1Height = h.Font1Height < 0 ? -v.messageFont.size : v.messageFont.size;
    h.Font1Weight = v.messageFont.weight;
    h.Font1Italic = v.messageFont.italic;
    h.Font2Face = v.scaleFont.face;
    h.Font2Height = h.Font2Height < 0 ? -v.scaleFont.size : v.scaleFont.size;
    h.Font2Weight = v.scaleFont.weight;
    h.Font2Italic = v.scaleFont.italic;
    h.DownColor = v.colors[C::kDown];
    h.UpColor = v.colors[C::kUp];
    h.UpWickColor = v.colors[C::kUpWick];
    h.DownWickColor = v.colors[C::kDownWick];
    h.BackColor = v.colors[C::kBack];
    h.DrawingColor = v.colors[C::kDrawing];
    h.FrameColor = v.colors[C::kFrame];
    h.ScaleColor = v.colors[C::kScale];
    h.GridColor = v.colors[C::kGrid];
    h.DateGridColor = v.colors[C::kDateGrid];
    h.OutlineColor = v.colors[C::kOutline];
}

bool RunChartDefaultSheet(CChartHost& host, ChartDefaultVariant variant, pf::Wnd* parent, int* extendedHours) {
    // Extended hours is not part of the host, so it travels through the pointer. Without one the
    // page starts from 0 and its result is dropped.
    ChartDefaultValues v = ChartDefaultValuesFromHost(host, extendedHours != nullptr ? *extendedHours : 0);
    // Returning here leaves both the host and the caller's extended-hours value untouched.
    if (!RunChartDefaultSheet(v, variant, parent)) return false;
    ApplyChartDefaultValues(v, host);
    if (extendedHours != nullptr) *extendedHours = v.extendedHours;
    return true;
}
