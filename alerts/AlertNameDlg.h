#pragma once
// CAlertNameDlg ("Alert Name"): the name of a new general or specific alert. OK refuses an
// empty name, a name holding a comma or any control byte (it travels unescaped in the alert
// requests) or a character the wire's code page cannot carry, a name longer than the alert
// records hold (counted in the wire's bytes), and a name that either list of the owning setup
// window already shows, compared without regard to case (message 313).
//
// Threading: user-interface thread.
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/ui/dlg/Dialog.h"
#include "res/ResourceIds.h"

class CAlertSetupView;

class CAlertNameDlg : public pf::Dialog {
public:
    enum { IDD = IDD_ALERT_NAME };
    // The bytes both alert records keep of a name, in the wire's code page.
    static constexpr size_t kMaxNameBytes = 50;

    explicit CAlertNameDlg(pf::Wnd* parent = nullptr);

    std::string m_strCaption = "Alert Name";
    std::string m_strPrompt = "Enter the new alerts list name :";
    std::string m_strName;
    // The window whose two lists hold the names in use; set before DoModal.
    CAlertSetupView* m_pOwner = nullptr;

    enum class NameCheck { Ok, Empty, BadCharacter, TooLong, Taken };
    // Why `name` may not become a new alert's name (Ok when it may).
    NameCheck CheckName(std::string_view name) const;

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void OnNameChange();

    PF_DECLARE_MESSAGE_MAP()
};
