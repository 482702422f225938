#pragma once
// The futures order box's bid and ask panes (CFuturesBid, CFuturesAsk: the left and middle
// panes of the box frame's lower row) and their list (CFuturesListCtrl). The panes take no
// market data: the order box reads the quotes and calls SetBestLevel on each pane's list, on
// the user-interface thread, in arrival order. A changed best price shows in the top row on a
// light yellow background; a size of "0" removes the top row (the list keeps 50 rows).
//
// A pane reaches its order box through CFuturesBookPaneOwner: set with SetOwner before the
// initial update, or else found as the view in row 0, column 0 of the splitter that holds the
// pane's own splitter (the box's class implements the interface).
//
// Threading: the user-interface thread only.
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/gdi/Objects.h"
#include "shell/controls/ColorListCtrl.h"
#include "shell/controls/FormViewUpdateWnd.h"

class CFuturesBookPane;
class CFuturesBid;
class CFuturesAsk;

// The owner document's fields a pane reads and writes, as pointers the owner fills (they must
// outlive the pane). A null field reads as its default and is not written.
struct CFuturesBookPaneFields {
    int32_t* paneWidth = nullptr;
    int32_t* paneHeight = nullptr;
    const pf::LogFont* font = nullptr;   // the Bid/Ask font
};

// What the panes ask of the futures order box.
class CFuturesBookPaneOwner {
public:
    virtual ~CFuturesBookPaneOwner() = default;
    // Asked at the start of a pane's initial update (ask: the ask pane; else the bid pane).
    virtual CFuturesBookPaneFields BookPaneFields(bool ask) = 0;
    // The end of a pane's initial update: the box keeps the pane as its bid or ask pane.
    virtual void AttachBidPane(CFuturesBid* pane) = 0;
    virtual void AttachAskPane(CFuturesAsk* pane) = 0;
    // The box's symbol quotes in fractions, and its fraction code ('a' to 'f'; other codes
    // mean decimal prices).
    virtual bool IsFractionPrice() const = 0;
    virtual char FractionCode() const = 0;
    // A double click on a row: `text` goes into the box's price entry and `price` becomes its
    // price value.
    virtual void SetEntryPrice(const std::string& text, double price) = 0;
};

// The list of a bid or ask pane: 50 rows of three columns (0 the price in "%.8f", width 0;
// 1 the price as shown; 2 the size) with a colour state per row.
class CFuturesListCtrl : public CColorListCtrl {
public:
    static constexpr int kRows = 50;
    static constexpr int kColReference = 0;
    static constexpr int kColPrice = 1;
    static constexpr int kColSize = 2;
    // The base's marker for "the list's own colour".
    static constexpr pf::COLORREF kDefaultColor = 0xFF000000;
    static constexpr std::array<pf::COLORREF, 7> kColourTable{
        pf::RGB(255, 255, 128), pf::RGB(128, 255, 0),   pf::RGB(128, 255, 255), pf::RGB(255, 0, 0),
        pf::RGB(192, 192, 192), pf::RGB(255, 128, 255), pf::RGB(255, 128, 0)};

    struct RowColour {
        pf::COLORREF colour = kDefaultColor;
        int colourIndex = -1;   // -1: none
        int highlighted = 0;
    };

    CFuturesListCtrl() = default;
    ~CFuturesListCtrl() override = default;

    int rowCount = kRows;
    std::array<RowColour, kRows> rows{};
    pf::COLORREF highlightColour = pf::RGB(0, 0, 0);
    // Index of the last row whose colour state is shown; never below 0.
    int filledRows = 0;

    // The three columns ("Refrence", "bidprice", "bidvol"), then kRows empty items.
    void InsertColumnsAndRows();
    // Every row back to the default colour state; the texts of all rows empty.
    void ClearRows();
    // A new best price (priceText as shown, price its value) and size, or ("0") the top row
    // gone. An empty price text changes only the size; a one-character text at price 0 and a
    // price 0 with an empty size are ignored.
    void SetBestLevel(std::string_view priceText, double price, std::string_view sizeText);
    // Moves the colour state of the rows below `row` up by one (called for the top row).
    void ShiftRowColours(int row);

    // The colour hooks' answers for a row, public so a test can ask them directly.
    pf::COLORREF RowTextColor(int item) const;
    pf::COLORREF RowBkColor(int item) const;

protected:
    bool IsDraw() override { return true; }
    bool OnDraw(pf::DC*) override { return false; }
    bool IsNotifyItemDraw() override { return true; }
    pf::COLORREF TextColorForItem(int item, pf::UINT, pf::LPARAM) override { return RowTextColor(item); }
    pf::COLORREF BkColorForItem(int item, pf::UINT, pf::LPARAM) override { return RowBkColor(item); }
    bool IsNotifySubItemDraw(int, pf::UINT, pf::LPARAM) override { return true; }
    pf::COLORREF TextColorForSubItem(int item, int, pf::UINT, pf::LPARAM) override { return RowTextColor(item); }
    pf::COLORREF BkColorForSubItem(int item, int, pf::UINT, pf::LPARAM) override { return RowBkColor(item); }
};

// What the bid and ask panes share: caption, list, layout, font and the double click.
class CFuturesBookPane : public CFormViewUpdateWnd {
public:
    static constexpr int kCaptionHeight = 20;

    ~CFuturesBookPane() override;

    // Before the initial update; otherwise the main pane view of the frame is asked.
    void SetOwner(CFuturesBookPaneOwner* owner) { m_pOwner = owner; }
    CFuturesBookPaneOwner* GetOwner() const { return m_pOwner; }

    // The list's ClearRows (the box calls it on a symbol change).
    void ClearRows() { m_List.ClearRows(); }
    // The document's Bid/Ask font into the pane: caption and list, then a repaint.
    void ApplyFont();

    CFuturesListCtrl& List() { return m_List; }
    pf::Wnd* Caption() const { return m_pCaption; }
    bool IsInitialised() const { return m_bInitialised.load(); }
    const pf::LogFont& GetLogFont() const { return m_LogFont; }

    // What a double click on the row with this column-1 text gives the box: the entry text and
    // the price. Under a fraction code ('a' to 'f') the first blank is dropped ("105 16" ->
    // "10516", 105.5 under 'c'); otherwise the text is read as a decimal number.
    static void PriceFromRowText(std::string_view text, bool fraction, char code, std::string& entry, double& price);

protected:
    CFuturesBookPane(pf::UINT templateId, pf::UINT captionId, pf::UINT listId);

    void OnInitialUpdate() override;
    void OnSize(pf::UINT type, int cx, int cy) override;
    std::unique_ptr<pf::Wnd> CreateFormControl(const pf::ControlTemplate& item, const pf::RECT& pixelRect) override;
    // NM_DBLCLK of the list; its result is 0.
    void OnRowDoubleClick(pf::NMHDR* hdr, pf::LRESULT* result);
    bool OnNotify(pf::WPARAM wParam, pf::LPARAM lParam, pf::LRESULT* result) override;

    // Bid 0, ask 1: the nested splitter's column and which fields the owner gives.
    virtual int SplitterColumn() const = 0;
    virtual void Attach(CFuturesBookPaneOwner& owner) = 0;

    void Layout(int cx, int cy);
    void SizeColumns(int cx);
    CFuturesBookPaneOwner* FindOwner();

    const pf::UINT m_nCaptionId;
    const pf::UINT m_nListId;
    CFuturesBookPaneOwner* m_pOwner = nullptr;
    CFuturesBookPaneFields m_Fields;
    CFuturesListCtrl m_List;
    pf::Wnd* m_pCaption = nullptr;
    pf::Font m_Font;
    pf::LogFont m_LogFont;
    std::atomic<bool> m_bInitialised{false};
};

// The box's best bid (form 331).
class CFuturesBid : public CFuturesBookPane {
public:
    CFuturesBid();
    ~CFuturesBid() override;

protected:
    int SplitterColumn() const override { return 0; }
    void Attach(CFuturesBookPaneOwner& owner) override { owner.AttachBidPane(this); }
};

// The box's best ask (form 332).
class CFuturesAsk : public CFuturesBookPane {
public:
    CFuturesAsk();
    ~CFuturesAsk() override;

protected:
    int SplitterColumn() const override { return 1; }
    void Attach(CFuturesBookPaneOwner& owner) override { owner.AttachAskPane(this); }
};
