/*
 * Stands in for the alert control so that a window can be driven without the real one. The
 * factories registered in SetUp give each new control the same FakeControlState, so a test sets up
 * lists there, opens a window and reads back what the window did. List handles and collections
 * keep hardly any data of their own and look lists up by id in that state. Events do not fire by
 * themselves: CreateControlWindow reserves a sink slot, Advise fills it, and a test calls it
 * through FireNotifier or FireAlert. The window must therefore be open before an event is fired.
 */
#pragma once
// The outside alert window headless, its controls replaced by fakes registered under the three
// class ids. The fakes share one state: the lists the control holds, what it was told (configs,
// menu entries, user name, token), the calls made on its lists, and switches that make it
// slow (busy, not ready) or fail (a commit that throws). The test fires the controls' events
// itself through the sinks the window advised.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "alerts/ActiveXAlerts.h"
#include "alerts/ActiveXAlertsDoc.h"
#include "alerts/AlertControl.h"
#include "platform/ui/controls/ListBox.h"
#include "platform/ui/controls/Static.h"
#include "platform/ui/dlg/Dialog.h"
#include "shell/ClientApp.h"
#include "shell/controls/SessionState.h"
#include "shell/controls/WindowRegistry.h"
#include "tests/support/DataWindowTest.h"
#include "trading/SymbolListSet.h"
#include "trading/TradeEngine.h"

void RegisterOutsideAlertsKind();

namespace outside_test {

// One list as the control holds it, separate from the engine's CSymbolList, so tests can compare
// the two sides.
struct FakeList {
    int32_t id = 0;
    std::string name;
    std::vector<std::string> symbols;
};

struct FakeControlState {
    std::vector<FakeList> lists;
    bool changed = false;
    bool busy = false;
    bool ready = true;
    // Compared with the running count in commits, so -1 never matches. A test that wants the n-th
    // commit from now on must set commits back to 0 first.
    int commitFailsAt = -1;   // the n-th CommitList (from 0) throws
    int commits = 0;
    bool addSymbolThrows = false;
    bool noSession = false;
    std::vector<std::string> calls;   // "commit 4 NAME", "add 2 MSFT", "delete 1", ...
    std::string user, token, dataConfig, windowConfig, selected;
    std::vector<std::pair<std::string, int32_t>> menu;
    std::vector<AlertEventSink> alertSinks;      // one per window, in opening order
    std::vector<AlertEventSink> notifierSinks;

    // The pointer points into the lists vector, so adding or deleting a list can leave it
    // dangling.
    FakeList* Find(int32_t id) {
        for (FakeList& l : lists)
            if (l.id == id) return &l;
        return nullptr;
    }
    std::vector<std::pair<int32_t, std::string>> IdsAndNames() const {
        std::vector<std::pair<int32_t, std::string>> out;
        for (const FakeList& l : lists) out.emplace_back(l.id, l.name);
        return out;
    }
    // The calls that start with `prefix`.
    std::vector<std::string> Calls(const std::string& prefix) const {
        // This is a plain prefix match, so asking for "delete 1" would also return "delete 10".
        std::vector<std::string> out;
        for (const std::string& c : calls)
            if (c.rfind(prefix, 0) == 0) out.push_back(c);
        return out;
    }
};
using StatePtr = std::shared_ptr<FakeControlState>;

// A handle that knows only an id. Several handles may name the same list, and one may exist before
// its list does; CommitList then creates it.
class FakeListObject : public CAlertSymbolListObject {
public:
    FakeListObject(StatePtr s, int32_t id) : s_(std::move(s)), id_(id) {}
    void AddSymbol(const std::string& symbol) override {
        s_->calls.push_back("add " + std::to_string(id_) + " " + symbol);
        // The call is logged before the refusal, so a test still sees the attempt in calls.
        if (s_->addSymbolThrows) throw CDispatchException("refused");
        // Duplicates are kept here, so filtering them is left to the window and a repeated add
        // would show up in the comparison.
        Need().symbols.push_back(symbol);
    }
    void RemoveSymbol(const std::string& symbol) override {
        s_->calls.push_back("remove " + std::to_string(id_) + " " + symbol);
        std::erase(Need().symbols, symbol);
    }
    // Only logs the request. The answer comes when the test fires kEventListContents.
    void RequestSymbols() override { s_->calls.push_back("request " + std::to_string(id_)); }
    int32_t GetId() override { return id_; }
    // A committed name wins over a pending one, so SetName on an existing list does not show until
    // CommitList.
    std::string GetName() override { return s_->Find(id_) ? s_->Find(id_)->name : pending_; }
    void SetName(const std::string& name) override { pending_ = name; }
    void Clear() override {
        s_->calls.push_back("clear " + std::to_string(id_));
        Need().symbols.clear();
    }
    void CommitList() override {
        // The count rises even when the commit throws, so only one commit fails. With
        // commitFailsAt 2, commits 0 and 1 pass, the third throws, and a fourth would pass. A
        // refused commit is not logged.
        if (s_->commits++ == s_->commitFailsAt) throw CDispatchException("commit refused");
        s_->calls.push_back("commit " + std::to_string(id_) + " " + pending_);
        // An existing list is renamed and keeps its symbols; a new one goes to the end, empty. The
        // order of commits is thus the order of lists.
        if (FakeList* l = s_->Find(id_))
            l->name = pending_;
        else
            s_->lists.push_back({id_, pending_, {}});
    }
    bool GetSymbolsReady() override { return s_->ready; }
    std::string GetSymbolAt(int32_t index) override { return Need().symbols.at(static_cast<size_t>(index)); }
    int32_t GetCount() override { return static_cast<int32_t>(Need().symbols.size()); }
    void Delete() override {
        s_->calls.push_back("delete " + std::to_string(id_));
        // Called for its check alone: deleting an id without a list throws instead of passing
        // silently.
        Need();
        std::erase_if(s_->lists, [this](const FakeList& l) { return l.id == id_; });
    }
    bool GetSymbolsBusy() override { return s_->busy; }

private:
    // Turns a missing list into the dispatch error a caller of the control has to handle. The
    // reference lasts only until lists grows or shrinks.
    FakeList& Need() {
        FakeList* l = s_->Find(id_);
        if (l == nullptr) throw CDispatchException("no list " + std::to_string(id_));
        return *l;
    }
    StatePtr s_;
    int32_t id_;
    std::string pending_;
};

class FakeCollection : public CAlertListCollectionObject {
public:
    explicit FakeCollection(StatePtr s) : s_(std::move(s)) {}
    void Reset() override {
        ids_.clear();
        // The ids are copied, so lists committed or deleted during a walk do not disturb it.
        // Before the first Reset the copy is empty and GetNext returns null at once.
        for (const FakeList& l : s_->lists) ids_.push_back(l.id);
        next_ = 0;
    }
    DispObject GetNext() override {
        if (next_ >= ids_.size()) return nullptr;
        return std::make_shared<FakeListObject>(s_, ids_[next_++]);
    }
    bool GetChanged() override { return s_->changed; }
    void SetChanged(bool changed) override { s_->changed = changed; }

private:
    StatePtr s_;
    std::vector<int32_t> ids_;
    size_t next_ = 0;
};

class FakeSession : public CAlertSessionObject {
public:
    explicit FakeSession(StatePtr s) : s_(std::move(s)) {}
    void SetUserName(const std::string& name) override { s_->user = name; }
    void SetPassword(const std::string& token) override { s_->token = token; }
    // Never null, even for an unused id: that is how a new list starts, with SetName and
    // CommitList on the handle.
    DispObject GetList(int32_t id) override { return std::make_shared<FakeListObject>(s_, id); }
    DispObject GetListCollection() override {
        s_->calls.push_back("collection");
        // Asking for the collection marks the lists as changed, so the next kEventListsChanged
        // finds something to read. A test for the unchanged case has to clear the flag after
        // opening.
        s_->changed = true;
        return std::make_shared<FakeCollection>(s_);
    }

private:
    StatePtr s_;
};

// A control's window: a plain static, enough for the form to place it.
inline std::unique_ptr<pf::Wnd> MakeFakeWindow(pf::Wnd* parent, const pf::RECT& rect, pf::UINT id) {
    auto w = std::make_unique<pf::Static>();
    if (!w->Create(parent, rect, id, pf::WS_CHILD | pf::WS_VISIBLE, "")) return nullptr;
    return w;
}

class FakeAlertControl : public CAlertWindowControlObject {
public:
    // session_ is built from s_, which works because s_ is declared first; swapping the two fields
    // would hand the session an empty pointer.
    explicit FakeAlertControl(StatePtr s) : s_(std::move(s)), session_(std::make_shared<FakeSession>(s_)) {}
    bool CreateControlWindow(pf::Wnd* parent, const pf::RECT& rect, pf::UINT id) override {
        wnd_ = MakeFakeWindow(parent, rect, id);
        // The slot is taken here and not in Advise, so CreateControlWindow has to come first.
        // Slots are not given back, so an index keeps meaning the same window for the whole test.
        slot_ = s_->alertSinks.size();
        s_->alertSinks.emplace_back();
        return wnd_ != nullptr;
    }
    pf::Wnd* GetControlWindow() override { return wnd_.get(); }
    void Advise(AlertEventSink sink) override { s_->alertSinks[slot_] = std::move(sink); }
    std::string GetDataConfig() override { return s_->dataConfig; }
    void SetDataConfig(const std::string& c) override { s_->dataConfig = c; }
    std::string GetWindowConfig() override { return s_->windowConfig; }
    void SetWindowConfig(const std::string& c) override { s_->windowConfig = c; }
    DispObject GetSession() override { return s_->noSession ? nullptr : session_; }
    std::string GetSelectedSymbol() override { return s_->selected; }
    void AddMenuItem(const std::string& text, int32_t id) override { s_->menu.emplace_back(text, id); }

private:
    StatePtr s_;
    DispObject session_;
    std::unique_ptr<pf::Wnd> wnd_;
    size_t slot_ = 0;
};

// The bar and the notifier: no members; the notifier's events go to the test.
class FakePlainControl : public IAlertControl {
public:
    FakePlainControl(StatePtr s, bool notifier) : s_(std::move(s)), notifier_(notifier) {}
    DispValue Invoke(int dispId, DispKind kind, std::span<const DispValue>) override {
        ThrowUnknownMember(dispId, kind);
    }
    bool CreateControlWindow(pf::Wnd* parent, const pf::RECT& rect, pf::UINT id) override {
        wnd_ = MakeFakeWindow(parent, rect, id);
        // The status bar takes no slot; otherwise notifierSinks would no longer have one entry per
        // window.
        if (notifier_) {
            slot_ = s_->notifierSinks.size();
            s_->notifierSinks.emplace_back();
        }
        return wnd_ != nullptr;
    }
    pf::Wnd* GetControlWindow() override { return wnd_.get(); }
    void Advise(AlertEventSink sink) override {
        if (notifier_) s_->notifierSinks[slot_] = std::move(sink);
    }

private:
    StatePtr s_;
    bool notifier_;
    std::unique_ptr<pf::Wnd> wnd_;
    size_t slot_ = 0;
};

// Selects `line` of list box `id` as the user does (the dialog hears LBN_SELCHANGE).
inline void SelectLine(pf::Dialog& d, pf::UINT id, int line) {
    auto* box = dynamic_cast<pf::ListBox*>(d.GetDlgItem(id));
    ASSERT_NE(box, nullptr);
    box->SetCurSel(line);
    // The notification is sent by hand, with the id in the low word and the code in the high word,
    // so that the dialog's handler runs for the new selection.
    d.SendMessage(pf::WM_COMMAND, pf::MAKEWPARAM(static_cast<uint16_t>(id), pf::LBN_SELCHANGE),
                  box->GetSafeHwnd().ToLParam());
}

// Base of the window tests: it supplies the engine, the signed-in user and the fake controls, and
// helpers to open windows, feed messages and fire events.
class OutsideAlertsTest : public test_support::DataWindowTest {
protected:
    OutsideAlertsTest() : DataWindowTest(31447, "OutsideAlertsTest") {}
    void RegisterKinds() override { RegisterOutsideAlertsKind(); }

    void SetUp() override {
        ResetSessionState();
        DataWindowTest::SetUp();
        // The count is process-wide, so it is kept here and put back in TearDown. Zero is the
        // start value the menu tests rely on.
        floating_ = g_FloatingWindows.load();
        g_FloatingWindows.store(0);
        engine_ = std::make_unique<CTradeEngine>();
        g_TradeEngine = engine_.get();
        g_UserName.Set("trader1");
        g_Password.Set("s3cret-Pw");
        state_ = std::make_shared<FakeControlState>();
        // The factories capture this shared pointer by value and not the fixture, so they and
        // their controls keep the state alive on their own.
        StatePtr s = state_;
        RegisterAlertControlClass(kAlertWindowClassId, [s] { return std::make_shared<FakeAlertControl>(s); });
        RegisterAlertControlClass(kAlertStatusBarClassId, [s] { return std::make_shared<FakePlainControl>(s, false); });
        RegisterAlertControlClass(kAlertNotifierClassId, [s] { return std::make_shared<FakePlainControl>(s, true); });
    }

    // The base goes first, while the engine and the control classes still exist. The global engine
    // pointer is cleared before the engine it points to is destroyed.
    void TearDown() override {
        DataWindowTest::TearDown();
        ResetAlertControlClasses();
        g_TradeEngine = nullptr;
        engine_.reset();
        g_FloatingWindows.store(floating_);
        ResetSessionState();
    }

    // A window opened as the menu command opens it.
    CActiveXAlerts* Open() {
        // The count before opening is the new window's slot, which holds as long as slots fill
        // without gaps.
        const int before = GetWindowRegistry(WindowKind::TradeIdeasAlerts).OpenCount();
        if (OpenWindowWithinLimit(WindowKind::TradeIdeasAlerts) == 0) return nullptr;
        loop_.PumpPending();
        return At(before);
    }
    static CActiveXAlerts* At(int slot) {
        CWindowRegistry& reg = GetWindowRegistry(WindowKind::TradeIdeasAlerts);
        pf::CsGuard g(reg.Lock());
        return dynamic_cast<CActiveXAlerts*>(reg.WindowAtLocked(slot));
    }
    void Close(CActiveXAlerts* w) {
        if (pf::Wnd* frame = w->GetParentFrame()) frame->SendMessage(pf::WM_CLOSE, 0, 0);
        loop_.PumpPending();
    }

    // As the engine hands a message over; returns once the window drained it.
    void Feed(CActiveXAlerts* w, const std::string& message) {
        // The length travels as a short, so a message must stay under 32768 bytes.
        short n = static_cast<short>(message.size());
        w->OnServerMessage(message.data(), &n, 0);
        ASSERT_TRUE(PumpUntil([&] { return w->Ring()->Pending() == 0; }));
    }

    // The events of window `i`'s controls.
    void FireNotifier(int dispId, size_t i = 0) {
        ASSERT_LT(i, state_->notifierSinks.size());
        // Fails the test if the window never advised a sink, instead of calling an empty one.
        ASSERT_TRUE(state_->notifierSinks[i]);
        state_->notifierSinks[i](dispId, {});
    }
    void FireAlert(int dispId, std::span<const DispValue> args, size_t i = 0) {
        ASSERT_LT(i, state_->alertSinks.size());
        ASSERT_TRUE(state_->alertSinks[i]);
        state_->alertSinks[i](dispId, args);
    }
    void MenuCommand(int32_t id, size_t i = 0) {
        const DispValue args[] = {std::string("entry"), id};
        FireAlert(alert_dispid::kEventMenuCommand, args, i);
    }

    CSymbolListSet& Lists() { return engine_->GetSymbolLists(); }
    // (id, name) of every list of the set, in order.
    std::vector<std::pair<int32_t, std::string>> SetIdsAndNames() {
        std::vector<std::pair<int32_t, std::string>> out;
        for (const auto& l : Lists().Lists()) out.emplace_back(l->GetListId(), l->GetName());
        return out;
    }
    std::vector<std::string> Entries(const std::string& name) {
        std::vector<std::string> out;
        // A missing list and an empty one both give an empty result, so a test that cares about
        // the difference must also check SetIdsAndNames.
        if (const CSymbolList* l = Lists().FindFirst(name))
            for (const auto& e : l->Items()) out.push_back(e->symbol);
        return out;
    }

    std::unique_ptr<CTradeEngine> engine_;
    StatePtr state_;
    int floating_ = 0;
};

}  // namespace outside_test
