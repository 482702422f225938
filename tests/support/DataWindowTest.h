#pragma once
// A headless application for tests that open data windows: the resources, a main frame, a
// data folder of the test's own as the working directory (the profile there too), fresh window
// registries, the main subscriptions and send queue emptied, and every modal call answered as
// by default with the message boxes recorded. A suite registers its window kinds (and resets
// whatever else its windows use) in RegisterKinds().
//
// Each suite names its main frame's title string with an id of its own: the suites of one
// test program run in one process, and the first registration of a string id is the one kept.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "net/Subscriptions.h"
#include "platform/base/Profile.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/dlg/ModalHost.h"
#include "platform/ui/doc/DocTemplate.h"
#include "platform/ui/doc/MDI.h"
#include "res/Resources.h"
#include "shell/controls/FractionPrice.h"
#include "shell/controls/SessionState.h"
#include "shell/controls/WindowKinds.h"
#include "shell/controls/WindowRegistry.h"
#include "tests/support/Pump.h"
#include "tests/support/SendQueueDrain.h"

namespace test_support {

struct RecordedBox {
    std::string text;
    unsigned flags;
};

class DataWindowTest : public ::testing::Test {
protected:
    // `mainId`: the main frame's title string, an id no other suite of the program uses;
    // `name`: the profile key, the application's name and the data folder's prefix.
    DataWindowTest(pf::UINT mainId, std::string name) : mainId_(mainId), name_(std::move(name)) {}

    // After the registries are reset, before the kinds' templates are made.
    virtual void RegisterKinds() = 0;

    void SetUp() override {
        static int counter = 0;
        res::RegisterAll();
        RegisterTitleOnce(mainId_, name_);
        oldDir_ = std::filesystem::current_path();
        dir_ = std::filesystem::temp_directory_path() /
               ("kv_" + name_ + "_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
        std::filesystem::create_directories(dir_ / "data");
        std::filesystem::current_path(dir_);
        pf::SetRegistryKey(name_, dir_.string());
        app_ = std::make_unique<pf::DocWinApp>(name_);
        main_ = std::make_unique<pf::MDIFrameWnd>();
        ASSERT_TRUE(main_->LoadFrame(mainId_, pf::WS_OVERLAPPEDWINDOW | pf::WS_VISIBLE, nullptr, nullptr,
                                     pf::RECT{0, 0, 1000, 800}));
        app_->m_pMainWnd = main_.get();
        responder_ = std::make_unique<pf::ScopedModalResponder>([this](pf::ModalRequest& r) -> pf::INT_PTR {
            if (r.kind == pf::ModalKind::MessageBox) {
                std::lock_guard<std::mutex> g(boxLock_);
                boxes_.push_back({r.text, r.flags});
            }
            return pf::ModalDefaultResult(r);
        });
        ClearWindowKindFactories();
        ResetWindowRegistries((dir_ / "GeneralFile.ini").string());
        RegisterKinds();
        RegisterWindowKindTemplates(false);
        g_MainSubscriptions.Clear();
        g_StopEvent.Reset();
        DrainMainQueue();
        // What one test's quotes taught about a contract's notation is not the next test's.
        ForgetFuturesNotations();
    }

    void TearDown() override {
        if (pf::GetDocManager() != nullptr) pf::GetDocManager()->CloseAllDocuments(true);
        loop_.PumpPending();
        if (main_ && main_->IsWindow()) main_->DestroyWindow();
        if (app_) app_->m_pMainWnd = nullptr;
        main_.reset();
        responder_.reset();
        app_.reset();
        ClearWindowKindFactories();
        g_MainSubscriptions.Clear();
        DrainMainQueue();
        pf::SetRegistryKey({});
        std::error_code ec;
        if (!oldDir_.empty()) std::filesystem::current_path(oldDir_, ec);
        std::filesystem::remove_all(dir_, ec);
    }

    std::vector<RecordedBox> Boxes() {
        std::lock_guard<std::mutex> g(boxLock_);
        return boxes_;
    }
    void ClearBoxes() {
        std::lock_guard<std::mutex> g(boxLock_);
        boxes_.clear();
    }
    // Generous: the bound only matters when the awaited event never comes.
    bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 20000) {
        return test_support::PumpUntil(loop_, done, timeoutMs);
    }

    pf::MessageLoop loop_;
    std::filesystem::path oldDir_;
    std::filesystem::path dir_;
    std::unique_ptr<pf::DocWinApp> app_;
    std::unique_ptr<pf::MDIFrameWnd> main_;
    // Replaced by a test that answers the modal calls itself.
    std::unique_ptr<pf::ScopedModalResponder> responder_;

private:
    static void RegisterTitleOnce(pf::UINT id, const std::string& text) {
        static std::set<pf::UINT> registered;
        if (!registered.insert(id).second) return;
        const pf::StringEntry title[] = {{id, text}};
        pf::RegisterStrings(title);
    }

    const pf::UINT mainId_;
    const std::string name_;
    std::mutex boxLock_;
    std::vector<RecordedBox> boxes_;
};

// The first open window of `kind` that is a W, or null.
template <class W>
W* FirstWindowOf(WindowKind kind) {
    CWindowRegistry& reg = GetWindowRegistry(kind);
    pf::CsGuard g(reg.Lock());
    for (int i = 0; i < reg.Limit(); ++i)
        if (auto* w = dynamic_cast<W*>(reg.WindowAtLocked(i))) return w;
    return nullptr;
}

}  // namespace test_support
