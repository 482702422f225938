/*
 * Translates the stages of the list's custom draw into calls of the virtual hooks and builds the
 * CDRF reply from their answers. OnChildNotify receives what the list sent to its parent, OnNotify
 * what the header control sent to the list. Item hooks run only if IsNotifyItemDraw says yes at
 * the start of the paint, and sub-item hooks only if IsNotifySubItemDraw does for that item.
 */
#include "shell/controls/ColorListCtrl.h"

bool CColorListCtrl::OnChildNotify(pf::UINT message, pf::WPARAM wParam, pf::LPARAM lParam, pf::LRESULT* result) {
    if (message == pf::WM_NOTIFY && lParam != 0) {
        auto* hdr = reinterpret_cast<pf::NMHDR*>(lParam);
        if (hdr->hwndFrom == GetSafeHwnd()) {
            if (hdr->code == pf::NM_CUSTOMDRAW) {
                *result = OnCustomDraw(reinterpret_cast<pf::NMLVCUSTOMDRAW*>(lParam));
                return true;
            }
            // A column click ends here with result 0 and does not reach the base class.
            if (hdr->code == pf::LVN_COLUMNCLICK) {
                *result = 0;
                return true;
            }
        }
    }
    return pf::ListCtrl::OnChildNotify(message, wParam, lParam, result);
}

// The header sends these notifications before the new width or order is in place. The message is
// therefore posted, not sent, so the parent reads the columns after the change has been applied.
// The base class still gets the notification.
bool CColorListCtrl::OnNotify(pf::WPARAM wParam, pf::LPARAM lParam, pf::LRESULT* result) {
    if (lParam != 0) {
        const auto* hdr = reinterpret_cast<const pf::NMHDR*>(lParam);
        pf::UINT post = 0;
        if (hdr->code == pf::HDN_ITEMCHANGINGA || hdr->code == pf::HDN_ITEMCHANGINGW) post = WM_COLUMN_WIDTHS;
        if (hdr->code == pf::HDN_ENDDRAG) post = WM_COLUMN_ORDER;
        if (post != 0)
            if (pf::Wnd* parent = GetParent()) parent->PostMessage(post, 0, 0);
    }
    return pf::ListCtrl::OnNotify(wParam, lParam, result);
}

pf::LRESULT CColorListCtrl::OnCustomDraw(pf::NMLVCUSTOMDRAW* cd) {
    pf::NMCUSTOMDRAW& n = cd->nmcd;
    pf::DC* dc = n.hdc;
    const int item = static_cast<int>(n.dwItemSpec);
    const pf::UINT state = n.uItemState;
    const pf::LPARAM data = n.lItemlParam;
    pf::LRESULT r = pf::CDRF_DODEFAULT;
    // A null font selects nothing, so whatever is in the DC stays. Otherwise the first displaced
    // font is kept, and post-paint is requested here even if the post-paint hook said no, since
    // restoreFont runs at that stage.
    auto selectFont = [&](const pf::Font* font, std::optional<pf::Font>& keep) {
        if (font == nullptr || dc == nullptr) return;
        pf::Font old = dc->SelectObject(*font);
        if (!keep) keep = std::move(old);
        r |= pf::CDRF_NEWFONT | pf::CDRF_NOTIFYPOSTPAINT;
    };
    auto restoreFont = [&](std::optional<pf::Font>& keep) {
        if (keep && dc) dc->SelectObject(*keep);
        keep.reset();
    };
    auto setColours = [&](pf::COLORREF text, pf::COLORREF bk) {
        if (text != pf::CLR_DEFAULT) cd->clrText = text;
        if (bk != pf::CLR_DEFAULT) cd->clrTextBk = bk;
    };

    switch (n.dwDrawStage) {
        case pf::CDDS_PREPAINT:
            // Fonts kept from an earlier paint that did not reach post-paint must not be selected
            // into this one.
            m_itemOldFont.reset();
            m_subItemOldFont.reset();
            if (IsNotifyPostPaint()) r |= pf::CDRF_NOTIFYPOSTPAINT;
            if (IsNotifyItemDraw()) r |= pf::CDRF_NOTIFYITEMDRAW;
            if (IsDraw() && OnDraw(dc)) r |= pf::CDRF_SKIPDEFAULT;
            break;
        case pf::CDDS_POSTPAINT:
            if (IsPostDraw()) OnPostDraw(dc);
            break;
        case pf::CDDS_ITEMPREPAINT:
            if (IsNotifyItemPostPaint(item, state, data)) r |= pf::CDRF_NOTIFYPOSTPAINT;
            if (IsNotifySubItemDraw(item, state, data)) r |= pf::CDRF_NOTIFYSUBITEMDRAW;
            setColours(TextColorForItem(item, state, data), BkColorForItem(item, state, data));
            selectFont(FontForItem(item, state, data), m_itemOldFont);
            // Runs after selectFont, so a hook that draws the item itself finds the chosen font in
            // the DC. The colours are only in cd, not set on the DC.
            if (IsItemDraw(item, state, data) && OnItemDraw(dc, item, state, data)) r |= pf::CDRF_SKIPDEFAULT;
            break;
        case pf::CDDS_ITEMPOSTPAINT:
            // Put back before the hook, which therefore draws with the font that was there before
            // the item's.
            restoreFont(m_itemOldFont);
            if (IsItemPostDraw()) OnItemPostDraw(dc, item, state, data);
            break;
        case pf::CDDS_ITEMPREPAINT | pf::CDDS_SUBITEM: {
            const int col = cd->iSubItem;
            if (IsNotifySubItemPostPaint(item, col, state, data)) r |= pf::CDRF_NOTIFYPOSTPAINT;
            setColours(TextColorForSubItem(item, col, state, data), BkColorForSubItem(item, col, state, data));
            selectFont(FontForSubItem(item, col, state, data), m_subItemOldFont);
            if (IsSubItemDraw(item, col, state, data) && OnSubItemDraw(dc, item, col, state, data))
                r |= pf::CDRF_SKIPDEFAULT;
            break;
        }
        case pf::CDDS_ITEMPOSTPAINT | pf::CDDS_SUBITEM:
            restoreFont(m_subItemOldFont);
            if (IsSubItemPostDraw()) OnSubItemPostDraw(dc, item, cd->iSubItem, state, data);
            break;
        default: break;
    }
    return r;
}
