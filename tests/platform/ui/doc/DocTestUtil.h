#pragma once
// Shared pieces of the document tests: test resources, a document with two fields, a view,
// the application and its MDI main frame.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/Profile.h"
#include "platform/ui/Input.h"
#include "platform/ui/Keys.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/Resource.h"
#include "platform/ui/dlg/ModalHost.h"
#include "platform/ui/doc/DocTemplate.h"
#include "platform/ui/doc/Document.h"
#include "platform/ui/doc/MDI.h"
#include "platform/ui/doc/View.h"

namespace doctest {

inline constexpr pf::UINT IDR_MAIN = 31000;     // main frame: menu, accelerators, title
inline constexpr pf::UINT IDR_TEST = 31001;     // the test kind: doc string, child menu
inline constexpr pf::UINT IDR_OTHER = 31002;    // a second kind (".oth")
inline constexpr pf::UINT IDR_CTX = 31003;      // a context menu
inline constexpr pf::UINT IDD_FORM = 31004;     // a form
inline constexpr pf::UINT IDB_STRIP = 31005;    // a tool-bar strip
inline constexpr pf::UINT ID_SHARED = 32001;    // handled (pass-through) by every target
inline constexpr pf::UINT ID_VIEW_ONLY = 32002;
inline constexpr pf::UINT ID_DOC_CHECK = 32003; // update handler in the document
inline constexpr pf::UINT ID_NOBODY = 32004;    // no handler anywhere
inline constexpr pf::UINT ID_MAIN_ONLY = 32005;
inline constexpr pf::UINT ID_APP_ONLY = 32006;
inline constexpr pf::UINT IDC_NAME = 1001;
inline constexpr pf::UINT IDC_QTY = 1002;
inline constexpr pf::UINT IDC_KIND = 1003;

void RegisterTestResources();

// Every target's name as it saw ID_SHARED, in order.
std::vector<std::string>& RouteLog();

class TestDoc : public pf::Document {
public:
    int32_t value = 7;
    std::string name = "default";
    bool checkState = true;
    void Serialize(pf::Archive& ar) override;
    void DeleteContents() override {
        value = 7;
        name = "default";
    }

protected:
    bool OnShared(pf::UINT) {
        RouteLog().push_back("doc");
        return false;
    }
    void OnUpdateCheck(pf::CmdUI* ui) { ui->SetCheck(checkState ? 1 : 0); }
    PF_DECLARE_MESSAGE_MAP()
};

class TestView : public pf::View {
public:
    int updates = 0;
    int viewOnly = 0;
    void OnUpdate(pf::View* sender, pf::LPARAM hint, pf::Object* obj) override {
        ++updates;
        pf::View::OnUpdate(sender, hint, obj);
    }

protected:
    bool OnShared(pf::UINT) {
        RouteLog().push_back("view");
        return false;
    }
    void OnViewOnly() { ++viewOnly; }
    PF_DECLARE_MESSAGE_MAP()
};

class TestChild : public pf::MDIChildWnd {
protected:
    bool OnShared(pf::UINT) {
        RouteLog().push_back("child");
        return false;
    }
    PF_DECLARE_MESSAGE_MAP()
};

class TestMain : public pf::MDIFrameWnd {
public:
    int mainOnly = 0;

protected:
    bool OnShared(pf::UINT) {
        RouteLog().push_back("main");
        return false;
    }
    void OnMainOnly() { ++mainOnly; }
    PF_DECLARE_MESSAGE_MAP()
};

class TestApp : public pf::DocWinApp {
public:
    TestApp() : pf::DocWinApp("DocTest") {}
    int appOnly = 0;

protected:
    bool OnShared(pf::UINT) {
        RouteLog().push_back("app");
        return false;
    }
    void OnAppOnly() { ++appOnly; }
    PF_DECLARE_MESSAGE_MAP()
};

// A loop, the application, the profile in a temporary folder, the main frame and the test
// kind registered with MDI children (or floating frames).
class DocFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    pf::DocTemplate* AddTemplate(pf::UINT id, pf::FrameFactory frame = {}, pf::ViewFactory view = {});
    std::string TempPath(const std::string& name) const { return (dir_ / name).string(); }
    // Answers every modal call with `fn` (message boxes, file dialogs, menus); records them.
    void Respond(std::function<pf::INT_PTR(pf::ModalRequest&)> fn);
    static TestView* ViewOf(pf::Document* doc) {
        return doc != nullptr ? dynamic_cast<TestView*>(doc->GetFirstView()) : nullptr;
    }

    pf::MessageLoop loop_;
    std::unique_ptr<TestApp> app_;
    std::unique_ptr<TestMain> main_;
    std::filesystem::path dir_;
    std::vector<pf::ModalRequest> requests_;
    std::unique_ptr<pf::ScopedModalResponder> responder_;
};

}  // namespace doctest
