#pragma once
// CCellStyleListCtrl: a report list whose columns each have their own text colour, background
// colour and font style (bold, italic, underline, strike-out), with a separate style for
// selected rows. The list's own item data of each item points at the item's record, which
// holds the caller's item data; GetItemData/SetItem/SortItems speak the caller's data.
// PositionCellEditor places an editor window (a child of the list) exactly over a cell.
//
// Threading: items, columns and styles are changed on the user-interface thread (the item
// records are owned by the list and released when their item is deleted).
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/ui/controls/ListCtrl.h"

class CCellStyleListCtrl : public pf::ListCtrl {
public:
    enum : pf::UINT {
        kStyleBold = 0x01,
        kStyleItalic = 0x02,
        kStyleUnderline = 0x04,
        kStyleStrikeOut = 0x08,
        kStyleTextColor = 0x10,
        kStyleBkColor = 0x20,
    };

    struct StyleRecord {
        pf::LPARAM itemData = 0;
        bool hasItemData = false;
        pf::UINT flags = 0;
        bool hasFontFlags = false;
        pf::COLORREF textColor = 0;
        pf::COLORREF bkColor = 0;
        std::unique_ptr<StyleRecord> selected;   // the selected-row variant (column styles)
        std::optional<pf::Font> font;             // made from the flags, kept until they change
    };

    CCellStyleListCtrl();
    ~CCellStyleListCtrl() override;

    int InsertItem(const pf::LVITEM& item);
    int InsertItem(int item, std::string_view text);
    bool SetItem(const pf::LVITEM& item);
    bool SetItemData(int item, pf::LPARAM data);
    pf::LPARAM GetItemData(int item) const;
    bool DeleteItem(int item);
    bool DeleteAllItems();
    int InsertColumn(int col, const pf::LVCOLUMN& column);
    int InsertColumn(int col, std::string_view heading, int format = pf::LVCFMT_LEFT, int width = -1);
    bool SortItems(pf::PFNLVCOMPARE compare, pf::LPARAM param);

    void SetColumnStyle(int col, pf::UINT flags, bool redraw = true);
    void SetColumnBkColor(int col, pf::COLORREF color, bool redraw = true);
    void SetColumnTextColor(int col, pf::COLORREF color, bool redraw = true);
    void SetColumnSelectedStyle(int col, pf::UINT flags, bool redraw = true);
    void SetColumnSelectedBkColor(int col, pf::COLORREF color, bool redraw = true);
    void SetSelectedTextColor(pf::COLORREF color) { m_clrSelText = color; }
    void SetSelectedBkColor(pf::COLORREF color) { m_clrSelBk = color; }

    // 1 when the editor was placed over the cell, 0 otherwise (the editor then stays put).
    int PositionCellEditor(pf::Wnd* editor, int item, int col);

protected:
    bool OnChildNotify(pf::UINT message, pf::WPARAM wParam, pf::LPARAM lParam, pf::LRESULT* result) override;
    void OnDestroy() override;

private:
    StyleRecord* RecordOf(int item) const;
    StyleRecord& ColumnStyle(int col, bool selectedVariant);
    void Resolve(int col, pf::COLORREF& text, pf::COLORREF& bk, const pf::Font*& font);
    pf::LRESULT OnCustomDraw(pf::NMLVCUSTOMDRAW* cd);
    void ReleaseRecord(pf::LPARAM data);

    std::optional<pf::Font> m_itemOldFont;
    std::optional<pf::Font> m_subItemOldFont;
    std::optional<pf::Font> m_baseFont;
    bool m_bItemSelected = false;
    bool m_bItemFontSelected = false;
    pf::COLORREF m_clrSelBk;
    pf::COLORREF m_clrSelText;
    std::vector<std::unique_ptr<StyleRecord>> m_columnStyles;
    std::unordered_map<StyleRecord*, std::unique_ptr<StyleRecord>> m_records;
};
