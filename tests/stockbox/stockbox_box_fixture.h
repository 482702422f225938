#pragma once
// Opens real stock boxes headless: the "Stocks" kind registered with its document, frames and
// box, a main frame, the resources, a data folder of its own as the working directory, and the
// main server's send queue read back as frames.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "net/FieldHelpers.h"
#include "net/SendQueue.h"
#include "net/Subscriptions.h"
#include "platform/base/Profile.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/dlg/ModalHost.h"
#include "platform/ui/doc/DocTemplate.h"
#include "platform/ui/doc/MDI.h"
#include "res/Resources.h"
#include "shell/ClientApp.h"
#include "shell/controls/SessionState.h"
#include "shell/controls/WindowKinds.h"
#include "shell/controls/WindowRegistry.h"
#include "stockbox/StockBox.h"
#include "stockbox/StockBoxDoc.h"
#include "stockbox/StockBoxKind.h"
#include "trading/TradeEngine.h"

namespace boxtest {

namespace fs = std::filesystem;

// The fields of a frame between its first and last byte, split at commas.
inline std::vector<std::string> FrameFields(const std::string& frame) {
    std::vector<std::string> out;
    std::stringstream ss(frame.substr(1, frame.size() >= 2 ? frame.size() - 2 : 0));
    std::string f;
    while (std::getline(ss, f, ',')) out.push_back(f);
    return out;
}

// The fields of an order frame a test looks at: kind, symbol, price, quantity, side, TIF, trade
// type, MMID, condition, route.
inline std::string OrderSummary(const std::string& frame) {
    const auto f = FrameFields(frame);
    if (f.size() < 13) return "<not an order: " + frame + ">";
    return f[0] + " " + f[1] + " " + f[4] + " " + f[5] + " " + f[6] + " " + f[7] + " " + f[9] + " " + f[10] + " " +
           f[11] + " " + f[12];
}

inline std::vector<std::string> OrderSummaries(const std::vector<std::string>& frames) {
    std::vector<std::string> out;
    for (const auto& f : frames) out.push_back(OrderSummary(f));
    return out;
}

// A session that may trade: connected, logged in as trader1 on account ACC1, no server lock,
// no confirmation box, hotkeys on, and a fresh trade engine as g_TradeEngine.
inline std::unique_ptr<CTradeEngine> StartTradingSession() {
    ResetSessionState();
    g_MainConnected.store(1);
    g_LoginDataDone.store(1);
    g_ServerLock.store(0);
    g_ConfirmOrders.store(0);
    g_HotkeysEnabled.store(1);
    g_SelectedAccount.Set("ACC1");
    g_UserName.Set("trader1");
    auto engine = std::make_unique<CTradeEngine>();
    g_TradeEngine = engine.get();
    return engine;
}

// Every frame waiting in the main server's queue, oldest first; the queue is left empty.
inline std::vector<std::string> DrainMain() {
    std::vector<std::string> out;
    pf::CsGuard g(g_MainSendQueue.Lock());
    CSendSlot slot;
    while (g_MainSendQueue.Peek(slot) == 1) {
        out.emplace_back(slot.text, static_cast<size_t>(slot.length));
        g_MainSendQueue.Pop();
    }
    return out;
}

inline std::string Frame(const std::string& body) { return "\x01" + body + "\x03"; }

class BoxTest : public ::testing::Test {
protected:
    static constexpr pf::UINT kMainId = 31700;

    void SetUp() override {
        static int counter = 0;
        res::RegisterAll();
        oldDir_ = fs::current_path();
        dir_ = fs::temp_directory_path() / ("kv_box_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
        fs::create_directories(dir_ / "data");
        fs::current_path(dir_);
        pf::SetRegistryKey("BoxTest", dir_.string());
        static const pf::StringEntry title[] = {{kMainId, "Box"}};
        static bool once = false;
        if (!once) {
            once = true;
            pf::RegisterStrings(title);
        }
        app_ = std::make_unique<pf::DocWinApp>("BoxTest");
        main_ = std::make_unique<pf::MDIFrameWnd>();
        ASSERT_TRUE(main_->LoadFrame(kMainId, pf::WS_OVERLAPPEDWINDOW | pf::WS_VISIBLE, nullptr, nullptr,
                                     pf::RECT{0, 0, 1000, 800}));
        app_->m_pMainWnd = main_.get();
        responder_ = std::make_unique<pf::ScopedModalResponder>(
            [](pf::ModalRequest& r) { return pf::ModalDefaultResult(r); });
        ClearWindowKindFactories();
        ResetWindowRegistries((dir_ / "GeneralFile.ini").string());
        RegisterStockBoxKind();
        RegisterWindowKindTemplates(false);
        g_MainSubscriptions.Clear();
        SetAvailableRoutes({});
        DrainMain();
    }

    void TearDown() override {
        if (pf::GetDocManager() != nullptr) pf::GetDocManager()->CloseAllDocuments(true);
        loop_.PumpPending();
        if (main_ && main_->IsWindow()) main_->DestroyWindow();
        app_->m_pMainWnd = nullptr;
        main_.reset();
        responder_.reset();
        app_.reset();
        ClearWindowKindFactories();
        g_MainSubscriptions.Clear();
        SetAvailableRoutes({});
        DrainMain();
        pf::SetRegistryKey({});
        fs::current_path(oldDir_);
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    static CStockBox* BoxInSlot(int slot) {
        CWindowRegistry& reg = GetWindowRegistry(WindowKind::Stocks);
        pf::CsGuard g(reg.Lock());
        return dynamic_cast<CStockBox*>(reg.WindowAtLocked(slot));
    }
    // A new box; null when none opened.
    CStockBox* OpenBox() {
        CWindowRegistry& reg = GetWindowRegistry(WindowKind::Stocks);
        std::vector<CStockBox*> before;
        for (int i = 0; i < 10; ++i) before.push_back(BoxInSlot(i));
        if (OpenNewWindow("Stocks") != 1) return nullptr;
        for (int i = 0; i < 10; ++i)
            if (BoxInSlot(i) != nullptr && BoxInSlot(i) != before[static_cast<size_t>(i)]) return BoxInSlot(i);
        (void)reg;
        return nullptr;
    }
    CStockBox* OpenFile(const std::string& path) {
        if (OpenWindowFile("Stocks", path) != 1) return nullptr;
        for (int i = 0; i < 10; ++i)
            if (CStockBox* b = BoxInSlot(i))
                if (b->GetStockDoc() != nullptr && b->GetStockDoc()->GetFilePath() == path) return b;
        return nullptr;
    }
    static void Close(CStockBox* box) { box->GetDocument()->OnCloseDocument(); }

    // Writes a document file with `edit` applied to the defaults.
    std::string WriteDoc(const std::string& name, const std::function<void(CStockBoxDoc&)>& edit) {
        CStockBoxDoc doc;
        edit(doc);
        const std::string path = (dir_ / "data" / name).string();
        EXPECT_TRUE(WriteStockBoxDocument(doc, path));
        return path;
    }

    pf::MessageLoop loop_;
    fs::path oldDir_;
    fs::path dir_;
    std::unique_ptr<pf::DocWinApp> app_;
    std::unique_ptr<pf::MDIFrameWnd> main_;
    std::unique_ptr<pf::ScopedModalResponder> responder_;
};

}  // namespace boxtest
