#pragma once
// The whole client against the simulated servers, for end-to-end tests: a private working
// directory, the application's subsystems and document templates, the simulator, and the real
// main frame logging in with the dialogs answered. The test thread is the user-interface thread.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "net/LocalLinkServer.h"
#include "appcore/Subsystems.h"
#include "net/ConnectionRegistry.h"
#include "net/DispatchGateway.h"
#include "net/InboundRing.h"
#include "net/SendQueue.h"
#include "net/ServiceHooks.h"
#include "net/Subscriptions.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/Resource.h"
#include "platform/ui/dlg/Dialog.h"
#include "platform/ui/dlg/MessageBox.h"
#include "platform/ui/dlg/ModalHost.h"
#include "platform/ui/doc/DocTemplate.h"
#include "res/ResourceIds.h"
#include "res/Resources.h"
#include "shell/AccountSelectDlg.h"
#include "shell/ClientApp.h"
#include "shell/LoginDlg.h"
#include "shell/MainFrame.h"
#include "shell/Session.h"
#include "shell/controls/SessionState.h"
#include "shell/controls/WindowKinds.h"
#include "shell/controls/WindowRegistry.h"
#include "sim/SimServer.h"
#include "tests/support/Pump.h"

namespace e2e {

inline constexpr int kWaitMs = 20000;   // bounded; generous for a loaded machine

inline void DrainQueues() {
    for (CSendQueue* q : {&g_MainSendQueue, &g_OptionSendQueue, &g_ChartSendQueue}) {
        pf::CsGuard g(q->Lock());
        while (q->Pop()) {
        }
    }
    CInboundMessage m;
    while (TakeInboundFrame(m)) {
    }
}

// What a session leaves in the wire's globals, undone; the test thread's queues drained.
inline void ResetWire() {
    g_MainSubscriptions.Clear();
    ResetServiceHooks();
    ConnectionHooks() = CConnectionHooks{};
    ClearServerAddresses();
    DrainQueues();
    ResetSessionState();
    ResetSessionReplies();
    g_WireSettings = CWireSettings{};
}

// Fills in and confirms the log-in dialog, and takes the account the selection offers; false
// for any other dialog.
inline bool AnswerLogIn(pf::ModalRequest& r, const std::string& user, const std::string& password) {
    if (r.templateId == IDD_LOGIN) {
        r.dialog->SetDlgItemText(IDC_LOGIN_USER, user);
        r.dialog->SetDlgItemText(IDC_LOGIN_PASSWORD, password);
        r.dialog->ClickDlgButton(IDC_LOGIN_OK);
        return true;
    }
    if (r.templateId == CAccountSelectDlg::IDD) {
        r.dialog->ClickDlgButton(pf::IDOK);
        return true;
    }
    return false;
}

class ClientFixture : public ::testing::Test {
protected:
    // Called in SetUp after the subsystems are installed: register the window kinds the test
    // opens (their templates are added right after).
    virtual void RegisterKinds() {}
    // Called before the simulator starts: adjust its configuration.
    virtual void Configure(SimConfig&) {}
    // Called in TearDown once the main frame is closed, before the subsystems go.
    virtual void AfterFrameClosed() {}

    void SetUp() override {
        res::RegisterAll();
        pf::BindModalUiThread();
        char tmpl[] = "/tmp/kv_e2e_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        oldDir_ = std::filesystem::current_path();
        std::filesystem::create_directories(dir + "/data");
        std::filesystem::current_path(dir);
        ResetSessionState();
        ResetSessionReplies();
        ResetServiceHooks();
        ConnectionHooks() = CConnectionHooks{};
        ClearServerAddresses();
        DrainQueues();
        g_MainSubscriptions.Clear();
        g_AccountList.Clear();
        for (CSessionText* t : {&g_UserName, &g_Password, &g_RequestedAccount, &g_SelectedAccount}) t->Clear();
        ReadStartSettings(dir);
        // Any free link port: e2e programs run side by side.
        SetLocalLinkPort(0);
        TakeStartupNotes();
        g_UpdateCheckEnabled.store(0);
        subsystems.Install();
        app_ = std::make_unique<pf::DocWinApp>("E2e");
        ClearWindowKindFactories();
        ResetWindowRegistries(dir + "/GeneralFile.ini");
        RegisterKinds();
        RegisterWindowKindTemplates(false);

        responder_ = std::make_unique<pf::ScopedModalResponder>([this](pf::ModalRequest& r) -> pf::INT_PTR {
            if (r.kind == pf::ModalKind::MessageBox) {
                messages.push_back(r.templateId != 0 ? pf::LoadString(r.templateId) : r.text);
                if ((r.flags & pf::MB_TYPEMASK) == pf::MB_YESNO) return pf::IDYES;   // confirmations
                auto it = answers.find(r.templateId);
                return it != answers.end() ? it->second : pf::IDOK;
            }
            if (r.kind != pf::ModalKind::Dialog) return pf::IDCANCEL;
            return AnswerLogIn(r, user, password) ? pf::kModalRunLoop : pf::IDCANCEL;
        });
    }

    void TearDown() override {
        if (pf::GetDocManager() != nullptr) pf::GetDocManager()->CloseAllDocuments(true);
        loop.PumpPending();
        CloseFrame();
        AfterFrameClosed();
        if (app_) app_->m_pMainWnd = nullptr;
        ClearWindowKindFactories();
        responder_.reset();
        subsystems.Uninstall();
        app_.reset();
        if (sim) sim->Stop();
        ResetWire();
        SetLocalLinkPort(CLocalLinkServer::kDefaultPort);
        std::filesystem::current_path(oldDir_);
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    void StartSim() {
        SimConfig config;
        config.ratePerSecond = 20;
        StartSim(std::move(config));
    }
    void StartSim(SimConfig config) {
        config.gatewayPort = 0;
        Configure(config);
        sim = std::make_unique<CSimServer>(std::move(config));
        std::string error;
        ASSERT_TRUE(sim->Start(&error)) << error;
        g_WireSettings.gateways = {{"127.0.0.1", sim->Port(ServerConnection::Gateway)}};
    }

    // The main frame as the program makes it; true once logged in with the log-in data done.
    bool LogIn() {
        auto* frame = new CMainFrame;
        frame->m_bAutoDelete = true;
        if (!frame->LoadFrame(IDR_MAINFRAME, pf::WS_OVERLAPPEDWINDOW | pf::WS_VISIBLE, nullptr, nullptr,
                              pf::RECT{0, 0, 1200, 900}))
            return false;
        frame_ = frame->GetSafeHwnd();
        app_->m_pMainWnd = frame;
        main_ = frame;
        return PumpUntil([] { return g_LoggedIn.load() != 0 && g_LoginDataDone.load() != 0; });
    }

    // Closes the main frame as the user does, answering its questions.
    void CloseFrame() {
        if (frame_ && pf::IsWindow(frame_)) {
            answers[IDS_CONFIRM_EXIT] = pf::IDYES;
            answers[IDS_SAVE_LAYOUT] = pf::IDNO;
            pf::PostMessage(frame_, pf::WM_CLOSE, 0, 0);
            PumpUntil([this] { return !pf::IsWindow(frame_); });
        }
    }

    bool PumpUntil(const std::function<bool()>& done, int timeoutMs = kWaitMs) {
        return test_support::PumpUntil(loop, done, timeoutMs);
    }

    // A window of `kind` opened as the menu command opens it (an empty path) or as "ファイル >
    // 開く" opens a file, once it is ready (its IsReady()); null when none came.
    template <class W>
    W* OpenWindowOf(WindowKind kind, const std::string& path = "") {
        if (path.empty() ? OpenNewWindow(GetWindowKindInfo(kind).kindName) != 1
                         : pf::GetDocManager()->OpenDocumentFile(path) == nullptr)
            return nullptr;
        W* found = nullptr;
        PumpUntil([&] {
            CWindowRegistry& reg = GetWindowRegistry(kind);
            pf::CsGuard g(reg.Lock());
            for (int i = 0; i < reg.Limit() && found == nullptr; ++i) {
                auto* w = dynamic_cast<W*>(reg.WindowAtLocked(i));
                if (w != nullptr && w->IsReady()) found = w;
            }
            return found != nullptr;
        });
        loop.PumpPending();
        return found;
    }

    CAppSubsystems subsystems;
    pf::MessageLoop loop;
    std::string dir;
    std::string user = "alice";
    std::string password = "s3cret";
    std::unique_ptr<CSimServer> sim;
    std::map<uint32_t, pf::INT_PTR> answers;
    std::vector<std::string> messages;
    pf::HWND frame_ = nullptr;
    CMainFrame* main_ = nullptr;

private:
    std::filesystem::path oldDir_;
    std::unique_ptr<pf::DocWinApp> app_;
    std::unique_ptr<pf::ScopedModalResponder> responder_;
};

}  // namespace e2e
