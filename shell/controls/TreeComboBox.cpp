/*
 * Gives a combo box a tree as its drop-down and paints the closed face itself. The combo owns the
 * tree object throughout, but the tree's window exists only after CreateDropTree succeeds, so
 * showing, hiding and the visibility test check its handle first. The current text lives in the
 * tree alone: FillContracts and MoveSelection set it, and Paint reads it back on each painting.
 */
#include "shell/controls/TreeComboBox.h"

#include <algorithm>

#include "platform/gdi/DC.h"
#include "platform/ui/Keys.h"

// The base version adds no items; it only records the text, so the face has something to show.
void CDropTree::FillContracts(CTreeComboBox* /*combo*/, const std::string& text) { m_strCurrent = text; }

void CDropTree::ShowPopup(pf::POINT at, int width, int height) {
    MoveWindow(at.x, at.y, width, height);
    ShowWindow(pf::SW_SHOW);
}

bool CDropTree::MoveSelection(bool forward) {
    pf::HTREEITEM cur = GetSelectedItem();
    // With nothing selected, either direction starts at the root item. If no item is found,
    // selection and text stay as they were.
    pf::HTREEITEM next = cur ? (forward ? GetNextVisibleItem(cur) : GetPrevVisibleItem(cur)) : GetRootItem();
    if (!next) return false;
    SelectItem(next);
    m_strCurrent = GetItemText(next);
    if (m_pNotify) m_pNotify->Invalidate();
    return true;
}

CTreeComboBox::CTreeComboBox() : m_pTree(std::make_unique<CDropTree>()) {}
// A null tree is replaced by a plain CDropTree, so the other methods can use m_pTree without a
// null test.
CTreeComboBox::CTreeComboBox(std::unique_ptr<CDropTree> tree)
    : m_pTree(tree ? std::move(tree) : std::make_unique<CDropTree>()) {}
CTreeComboBox::~CTreeComboBox() {
    if (m_pTree) m_pTree->DestroyWindow();
}

bool CTreeComboBox::CreateDropTree(const std::string& text, int width, int height) {
    const pf::DWORD style = pf::WS_POPUP | pf::WS_BORDER | pf::TVS_FULLROWSELECT | pf::TVS_DISABLEDRAGDROP |
                            pf::TVS_LINESATROOT | pf::TVS_HASLINES | pf::TVS_HASBUTTONS;
    // An existing window is kept, so a second call only refills it and updates the drop size. The
    // 1 by 1 rectangle is a placeholder until ShowPopup moves the window.
    if (!m_pTree->GetSafeHwnd() && !m_pTree->CreateEx(0, "", style, pf::RECT{0, 0, 1, 1}, GetParent(), 0)) return false;
    m_pTree->SetNotifyWnd(this);
    m_pTree->FillContracts(this, text);
    m_pTree->SetFont(GetFont(), false);
    // A width below 1 means the combo's own client width: 0 on a combo 120 pixels wide gives 120.
    // A height of 0 or less gives kDefaultDropHeight.
    m_nDropWidth = width >= 1 ? width : GetClientRect().right;
    m_nDropHeight = height > 0 ? height : kDefaultDropHeight;
    Invalidate();
    return true;
}

bool CTreeComboBox::IsTreeVisible() const {
    return m_pTree->GetSafeHwnd() && (m_pTree->GetStyle() & pf::WS_VISIBLE) != 0;
}

void CTreeComboBox::ShowTree() {
    if (!m_pTree->GetSafeHwnd()) return;
    const pf::RECT rc = GetWindowRect();
    m_pTree->ShowPopup(pf::POINT{rc.left, rc.bottom + 1}, m_nDropWidth, m_nDropHeight);
}

void CTreeComboBox::HideTree() {
    if (m_pTree->GetSafeHwnd()) m_pTree->ShowWindow(pf::SW_HIDE);
}

void CTreeComboBox::OnLButtonDown(pf::UINT /*flags*/, pf::POINT /*pt*/) {
    if (IsTreeVisible()) HideTree();
    else ShowTree();
}

bool CTreeComboBox::PreTranslateMessage(pf::MSG* msg) {
    const auto vk = static_cast<pf::UINT>(msg->wParam);
    if (msg->message == pf::WM_KEYDOWN) {
        if (vk == pf::VK_DOWN || vk == pf::VK_RIGHT || vk == pf::VK_UP || vk == pf::VK_LEFT) {
            // The result is ignored: the arrow key counts as handled even when the selection
            // cannot move.
            m_pTree->MoveSelection(vk == pf::VK_DOWN || vk == pf::VK_RIGHT);
            Invalidate();
            return true;
        }
    }
    // With Alt held, the key arrives as WM_SYSKEYDOWN, so the arrow branch above does not take it.
    if (msg->message == pf::WM_SYSKEYDOWN && vk == pf::VK_DOWN) {
        ShowTree();
        return true;
    }
    return pf::ComboBox::PreTranslateMessage(msg);
}

void CTreeComboBox::OnDestroy() {
    // The popup was created with the combo's parent, not the combo, so it would not go away with
    // the combo by itself.
    if (m_pTree->GetSafeHwnd()) m_pTree->DestroyWindow();
    pf::ComboBox::OnDestroy();
}

// The face of a drop-down list: a sunken white box with the chosen contract's text and the
// drop button at its right end, so the picker shows as the control it is before any click.
void CTreeComboBox::Paint(pf::DC& dc) {
    pf::RECT box = GetClientRect();
    if (box.IsEmpty()) return;
    dc.FillSolidRect(box, pf::GetSysColor(IsWindowEnabled() ? pf::COLOR_WINDOW : pf::COLOR_BTNFACE));
    dc.DrawEdge(&box, pf::EDGE_SUNKEN, pf::BF_RECT | pf::BF_ADJUST);
    // The button is square up to kButtonWidth: a box 20 high gives 16, a box 12 high gives 12.
    // DrawEdge has already shrunk box to the inside of the sunken edge.
    const int side = std::max(0, std::min(box.Height(), kButtonWidth));
    pf::RECT button{box.right - side, box.top, box.right, box.bottom};
    dc.FillSolidRect(button, pf::GetSysColor(pf::COLOR_BTNFACE));
    pf::RECT edge = button;
    dc.DrawEdge(&edge, IsTreeVisible() ? pf::EDGE_SUNKEN : pf::EDGE_RAISED, pf::BF_RECT);
    const int cx = (button.left + button.right) / 2;
    const int cy = (button.top + button.bottom) / 2;
    const int half = std::max(2, side / 4);
    const pf::COLORREF arrow = pf::GetSysColor(IsWindowEnabled() ? pf::COLOR_BTNTEXT : pf::COLOR_GRAYTEXT);
    // For a side of 16, half is 4, and the points are 4 left and 5 right of the centre, 2 above
    // it, with the tip 3 below.
    const pf::POINT tip[3] = {{cx - half, cy - half / 2}, {cx + half + 1, cy - half / 2}, {cx, cy + half / 2 + 1}};
    dc.SelectObject(pf::Pen(pf::PS_SOLID, 1, arrow));
    dc.SelectObject(pf::Brush(arrow));
    dc.Polygon(tip, 3);

    const std::string text = m_pTree->GetCurrentText();
    // The text gets 4 spare pixels but ends at least 2 before the button. In a very narrow box
    // this turns negative, which the max with 0 below catches.
    const int width = std::min(dc.GetTextExtent(text).cx + 4, button.left - box.left - m_nIndent - 2);
    pf::RECT rc{box.left + m_nIndent + 1, box.top + 1, box.left + m_nIndent + 1 + std::max(0, width), box.bottom - 1};
    const bool selected = GetFocus() == this;
    if (selected) {
        dc.FillSolidRect(rc, pf::GetSysColor(pf::COLOR_HIGHLIGHT));
        dc.DrawFocusRect(rc);
        // The XOR flips the three colour bytes, so black window text becomes white on the
        // highlight.
        dc.SetTextColor(pf::GetSysColor(pf::COLOR_WINDOWTEXT) ^ 0x00FFFFFFu);
    } else {
        dc.SetTextColor(pf::GetSysColor(IsWindowEnabled() ? pf::COLOR_WINDOWTEXT : pf::COLOR_GRAYTEXT));
    }
    dc.SetBkMode(pf::TRANSPARENT);
    pf::RECT textRc = rc;
    textRc.left += 2;
    dc.DrawText(text, &textRc, pf::DT_SINGLELINE | pf::DT_VCENTER | pf::DT_LEFT);
}
