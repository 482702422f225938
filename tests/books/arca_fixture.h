#pragma once
// Opens ARCA and INET book windows headless: their kinds registered, a main frame, the
// resources, a data folder of its own as the working directory, a dispatcher that frames go
// through, the main send queue read back, and every message box recorded (answered OK).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "books/ARCA.h"
#include "books/BookKinds.h"
#include "books/INET.h"
#include "net/Dispatcher.h"
#include "net/Subscriptions.h"
#include "platform/base/Profile.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/dlg/MessageBox.h"
#include "platform/ui/dlg/ModalHost.h"
#include "platform/ui/doc/DocTemplate.h"
#include "platform/ui/doc/MDI.h"
#include "res/Resources.h"
#include "shell/controls/SessionState.h"
#include "shell/controls/WindowKinds.h"
#include "shell/controls/WindowRegistry.h"
#include "tests/support/Pump.h"
#include "tests/support/SendQueueDrain.h"
#include "tests/support/WaitUntil.h"

namespace booktest {

namespace fs = std::filesystem;

inline std::string F(const std::string& body) { return "\x01" + body + "\x03"; }

struct Box {
    std::string text;
    unsigned flags;
};

class BookWindowTest : public ::testing::Test {
protected:
    static constexpr pf::UINT kMainId = 31710;

    void SetUp() override {
        static int counter = 0;
        res::RegisterAll();
        oldDir_ = fs::current_path();
        dir_ = fs::temp_directory_path() / ("kv_book_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
        fs::create_directories(dir_ / "data");
        fs::current_path(dir_);
        pf::SetRegistryKey("BookTest", dir_.string());
        static const pf::StringEntry title[] = {{kMainId, "Book"}};
        static bool once = false;
        if (!once) {
            once = true;
            pf::RegisterStrings(title);
        }
        app_ = std::make_unique<pf::DocWinApp>("BookTest");
        main_ = std::make_unique<pf::MDIFrameWnd>();
        ASSERT_TRUE(main_->LoadFrame(kMainId, pf::WS_OVERLAPPEDWINDOW | pf::WS_VISIBLE, nullptr, nullptr,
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
        RegisterBookKinds();
        RegisterWindowKindTemplates(false);
        g_MainSubscriptions.Clear();
        g_StopEvent.Reset();
        test_support::DrainMainQueue();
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
        test_support::DrainMainQueue();
        pf::SetRegistryKey({});
        fs::current_path(oldDir_);
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    template <class View>
    static View* InSlot(WindowKind kind, int slot) {
        CWindowRegistry& reg = GetWindowRegistry(kind);
        pf::CsGuard g(reg.Lock());
        return dynamic_cast<View*>(reg.WindowAtLocked(slot));
    }
    // A new window of the kind; null when none opened.
    template <class View>
    View* Open(WindowKind kind) {
        std::vector<View*> before;
        for (int i = 0; i < 10; ++i) before.push_back(InSlot<View>(kind, i));
        if (OpenNewWindow(GetWindowKindInfo(kind).kindName) != 1) return nullptr;
        for (int i = 0; i < 10; ++i)
            if (View* v = InSlot<View>(kind, i); v != nullptr && v != before[static_cast<size_t>(i)]) return v;
        return nullptr;
    }
    template <class View>
    View* OpenFile(WindowKind kind, const std::string& path) {
        if (OpenWindowFile(GetWindowKindInfo(kind).kindName, path) != 1) return nullptr;
        for (int i = 0; i < 10; ++i)
            if (View* v = InSlot<View>(kind, i); v != nullptr && v->GetBookDoc()->GetFilePath() == path) return v;
        return nullptr;
    }
    CARCA* OpenArca() { return Open<CARCA>(WindowKind::ARCA); }
    CECNBooksISLDView* OpenInet() { return Open<CECNBooksISLDView>(WindowKind::ISLD); }
    static void Close(CEcnBookView* v) { v->GetDocument()->OnCloseDocument(); }

    // Frames from the main server through the dispatcher, then waits until the window's worker
    // has taken everything its ring holds.
    void Feed(CEcnBookView* v, const std::vector<std::string>& frames) {
        for (const std::string& f : frames) ASSERT_TRUE(dispatcher_.DispatchFrame('1', f));
        // The worker counts a message once its handling has ended.
        ASSERT_TRUE(test_support::WaitUntil(
            [&] { return v->Ring()->Pending() == 0 && v->Applied() == v->Ring()->GetStats().taken; }));
    }

    std::vector<Box> Boxes() {
        std::lock_guard<std::mutex> g(boxLock_);
        return boxes_;
    }
    bool PumpUntil(const std::function<bool()>& done) { return test_support::PumpUntil(loop_, done); }

    static std::vector<std::string> Rows(const CBookListCtrl& list) {
        std::vector<std::string> out;
        for (int i = 0; i < list.GetCount(); ++i)
            out.push_back(list.GetRowText(i, 0) + " " + list.GetRowText(i, 1) + " " + list.GetRowText(i, 2));
        return out;
    }

    pf::MessageLoop loop_;
    CPutDataToWindowThread dispatcher_;
    fs::path oldDir_;
    fs::path dir_;
    std::unique_ptr<pf::DocWinApp> app_;
    std::unique_ptr<pf::MDIFrameWnd> main_;
    std::unique_ptr<pf::ScopedModalResponder> responder_;
    std::mutex boxLock_;
    std::vector<Box> boxes_;
};

}  // namespace booktest
