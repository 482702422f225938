// The connection status window: the log as it was at opening, newest line first, long lines
// in pieces, at most one window.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/base/Profile.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/Resource.h"
#include "platform/ui/controls/ListCtrl.h"
#include "platform/ui/dlg/ModalHost.h"
#include "platform/ui/doc/DocTemplate.h"
#include "platform/ui/doc/MDI.h"
#include "res/ResourceIds.h"
#include "res/Resources.h"
#include "shell/ClientApp.h"
#include "shell/ConnectStatusView.h"
#include "shell/controls/WindowKinds.h"
#include "shell/controls/WindowRegistry.h"

namespace {

namespace fs = std::filesystem;
// Tests the connection log from file to screen: first the function that splits the file into rows,
// then the window that lists them. The window tests build a small application with a main frame,
// register just this one window kind and point g_WorkingDir at a temporary folder where the log is
// written. The view reads the log when it opens and not again, so a changed file shows only after
// the document is closed and reopened.
const char* const kKind = "\xE6\x8E\xA5\xE7\xB6\x9A";  // the kind's document name

// Replaces the log instead of appending, and binary mode keeps "\r\n" as written. The stream
// closes on return, so a reader sees the full text.
void WriteLog(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

TEST(ConnectionLogRows, NewestFirstWithLongLinesInPieces) {
    char tmpl[] = "/tmp/kv_connlog_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const fs::path dir = tmpl;
    const fs::path log = dir / "ConnectionStatus.txt";

    EXPECT_TRUE(ReadConnectionLogRows(log.string()).empty());   // no file

    WriteLog(log, "one\ntwo\r\nthree\n");
    // The carriage return of "two\r\n" is not part of the row.
    EXPECT_EQ(ReadConnectionLogRows(log.string()), (std::vector<std::string>{"three", "two", "one"}));

    // 1023 + 1023 + 2 = 2048 characters make three rows, as a row holds at most 1023. The order is
    // reversed row by row, so the tail "cc" comes before the pieces that precede it in the file.
    const std::string longLine = std::string(1023, 'a') + std::string(1023, 'b') + "cc";
    WriteLog(log, "first\n" + longLine + "\nlast");   // the last line has no line end
    const auto rows = ReadConnectionLogRows(log.string());
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0], "last");
    EXPECT_EQ(rows[1], "cc");
    EXPECT_EQ(rows[2], std::string(1023, 'b'));
    EXPECT_EQ(rows[3], std::string(1023, 'a'));
    EXPECT_EQ(rows[4], "first");

    // Exactly one row's worth makes one row, not an empty extra.
    WriteLog(log, std::string(1023, 'x') + "\n");
    EXPECT_EQ(ReadConnectionLogRows(log.string()).size(), 1u);
    fs::remove_all(dir);
}

// Builds the application, frame and window registry for each test and takes them down in
// dependency order. Open() is the way in: it opens the window by its kind and finds the view
// through the registry.
class ConnectStatusWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The resources come first because LoadFrame needs IDR_MAINFRAME from them.
        res::RegisterAll();
        char tmpl[] = "/tmp/kv_connwin_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        savedDir = g_WorkingDir;
        g_WorkingDir = dir.string();
        pf::SetScreenWorkArea(pf::RECT{0, 0, 1600, 1000});
        app = std::make_unique<pf::DocWinApp>("ConnTest");
        main = std::make_unique<pf::MDIFrameWnd>();
        ASSERT_TRUE(main->LoadFrame(IDR_MAINFRAME, pf::WS_OVERLAPPEDWINDOW | pf::WS_VISIBLE, nullptr, nullptr,
                                    pf::RECT{0, 0, 800, 600}));
        app->m_pMainWnd = main.get();
        // Answers any modal request with its default result, so no test waits for a user.
        responder = std::make_unique<pf::ScopedModalResponder>([](pf::ModalRequest& r) { return pf::ModalDefaultResult(r); });
        // Factories left by other tests would add templates. After clearing, this one kind is
        // registered, and so the call below must report exactly 1.
        ClearWindowKindFactories();
        ResetWindowRegistries((dir / "GeneralFile.ini").string());
        RegisterConnectStatusKind();
        ASSERT_EQ(RegisterWindowKindTemplates(false), 1);
    }
    void TearDown() override {
        // Documents close while their frame still exists. The application's pointer to the frame
        // is cleared before the frame is freed.
        if (pf::GetDocManager() != nullptr) pf::GetDocManager()->CloseAllDocuments(true);
        if (main && main->IsWindow()) main->DestroyWindow();
        app->m_pMainWnd = nullptr;
        main.reset();
        responder.reset();
        app.reset();
        ClearWindowKindFactories();
        g_WorkingDir = savedDir;
        fs::remove_all(dir);
    }
    // Gives null if the window did not open. Index 0 is enough because there is at most one, and
    // it is read under the registry's lock. The view pointer is good only until its document
    // closes.
    CConnectStatusView* Open() {
        if (OpenWindowOfKind(kKind) != 1) return nullptr;
        CWindowRegistry& reg = GetWindowRegistry(WindowKind::ConnectionStatus);
        pf::CsGuard g(reg.Lock());
        return dynamic_cast<CConnectStatusView*>(reg.WindowAtLocked(0));
    }

    // Declared first and so destroyed last, after the application and the frame.
    pf::MessageLoop loop;
    fs::path dir;
    std::string savedDir;
    std::unique_ptr<pf::DocWinApp> app;
    std::unique_ptr<pf::MDIFrameWnd> main;
    std::unique_ptr<pf::ScopedModalResponder> responder;
};

TEST_F(ConnectStatusWindowTest, ShowsTheLogAsItWasAtOpening) {
    WriteLog(dir / "ConnectionStatus.txt", "[09:00:00] a\n[09:00:01] b\n[09:00:02] c\n");
    pf::DocTemplate* t = FindWindowKindTemplate(kKind);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->GetResourceID(), IDR_CONNECTION_DOC);
    EXPECT_EQ(t->GetExtension(), ".con");

    CConnectStatusView* view = Open();
    ASSERT_NE(view, nullptr);
    pf::ListCtrl* list = view->List();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetItemCount(), 3);
    EXPECT_EQ(list->GetItemText(0, 1), "[09:00:02] c");
    EXPECT_EQ(list->GetItemText(2, 1), "[09:00:00] a");
    // The first column is empty and has no width; the text sits in column 1, which fills the
    // client area.
    EXPECT_EQ(list->GetItemText(0, 0), "");
    EXPECT_EQ(list->GetColumnWidth(0), 0);
    EXPECT_EQ(list->GetColumnWidth(1), view->GetClientRect().right);

    // Later lines wait for the next opening.
    WriteLog(dir / "ConnectionStatus.txt", "[09:00:00] a\n[09:00:01] b\n[09:00:02] c\n[09:00:03] d\n");
    EXPECT_EQ(list->GetItemCount(), 3);

    // One window at a time: the limit is 1.
    EXPECT_EQ(GetWindowRegistry(WindowKind::ConnectionStatus).OpenCount(), 1);
    // Ends the view, so view and list must not be used again until Open() returns a new one. The
    // count falling to 0 makes room for it.
    view->GetDocument()->OnCloseDocument();
    EXPECT_EQ(GetWindowRegistry(WindowKind::ConnectionStatus).OpenCount(), 0);
    view = Open();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->List()->GetItemCount(), 4);
    EXPECT_EQ(view->List()->GetItemText(0, 1), "[09:00:03] d");
}

TEST_F(ConnectStatusWindowTest, WithoutALogTheListIsEmpty) {
    // A missing log does not keep the window from opening.
    CConnectStatusView* view = Open();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->List()->GetItemCount(), 0);
}

}  // namespace
