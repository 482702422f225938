#pragma once
// CColorListCtrl: the list of the data windows (books, montages, time and sales, positions,
// orders, alerts...). It turns the list's custom draw into virtual hooks, so a derived list
// only says per item and per cell which colours and font to use or whether it draws the cell
// itself, and it tells its parent when the user resized (WM_COLUMN_WIDTHS) or reordered
// (WM_COLUMN_ORDER) the columns; the parent then reads the widths or order from the list.
//
// Hooks run on the user-interface thread while the list is drawn. Colour hooks answer
// CLR_DEFAULT to keep the list's own colour; font hooks answer null for the list's font (a
// font given for an item is put back after the item, so the next one starts plain).
#include <optional>

#include "platform/gdi/DC.h"
#include "platform/ui/controls/ListCtrl.h"
#include "shell/controls/SessionState.h"

class CColorListCtrl : public pf::ListCtrl {
public:
    CColorListCtrl() = default;

protected:
    virtual bool IsDraw() { return false; }
    virtual bool OnDraw(pf::DC* /*dc*/) { return false; }
    virtual bool IsNotifyItemDraw() { return false; }
    virtual bool IsNotifyPostPaint() { return false; }
    virtual bool IsPostDraw() { return false; }
    virtual bool OnPostDraw(pf::DC* /*dc*/) { return false; }
    virtual const pf::Font* FontForItem(int /*item*/, pf::UINT /*state*/, pf::LPARAM /*data*/) { return nullptr; }
    virtual pf::COLORREF TextColorForItem(int /*item*/, pf::UINT /*state*/, pf::LPARAM /*data*/) { return pf::CLR_DEFAULT; }
    virtual pf::COLORREF BkColorForItem(int /*item*/, pf::UINT /*state*/, pf::LPARAM /*data*/) { return pf::CLR_DEFAULT; }
    virtual bool IsItemDraw(int /*item*/, pf::UINT /*state*/, pf::LPARAM /*data*/) { return false; }
    virtual bool OnItemDraw(pf::DC* /*dc*/, int /*item*/, pf::UINT /*state*/, pf::LPARAM /*data*/) { return false; }
    virtual bool IsNotifySubItemDraw(int /*item*/, pf::UINT /*state*/, pf::LPARAM /*data*/) { return false; }
    virtual bool IsNotifyItemPostPaint(int /*item*/, pf::UINT /*state*/, pf::LPARAM /*data*/) { return false; }
    virtual bool IsItemPostDraw() { return false; }
    virtual void OnItemPostDraw(pf::DC* /*dc*/, int /*item*/, pf::UINT /*state*/, pf::LPARAM /*data*/) {}
    virtual const pf::Font* FontForSubItem(int /*item*/, int /*col*/, pf::UINT /*state*/, pf::LPARAM /*data*/) { return nullptr; }
    virtual pf::COLORREF TextColorForSubItem(int /*item*/, int /*col*/, pf::UINT /*state*/, pf::LPARAM /*data*/) {
        return pf::CLR_DEFAULT;
    }
    virtual pf::COLORREF BkColorForSubItem(int /*item*/, int /*col*/, pf::UINT /*state*/, pf::LPARAM /*data*/) {
        return pf::CLR_DEFAULT;
    }
    virtual bool IsSubItemDraw(int /*item*/, int /*col*/, pf::UINT /*state*/, pf::LPARAM /*data*/) { return false; }
    virtual bool OnSubItemDraw(pf::DC* /*dc*/, int /*item*/, int /*col*/, pf::UINT /*state*/, pf::LPARAM /*data*/) {
        return false;
    }
    virtual bool IsNotifySubItemPostPaint(int /*item*/, int /*col*/, pf::UINT /*state*/, pf::LPARAM /*data*/) {
        return false;
    }
    virtual bool IsSubItemPostDraw() { return false; }
    virtual void OnSubItemPostDraw(pf::DC* /*dc*/, int /*item*/, int /*col*/, pf::UINT /*state*/, pf::LPARAM /*data*/) {}

    bool OnChildNotify(pf::UINT message, pf::WPARAM wParam, pf::LPARAM lParam, pf::LRESULT* result) override;
    bool OnNotify(pf::WPARAM wParam, pf::LPARAM lParam, pf::LRESULT* result) override;

private:
    pf::LRESULT OnCustomDraw(pf::NMLVCUSTOMDRAW* cd);

    std::optional<pf::Font> m_itemOldFont;
    std::optional<pf::Font> m_subItemOldFont;
};
