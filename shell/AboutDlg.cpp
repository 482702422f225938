/*
 * Fills the About box: the base class sets the dialog up first, then the version and build lines
 * are formatted in turn into one reused buffer.
 */
#include "shell/AboutDlg.h"

#include <cstdio>

#include "res/ResourceIds.h"
#include "shell/ClientApp.h"

CAboutDlg::CAboutDlg(pf::Wnd* parent) : pf::Dialog(IDD_ABOUTBOX, parent) {}

bool CAboutDlg::OnInitDialog() {
    pf::Dialog::OnInitDialog();
    char line[160];
    std::snprintf(line, sizeof line, "%s Version %s", g_AppTitle.c_str(), kVersionText);
    SetDlgItemText(IDC_ABOUT_VERSION, line);
    std::snprintf(line, sizeof line, "Build No. %s", kBuildText);
    SetDlgItemText(IDC_ABOUT_BUILD, line);
    return true;
}
