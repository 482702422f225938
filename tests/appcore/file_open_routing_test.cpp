// "ファイル > 開く" and the recent-files list with every window kind's file: each file opens the
// window of the kind that wrote it, also where two kinds share an extension.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "appcore/Subsystems.h"
#include "platform/archive/Archive.h"
#include "platform/base/File.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/Messages.h"
#include "platform/ui/dlg/ModalHost.h"
#include "platform/ui/doc/DocIds.h"
#include "platform/ui/doc/DocTemplate.h"
#include "platform/ui/doc/Document.h"
#include "platform/ui/doc/MDI.h"
#include "res/ResourceIds.h"
#include "res/Resources.h"
#include "shell/ClientApp.h"
#include "shell/controls/WindowKinds.h"
#include "shell/controls/WindowRegistry.h"

namespace {

namespace fs = std::filesystem;

class FileOpenRoutingTest : public ::testing::Test {
protected:
    void SetUp() override {
        res::RegisterAll();
        pf::BindModalUiThread();
        char tmpl[] = "/tmp/kv_open_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        oldDir_ = fs::current_path();
        fs::create_directories(dir_ / "data");
        fs::current_path(dir_);
        ReadStartSettings(dir_.string());
        g_UpdateCheckEnabled.store(0);
        subsystems_.Install();
        app_ = std::make_unique<pf::DocWinApp>("OpenRouting");
        ResetWindowRegistries((dir_ / "GeneralFile.ini").string());
        RegisterWindowKindTemplates(false);
        pf::GetDocManager()->LoadStdProfileSettings(4);
        main_ = std::make_unique<pf::MDIFrameWnd>();
        ASSERT_TRUE(main_->LoadFrame(IDR_MAINFRAME, pf::WS_OVERLAPPEDWINDOW | pf::WS_VISIBLE, nullptr, nullptr,
                                     pf::RECT{0, 0, 1200, 900}));
        app_->m_pMainWnd = main_.get();
        responder_ = std::make_unique<pf::ScopedModalResponder>([this](pf::ModalRequest& r) -> pf::INT_PTR {
            if (r.kind == pf::ModalKind::FileOpen) {
                filter_ = r.file->filter;
                r.file->fileName = chosen_;
                r.file->paths = {chosen_};
                return pf::IDOK;
            }
            if (r.kind == pf::ModalKind::MessageBox) {
                messages_.push_back(r.templateId != 0 ? pf::LoadString(r.templateId) : r.text);
                return pf::IDOK;
            }
            return pf::IDCANCEL;
        });
    }
    void TearDown() override {
        CloseAll();
        if (main_ && main_->IsWindow()) main_->DestroyWindow();
        if (app_) app_->m_pMainWnd = nullptr;
        main_.reset();
        responder_.reset();
        ClearWindowKindFactories();
        subsystems_.Uninstall();
        app_.reset();
        fs::current_path(oldDir_);
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    void CloseAll() {
        if (pf::GetDocManager() != nullptr) pf::GetDocManager()->CloseAllDocuments(true);
        loop_.PumpPending();
    }

    // The kind names of the templates holding an open document.
    static std::vector<std::string> OpenKinds() {
        std::vector<std::string> kinds;
        for (const auto& t : pf::GetDocManager()->GetTemplates())
            for (size_t i = 0; i < t->GetDocuments().size(); ++i) kinds.push_back(t->GetKindName());
        return kinds;
    }

    // A new document of the template, stored as its window stores it.
    static std::vector<uint8_t> FreshFile(pf::DocTemplate& t) {
        pf::Document* doc = t.CreateNewDocument();
        pf::Archive ar = pf::Archive::ForStoring();
        doc->Serialize(ar);
        t.RemoveDocument(doc);
        return ar.Bytes();
    }

    CAppSubsystems subsystems_;
    pf::MessageLoop loop_;
    fs::path dir_, oldDir_;
    std::unique_ptr<pf::DocWinApp> app_;
    std::unique_ptr<pf::MDIFrameWnd> main_;
    std::unique_ptr<pf::ScopedModalResponder> responder_;
    std::string chosen_;
    std::string filter_;   // what the last open dialog offered
    std::vector<std::string> messages_;
};

TEST_F(FileOpenRoutingTest, EveryKindsFileOpensItsOwnWindowFromTheOpenDialogAndTheRecentList) {
    struct Row {
        std::string kind;
        std::string path;
    };
    std::vector<Row> rows;
    for (const auto& t : pf::GetDocManager()->GetTemplates()) {
        const std::string ext = t->GetExtension();
        if (ext.empty()) continue;
        const std::string kind = t->GetKindName();
        const fs::path path = dir_ / "data" / (kind + "7" + ext);
        ASSERT_TRUE(pf::WriteFileAtomic(path.string(), FreshFile(*t))) << kind;
        rows.push_back({kind, path.string()});
        // The first tick charts were saved under another extension.
        if (ext == ".cht") {
            const fs::path old = dir_ / "data" / (kind + "8.chv");
            ASSERT_TRUE(pf::WriteFileAtomic(old.string(), FreshFile(*t)));
            rows.push_back({kind, old.string()});
        }
    }
    // Both kinds of each shared extension are in the table.
    for (const char* kind : {"TradeManager", "TradeIdeasAlerts", "ExchangeRateTable", "ExchangeRateConverter"}) {
        EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [&](const Row& r) { return r.kind == kind; })) << kind;
    }
    ASSERT_GE(rows.size(), 20u);

    for (const Row& row : rows) {
        SCOPED_TRACE(row.path);
        chosen_ = row.path;
        main_->SendMessage(pf::WM_COMMAND, pf::ID_FILE_OPEN, 0);
        loop_.PumpPending();
        EXPECT_EQ(OpenKinds(), std::vector<std::string>{row.kind}) << "open dialog";
        CloseAll();

        pf::GetDocManager()->AddToRecentFileList(row.path);
        main_->SendMessage(pf::WM_COMMAND, pf::ID_FILE_MRU_FILE1, 0);
        loop_.PumpPending();
        EXPECT_EQ(OpenKinds(), std::vector<std::string>{row.kind}) << "recent files";
        CloseAll();
    }
    EXPECT_TRUE(messages_.empty()) << messages_.front();
}

// The dialog's file-type list names every kind whole and offers each extension once; kinds that
// share an extension share its entry.
TEST_F(FileOpenRoutingTest, TheOpenDialogsTypeListNamesEveryKindWholeAndEachExtensionOnce) {
    chosen_.clear();
    main_->SendMessage(pf::WM_COMMAND, pf::ID_FILE_OPEN, 0);
    loop_.PumpPending();
    const auto entries = pf::ParseFileFilter(filter_);
    ASSERT_FALSE(entries.empty()) << filter_;
    std::vector<std::string> patterns;
    for (const auto& [name, pattern] : entries) {
        EXPECT_TRUE(std::find(patterns.begin(), patterns.end(), pattern) == patterns.end()) << pattern << " twice";
        patterns.push_back(pattern);
        EXPECT_NE(name.find("(" + pattern + ")"), std::string::npos) << name;
    }
    for (const auto& t : pf::GetDocManager()->GetTemplates()) {
        const std::string ext = t->GetExtension();
        if (ext.empty()) continue;
        const std::string kind = t->GetKindName();
        const auto entry = std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return e.second == "*" + ext; });
        ASSERT_NE(entry, entries.end()) << kind;
        EXPECT_NE((" " + entry->first + " ").find(" " + kind + " "), std::string::npos) << kind << ": " << entry->first;
    }
}

}  // namespace
