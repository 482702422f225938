/*
 * Fills an owner-drawn combo box with one item per palette entry and draws both the list items and
 * the closed box through DrawColorItem. The item index is the only link to a colour, so the items
 * must stay in palette order.
 */
#include "shell/controls/ColorPickerCombo.h"

pf::COLORREF CColorPickerCombo::ColorAt(int index) {
    return index >= 0 && index < kColors ? kPalette[static_cast<size_t>(index)] : pf::RGB(0, 0, 0);
}

// Compares with kPalette, not with SwatchColor. pf::RGB(255, 0, 0) is 0x0000FF and selects item 9.
// Before OnCreate has added the items, the GetCount bound makes this false.
bool CColorPickerCombo::SelectColor(pf::COLORREF color) {
    for (int i = 0; i < kColors && i < GetCount(); ++i)
        if (kPalette[static_cast<size_t>(i)] == color) {
            SetCurSel(i);
            return true;
        }
    return false;
}

bool CColorPickerCombo::PreCreateWindow(pf::CREATESTRUCT& cs) {
    cs.style |= pf::CBS_OWNERDRAWFIXED;
    return pf::ComboBox::PreCreateWindow(cs);
}

void CColorPickerCombo::DrawItem(pf::DRAWITEMSTRUCT* dis) {
    DrawColorItem(*dis->hDC, static_cast<int>(dis->itemID), dis->rcItem, (dis->itemState & pf::ODS_SELECTED) != 0);
}

int CColorPickerCombo::OnCreate(pf::CREATESTRUCT* cs) {
    if (pf::ComboBox::OnCreate(cs) == -1) return -1;
    // Items already present would shift the indexes away from the palette.
    ResetContent();
    for (int i = 0; i < kColors; ++i) AddString("");
    SetCurSel(0);
    return 0;
}

void CColorPickerCombo::DrawColorItem(pf::DC& dc, int index, const pf::RECT& rc, bool selected) const {
    const pf::RECT swatch = rc.Inflated(-2, -2);
    dc.FillSolidRect(swatch, SwatchColor(index));
    if (selected) dc.DrawFocusRect(swatch);
    dc.FrameRect(rc, pf::Brush(pf::RGB(0, 0, 0)));
}

void CColorPickerCombo::Paint(pf::DC& dc) {
    const pf::RECT client = GetClientRect();
    dc.FillSolidRect(client, pf::GetSysColor(pf::COLOR_WINDOW));
    const int boxH = std::min<int>(client.bottom, kItemHeight + 4);
    // In a client area 100 wide the swatch item spans 0 to 82 and the button 83 to 100.
    const pf::RECT item{0, 0, client.right - 18, boxH};
    const int cur = GetCurSel();
    if (cur >= 0) DrawColorItem(dc, cur, item, false);
    pf::RECT button{client.right - 17, 0, client.right, boxH};
    dc.DrawEdge(&button, pf::EDGE_RAISED, pf::BF_RECT);
}
