#pragma once
// CTickerNameDlg: asks for a new name. The caller sets the caption and the prompt (defaults: the
// quote windows' "Add New Ticker Name"), runs DoModal and reads m_strName after IDOK.
//
// A caller whose name goes into a server frame sets m_check: it is asked on OK with the entered
// text and answers an error text to refuse it; the dialog then shows that text in a message box
// and stays open with the name, as a refusing dialog does. m_nMaxChars (0: none) stops the edit.
//
// Threading: user-interface thread.
#include <functional>
#include <string>

#include "platform/ui/dlg/Dialog.h"
#include "res/ids/TickerName.h"

class CTickerNameDlg : public pf::Dialog {
public:
    enum { IDD = IDD_TICKER_NAME };

    explicit CTickerNameDlg(pf::Wnd* parent = nullptr) : pf::Dialog(IDD, parent) {}

    std::string m_strCaption = "Add New Ticker Name";
    std::string m_strPrompt = "Add New Ticker Name:";
    std::string m_strName;
    int m_nMaxChars = 0;
    std::function<std::string(const std::string&)> m_check;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(pf::DataExchange* pDX) override;
};
