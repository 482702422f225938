// The About box reached through the application's command shows the title, version and build.
#include <gtest/gtest.h>

#include "AccountDlgTestUtil.h"
#include "res/ResourceIds.h"
#include "shell/AboutDlg.h"
#include "shell/ClientApp.h"

namespace {

// Opens the About box through the application's own command and copies its texts out while the
// dialog is up, because the checks run after it has closed.
class AboutTest : public accttest::AccountDlgTest {};

TEST_F(AboutTest, CommandOpensTheBoxWithTitleVersionAndBuild) {
    // The version line begins with this global title, so it is set before the dialog opens.
    g_AppTitle = "Kestrelvane PRO";
    std::string version, build;
    drive_ = [&](pf::Dialog& d) -> pf::INT_PTR {
        EXPECT_EQ(d.GetTemplateId(), IDD_ABOUTBOX);
        version = d.GetDlgItemText(IDC_ABOUT_VERSION);
        build = d.GetDlgItemText(IDC_ABOUT_BUILD);
        d.ClickDlgButton(pf::IDOK);
        return pf::kModalRunLoop;
    };
    CClientApp app;
    EXPECT_TRUE(app.OnCmdMsg(ID_MF_ABOUT, 0, nullptr, nullptr));
    EXPECT_EQ(dialogsShown_, 1);
    EXPECT_EQ(version, "Kestrelvane PRO Version V3.06");
    EXPECT_EQ(build, "Build No. 040213");
}

}  // namespace
