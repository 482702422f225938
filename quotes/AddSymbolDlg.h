#pragma once
// CAddSymbolDlg: the modeless "シンボル追加" window. One instance serves the whole program
// (GetAddSymbolDlg); its window is created on first use with the market view that asked as
// parent. "追加" turns the typed symbol and the chosen country into a symbol key and hands it
// to the target view; the window stays open with its text selected for the next symbol.
// "キャンセル" only hides it.
//
// A symbol longer than 16 characters, or holding a character that a server frame cannot carry
// (a comma, SOH, ETX or another control character, anything outside printable ASCII), is
// refused with a message box and nothing reaches the target.
//
// User-interface thread only.
#include <array>
#include <string>
#include <string_view>

#include "platform/ui/dlg/Dialog.h"
#include "res/ids/MarketViewDialogs.h"

// What the dialog asks of the view it adds to (the market view implements it).
class IAddSymbolTarget {
public:
    virtual ~IAddSymbolTarget() = default;
    // key: country + symbol ("USMSFT"); kind 0 stock, 1 option, 2 futures.
    virtual void AddSymbolAndLink(const std::string& key, int kind) = 0;
};

class CAddSymbolDlg : public pf::Dialog {
public:
    enum { IDD = IDD_MV_ADD_SYMBOL };
    static constexpr int kMaxSymbolChars = 16;
    static constexpr std::array<std::string_view, 5> kCountries = {"US", "FR", "NL", "BE", "DE"};

    // What "追加" makes of a typed text and a country.
    struct Entry {
        enum class Status { Empty, Ok, TooLong, BadChars };
        Status status = Status::Empty;
        std::string key;   // Ok: country + symbol, upper case
        int kind = 0;      // 0 stock, 1 option ('.'), 2 futures ('\\')
    };
    static Entry ParseEntry(std::string_view text, std::string_view country);

    CAddSymbolDlg();

    // The view's "シンボル追加": creates the window (parent `view`) when there is none, makes
    // `target` the target and shows the window. False when the window cannot be made.
    bool ShowFor(pf::Wnd* view, IAddSymbolTarget* target);
    // A view that closes calls this: when it is the target the window is destroyed and the
    // target cleared; otherwise nothing changes.
    void OnTargetClosing(const IAddSymbolTarget* target);

    IAddSymbolTarget* GetTarget() const { return m_pTarget; }
    void SetTarget(IAddSymbolTarget* target) { m_pTarget = target; }

protected:
    bool OnInitDialog() override;
    void OnAdd();
    void OnCancelClicked();     // hides, as Esc does; the window is kept for the next use
    void OnOK() override;       // Enter adds, as "追加" does

    PF_DECLARE_MESSAGE_MAP()

private:
    IAddSymbolTarget* m_pTarget = nullptr;
};

// The program's one add-symbol dialog.
CAddSymbolDlg& GetAddSymbolDlg();
