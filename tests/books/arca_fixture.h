#pragma once
// Opens the ECN book windows (ARCA, INET, NYSE, INCA) headless on the shared data-window test
// host, with a dispatcher that frames go through.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "books/ARCA.h"
#include "books/BookKinds.h"
#include "books/INET.h"
#include "net/Dispatcher.h"
#include "platform/ui/dlg/MessageBox.h"
#include "shell/controls/WindowKinds.h"
#include "shell/controls/WindowRegistry.h"
#include "tests/support/DataWindowTest.h"
#include "tests/support/SendQueueDrain.h"
#include "tests/support/WaitUntil.h"

namespace booktest {

namespace fs = std::filesystem;

inline std::string F(const std::string& body) { return "\x01" + body + "\x03"; }

class BookWindowTest : public test_support::DataWindowTest {
protected:
    BookWindowTest() : DataWindowTest(31710, "BookTest") {}
    void RegisterKinds() override { RegisterBookKinds(); }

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

    // A window of the kind on USMSFT whose opening snapshot has ended (`endFrame`) after the
    // given rows; the requests it sent are taken out of the queue.
    template <class View>
    View* OpenWithSnapshot(WindowKind kind, const std::string& endFrame, const std::vector<std::string>& snapshotRows) {
        View* v = Open<View>(kind);
        EXPECT_NE(v, nullptr);
        if (v == nullptr) return nullptr;
        EXPECT_EQ(v->SetSymbol("USMSFT", 0), 1);
        std::vector<std::string> frames = snapshotRows;
        frames.push_back(endFrame);
        Feed(v, frames);
        test_support::DrainMainQueue();
        return v;
    }

    // Closes a window on USMSFT: its worker ends and lets go of the ring, the symbol's
    // unsubscribe request `leave` goes out, and no window of the kind is counted open.
    void CloseAndExpectNothingLeft(CEcnBookView* v, WindowKind kind, const std::string& leave) {
        ASSERT_TRUE(v->WorkerRunning());
        const std::weak_ptr<CMessageRing> ring = v->Ring();
        Close(v);
        loop_.PumpPending();
        EXPECT_TRUE(ring.expired()) << "the worker thread has ended and let go of the ring";
        EXPECT_EQ(test_support::DrainMainQueue(), std::vector<std::string>{leave});
        pf::CsGuard g(g_MainSubscriptions.Lock());
        EXPECT_EQ(g_MainSubscriptions.Find("USMSFT"), nullptr);
        EXPECT_EQ(GetWindowRegistry(kind).OpenCount(), 0);
    }

    static std::vector<std::string> Rows(const CBookListCtrl& list) {
        std::vector<std::string> out;
        for (int i = 0; i < list.GetCount(); ++i)
            out.push_back(list.GetRowText(i, 0) + " " + list.GetRowText(i, 1) + " " + list.GetRowText(i, 2));
        return out;
    }

    CPutDataToWindowThread dispatcher_;
};

}  // namespace booktest
