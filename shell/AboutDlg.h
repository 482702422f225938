#pragma once
// The About box: the program's title, version and build.
#include "platform/ui/dlg/Dialog.h"

inline constexpr const char* kVersionText = "V3.06";
inline constexpr const char* kBuildText = "040213";

class CAboutDlg : public pf::Dialog {
public:
    explicit CAboutDlg(pf::Wnd* parent = nullptr);

protected:
    bool OnInitDialog() override;
};
