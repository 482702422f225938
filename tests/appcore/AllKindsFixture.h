#pragma once
// Every window kind the program registers, with its real template, behind a headless main
// frame in a private working directory: the fixture of the checks that go over the whole class
// of windows (each kind left out of a table fails them).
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

namespace all_kinds {

namespace fs = std::filesystem;

class AllKindsTest : public ::testing::Test {
protected:
    void SetUp() override {
        res::RegisterAll();
        pf::BindModalUiThread();
        char tmpl[] = "/tmp/kv_kinds_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        oldDir_ = fs::current_path();
        fs::create_directories(dir_ / "data");
        fs::current_path(dir_);
        ReadStartSettings(dir_.string());
        g_UpdateCheckEnabled.store(0);
        subsystems_.Install();
        app_ = std::make_unique<pf::DocWinApp>("AllKinds");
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
                // A box's own loop handles what was posted meanwhile, as the real one does.
                if (pumpInBoxes_) loop_.PumpPending();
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
    bool pumpInBoxes_ = false;
};

}  // namespace all_kinds
