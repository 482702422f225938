#pragma once
// CSymbolEditDlg: the modal "シンボル編集" dialog in which the ticker's user edits its symbol
// list: add a typed symbol ("追加", also Enter), add the symbols of the open stock positions,
// move the selection, delete one entry or all. The owner puts copies of its symbols into
// m_Symbols, runs the dialog and, on OK, takes m_Symbols as its new list; on Cancel m_Symbols
// is left as the owner filled it.
//
// The list box shows each symbol in display form ("USMSFT" as "MSFT", "FRABC" as "FR:ABC")
// with its instrument type as item data; OK turns every entry back into a key. A typed symbol
// holding a character that a server frame cannot carry is refused with the symbol field's
// usual message; a position's symbol is added unless an entry shows exactly that symbol.
//
// User-interface thread only.
#include <string>
#include <string_view>

#include "platform/ui/dlg/Dialog.h"
#include "quotes/TickerSymbol.h"
#include "res/ids/Ticker.h"

class CSymbolEditDlg : public pf::Dialog {
public:
    enum { IDD = IDD_SYMBOL_EDIT };
    static constexpr int kMaxSymbolChars = 20;

    explicit CSymbolEditDlg(pf::Wnd* parent = nullptr);

    // "USMSFT" -> "MSFT", "FRABC" -> "FR:ABC", a key of fewer than three characters unchanged.
    static std::string DisplayForm(std::string_view key);
    // "MSFT" -> "USMSFT", "FR:ABC" -> "FRABC".
    static std::string KeyForm(std::string_view text);

    CTickerSymbolList m_Symbols;
    std::string m_strSymbol;   // the typed symbol
    int m_nCurrent = -1;       // current entry, -1 when none

protected:
    bool OnInitDialog() override;
    void DoDataExchange(pf::DataExchange* pDX) override;
    // Enter and "追加" (the dialog's OK command) add; the dialog stays open.
    void OnOK() override;
    void OnAddPositions();
    void OnUp();
    void OnDown();
    void OnDelete();
    void OnDeleteAll();
    void OnSelChange();
    void OnTakeList();

    PF_DECLARE_MESSAGE_MAP()

private:
    // Selects `index`, makes it current and sets "上"/"下" by the selection rule.
    void SelectCurrent(int index);
    void UpdateSelectionButtons();
    void EnableDeleteButtons(bool enable);
    // The entry whose text equals `text` without regard to case; -1 when none.
    int FindEntry(std::string_view text) const;
    // Selects the entry showing `text`, or appends it with its type; buttons follow.
    void AddEntry(const std::string& text, int type);
    void Enable(pf::UINT id, bool on);
};
