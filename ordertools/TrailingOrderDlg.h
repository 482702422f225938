#pragma once
// CTrailingOrderDlg: the trail amount and start price of a trailing futures stop. The futures
// windows set the trail amount text, run it and, after OK, read the trail amount text, the
// dollar flag, the start price kind and the custom start text; it sends nothing.
//
// Both texts go back to the caller as typed, so each must be a plain number: anything else
// (a separator of a frame among it) is refused where it is typed.
//
// Threading: user-interface thread, one modal run on the caller's stack.
#include <string>

#include "platform/ui/dlg/Dialog.h"
#include "res/ids/OrderDialogsA.h"

class CTrailingOrderDlg : public pf::Dialog {
public:
    enum { IDD = IDD_TRAILING_ORDER };
    static constexpr size_t kTextChars = 31;   // the texts' width less the terminator

    explicit CTrailingOrderDlg(pf::Wnd* parent = nullptr);

    int m_reserved = 0;
    int m_dollarFlag = 0;        // 1 when "$" is checked on OK
    int m_startPriceKind = 0;    // 1 last price, 2 custom
    std::string m_trailText;
    std::string m_customStartText;

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    void Refuse(pf::UINT stringId, pf::UINT focusId);
};
