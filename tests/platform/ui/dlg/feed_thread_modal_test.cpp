// A feed thread never waits for a person: every modal call made on a thread with a role is
// refused at once and reported, while an ordinary thread still waits for its answer. A feed
// thread asks with the posted box instead: it returns at once, the box is answered on the
// user-interface thread, and the answer arrives there.
#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "DlgTestUtil.h"
#include "TestTemplates.h"
#include "platform/threads/Event.h"
#include "platform/threads/ThreadRole.h"
#include "platform/ui/dlg/CommonDialogs.h"
#include "platform/ui/dlg/Dialog.h"
#include "platform/ui/dlg/MessageBox.h"

using namespace pf;
using dlgtest::DlgTest;

namespace {

class FeedThreadModalTest : public DlgTest {
protected:
    void SetUp() override {
        DlgTest::SetUp();
        dlgtest::RegisterTestTemplates();
        // The test programs' own check fails the test; here the reports are the subject.
        prevCheck_ = SetFeedThreadModalCheck([this](const char* role, const std::string& what) {
            std::lock_guard lk(mu_);
            reports_.push_back(std::string(role) + ": " + what);
        });
        Respond([](ModalRequest& r) -> INT_PTR {
            switch (r.kind) {
                case ModalKind::MessageBox: return IDYES;
                case ModalKind::ContextMenu: return 0;
                case ModalKind::FileOpen:
                    r.file->fileName = "data/a.lay";
                    r.file->paths = {"data/a.lay"};
                    return IDOK;
                default: return IDOK;
            }
        });
    }
    void TearDown() override {
        SetFeedThreadModalCheck(std::move(prevCheck_));
        DlgTest::TearDown();
    }
    std::vector<std::string> Reports() {
        std::lock_guard lk(mu_);
        return reports_;
    }
    // Runs `call` on a thread of its own with `role`, the user-interface thread answering.
    INT_PTR OnThread(const char* role, const std::function<INT_PTR()>& call) {
        std::atomic<bool> done{false};
        INT_PTR result = -1;
        const auto ui = std::this_thread::get_id();
        std::thread t([&] {
            ScopedFeedThreadRole tag(role);
            result = call();
            done = true;
            PostThreadMessage(ui, WM_NULL, 0, 0);
        });
        EXPECT_TRUE(loop_.RunUntil([&] { return done.load(); }));
        t.join();
        return result;
    }

    FeedThreadModalCheck prevCheck_;
    std::vector<std::string> reports_;
};

// Every kind of modal call, made by a thread with a role and by one without.
TEST_F(FeedThreadModalTest, EveryModalCallOnAFeedThreadIsRefusedAtOnceAndReported) {
    struct Case {
        const char* what;
        std::function<INT_PTR()> call;
        INT_PTR answered;   // on an ordinary thread
        INT_PTR refused;
    };
    const Menu menu(std::vector<MenuItemTemplate>{MenuItem(34001, "買い")});
    const Case cases[] = {
        {"message box", [] { return INT_PTR(MessageBox("注文を送信しますか", "x", MB_YESNO)); }, IDYES, IDCANCEL},
        {"string box", [] { return INT_PTR(AfxMessageBox(61001u, MB_YESNO)); }, IDYES, IDCANCEL},
        {"dialog", [] {
             Dialog dlg(dlgtest::IDD_ORDER);
             return dlg.DoModal();
         }, IDOK, IDCANCEL},
        {"file dialog", [] {
             FileDialog f(true);
             return f.DoModal();
         }, IDOK, IDCANCEL},
        {"context menu", [&menu] { return INT_PTR(TrackPopupMenu(menu, TPM_RETURNCMD, 1, 1, nullptr)); }, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const size_t asked = SeenRequests().size();
        EXPECT_EQ(OnThread(nullptr, c.call), c.answered);
        EXPECT_EQ(SeenRequests().size(), asked + 1) << "an ordinary thread waits for its answer";
        EXPECT_TRUE(Reports().empty());

        for (const char* role : {"socket reactor", "dispatcher", "window worker"}) {
            reports_.clear();
            EXPECT_EQ(OnThread(role, c.call), c.refused) << role;
            loop_.PumpPending();
            EXPECT_EQ(SeenRequests().size(), asked + 1) << role << ": nobody was asked";
            ASSERT_EQ(Reports().size(), 1u) << role;
            EXPECT_EQ(Reports()[0].rfind(std::string(role) + ": ", 0), 0u) << Reports()[0];
        }
        reports_.clear();
    }
}

// A posted box returns before it is answered; the answer comes on the user-interface thread,
// once; a posted box is what a feed thread may ask.
TEST_F(FeedThreadModalTest, APostedBoxReturnsAtOnceAndItsAnswerComesOnTheUserInterfaceThread) {
    Event asked(Event::ResetMode::Manual);
    Event release(Event::ResetMode::Manual);
    std::vector<std::string> texts;
    Respond([&](ModalRequest& r) -> INT_PTR {
        texts.push_back(r.text);
        return r.text == "Yes?" ? IDYES : IDNO;
    });
    std::vector<std::pair<int, std::thread::id>> answers;
    std::atomic<bool> posted{false};
    std::thread feed([&] {
        ScopedFeedThreadRole tag("dispatcher");
        AfxMessageBoxAsync("Yes?", MB_YESNO, [&](int a) { answers.emplace_back(a, std::this_thread::get_id()); });
        AfxMessageBoxAsync("No?", MB_YESNO, [&](int a) { answers.emplace_back(a, std::this_thread::get_id()); });
        AfxMessageBoxAsync("FYI", MB_OK);   // no answer wanted
        posted = true;
    });
    feed.join();   // returned without the user-interface thread doing anything
    EXPECT_TRUE(posted.load());
    EXPECT_TRUE(texts.empty());
    EXPECT_TRUE(answers.empty());
    loop_.PumpPending();
    EXPECT_EQ(texts, (std::vector<std::string>{"Yes?", "No?", "FYI"}));
    const auto ui = std::this_thread::get_id();
    EXPECT_EQ(answers, (std::vector<std::pair<int, std::thread::id>>{{IDYES, ui}, {IDNO, ui}}));
    EXPECT_TRUE(Reports().empty());

    // On the user-interface thread itself it is shown at once.
    answers.clear();
    AfxMessageBoxAsync("Yes?", MB_YESNO, [&](int a) { answers.emplace_back(a, std::this_thread::get_id()); });
    EXPECT_EQ(answers, (std::vector<std::pair<int, std::thread::id>>{{IDYES, ui}}));
}

// Nobody to show it: the stop event, no user-interface thread, or one that unbinds first. The
// answer is still given, once, as the refusal, and the box is never shown.
TEST_F(FeedThreadModalTest, APostedBoxNobodyCanShowIsAnsweredWithTheRefusal) {
    std::vector<std::string> texts;
    Respond([&](ModalRequest& r) -> INT_PTR {
        texts.push_back(r.text);
        return IDYES;
    });
    std::vector<int> answers;
    const auto ask = [&](const char* text) {
        std::thread t([&] { AfxMessageBoxAsync(text, MB_YESNO, [&](int a) { answers.push_back(a); }); });
        t.join();
    };

    Event stop(Event::ResetMode::Manual, true);
    SetModalStopEvent(&stop);
    ask("stopped");
    EXPECT_EQ(answers, std::vector<int>{IDCANCEL});   // at once, on the asking thread

    // Queued before the stop, shown after it: not asked any more.
    stop.Reset();
    answers.clear();
    ask("stopped while queued");
    stop.Set();
    loop_.PumpPending();
    EXPECT_EQ(answers, std::vector<int>{IDCANCEL});
    SetModalStopEvent(nullptr);

    answers.clear();
    ask("unbound first");
    UnbindModalUiThread();
    EXPECT_EQ(answers, std::vector<int>{IDCANCEL});
    answers.clear();
    ask("no user-interface thread");
    EXPECT_EQ(answers, std::vector<int>{IDCANCEL});
    loop_.PumpPending();
    EXPECT_TRUE(texts.empty());
}

}  // namespace
