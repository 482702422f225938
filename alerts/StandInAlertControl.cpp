/*
 * Keeps named symbol lists in memory, mirrors them to a file and offers them through
 * automation-style objects, a list window and a hidden notifier window. An edit changes the lists
 * under lock_, then Changed posts a single flush to one of the registered windows; the flush saves
 * the file and tells the viewers to refill. Announcements take another path: they are posted to
 * the notifier windows, which turn them into events for the sink. The objects hold only an id and
 * the shared store, so they see each other's edits. Where both locks are needed, saveLock_ is
 * taken before lock_.
 */
#include "alerts/StandInAlertControl.h"

#include <algorithm>

#include "platform/base/File.h"
#include "platform/base/Path.h"
#include "platform/ui/MessageMap.h"
#include "platform/ui/Resource.h"
#include "platform/ui/controls/ControlTypes.h"
#include "platform/ui/controls/Static.h"
#include "platform/ui/dlg/CommonDialogs.h"
#include "res/ids/ShellMisc.h"
#include "shell/ClientApp.h"

// ---------------------------------------------------------------- the store

void CStandInAlertStore::KeepInFile(const std::string& path) {
    // The file is read and parsed into this local with no lock held; the store keeps its former
    // lists until the swap at the end.
    std::vector<List> lists;
    // Starts true so that an empty path, which skips the read, counts as a file that does not
    // exist: empty lists and no report.
    bool notFound = true;
    std::string readError;
    const auto bytes = path.empty() ? std::nullopt : pf::ReadFileText(path, &readError, &notFound);
    // A file of zero bytes reaches neither report: it was read, so the branch for failed reads is
    // skipped too, and the lists start empty.
    if (bytes && !bytes->empty()) {
        std::string why;
        if (auto parsed = ParseAlertListsFile(*bytes, &why)) {
            lists = std::move(*parsed);
        } else {
            // Every change rewrites the file: the user's bytes are kept beside it first.
            std::string copyError;
            const auto copy = pf::KeepCopyAside(path, &copyError);
            ReportRefusedFile(path + " is damaged and was not used (" + why +
                              "); the alert symbol lists start empty. " +
                              (copy ? "A copy is kept as " + *copy + "." : "No copy could be kept: " + copyError),
                              RefusedFileNotice(IDS_REFUSED_ALERT_LISTS, path));
        }
    } else if (!bytes && !notFound) {
        ReportRefusedFile(path + " could not be read (" + readError + "); the alert symbol lists start empty.",
                          RefusedFileNotice(IDS_REFUSED_ALERT_LISTS, path));
    }
    {
        // Save uses path_ after letting lock_ go, so the path may change only while saveLock_ is
        // held as well. Taking the locks in Save's order avoids a deadlock.
        std::lock_guard<std::mutex> s(saveLock_);
        std::lock_guard<std::mutex> g(lock_);
        path_ = path;
        lists_ = std::move(lists);
        saveFailed_ = false;
        // The lists now match what was loaded, so a flush still waiting in a message queue finds
        // nothing to write.
        dirty_ = false;
    }
    PostToViewers();
}

void CStandInAlertStore::Save() {
    // Held through the write, so two saves cannot overlap and an older text cannot land on top of
    // a newer one. lock_ covers only the formatting, which lets readers go on while the disk
    // works.
    std::lock_guard<std::mutex> s(saveLock_);
    std::string text;
    {
        std::lock_guard<std::mutex> g(lock_);
        // Without a path the lists live in memory only, and writes_ does not count the call.
        if (path_.empty()) return;
        text = FormatAlertListsFile(lists_);
    }
    ++writes_;
    const pf::IoResult r = pf::WriteFileAtomic(path_, text);
    // Only the first failure is reported. A later success does not reset the flag; KeepInFile
    // does, when it sets a file.
    if (!r && !saveFailed_) {
        saveFailed_ = true;
        LogOrNote(path_ + " could not be written (" + r.error + "); the alert symbol lists of this run are not kept.");
    }
}

void CStandInAlertStore::Changed() {
    // Call this with lock_ released: it takes the mutex itself, and std::mutex is not recursive.
    // Edits are gathered: if one message handler adds ten symbols while a window is registered,
    // the first posts the flush, the other nine return at flushPosted_, and the file is written
    // once.
    pf::HWND target{};
    {
        std::lock_guard<std::mutex> g(lock_);
        dirty_ = true;
        if (flushPosted_) return;
        // Either kind of window can carry the flush, as both handle kMsgFlush. With neither
        // registered the target stays null.
        if (!viewers_.empty()) target = viewers_.front();
        else if (!notifiers_.empty()) target = notifiers_.front();
        flushPosted_ = target != pf::HWND{};
    }
    // With no window, or when the post fails, the flush runs here on the caller's thread, so the
    // change does not wait for a message that will not come.
    if (target == pf::HWND{} || !pf::PostMessage(target, kMsgFlush, 0, 0)) {
        {
            std::lock_guard<std::mutex> g(lock_);
            flushPosted_ = false;
        }
        Flush();
    }
}

void CStandInAlertStore::Flush() {
    {
        std::lock_guard<std::mutex> g(lock_);
        // Both flags are cleared before the save. A change made while the file is being written
        // sets dirty_ again and posts its own flush, so it is not lost.
        flushPosted_ = false;
        if (!dirty_) return;
        dirty_ = false;
    }
    Save();
    PostToViewers();
}

bool CStandInAlertStore::HasPendingWrite() const {
    std::lock_guard<std::mutex> g(lock_);
    // True from an edit until a flush picks it up; it is already false while that flush is still
    // writing.
    return dirty_;
}

int CStandInAlertStore::WriteCount() const {
    // Waits for a running save to end. The count is of attempts, so failed writes are included.
    std::lock_guard<std::mutex> s(saveLock_);
    return writes_;
}

std::vector<CStandInAlertStore::List> CStandInAlertStore::Lists() const {
    std::lock_guard<std::mutex> g(lock_);
    // A copy, so the caller can walk the lists without the lock while others edit them.
    return lists_;
}

// The caller must hold lock_, and may use the pointer only until it releases the lock or lists_
// changes: adding or erasing a list can move the elements.
CStandInAlertStore::List* CStandInAlertStore::FindLocked(int32_t id) {
    for (List& l : lists_)
        if (l.id == id) return &l;
    return nullptr;
}

std::optional<CStandInAlertStore::List> CStandInAlertStore::Find(int32_t id) const {
    std::lock_guard<std::mutex> g(lock_);
    for (const List& l : lists_)
        if (l.id == id) return l;
    return std::nullopt;
}

void CStandInAlertStore::Commit(int32_t id, const std::string& name) {
    {
        std::lock_guard<std::mutex> g(lock_);
        // A known id is only renamed and keeps its symbols; an unknown id is appended as a new
        // list without symbols.
        if (List* l = FindLocked(id))
            l->name = name;
        else
            lists_.push_back({id, name, {}});
    }
    Changed();
}

bool CStandInAlertStore::Delete(int32_t id) {
    bool done = false;
    {
        std::lock_guard<std::mutex> g(lock_);
        const auto it = std::find_if(lists_.begin(), lists_.end(), [id](const List& l) { return l.id == id; });
        if (it != lists_.end()) {
            lists_.erase(it);
            done = true;
        }
    }
    // An unknown id changes nothing, so no write is scheduled for it.
    if (done) {
        Changed();
    }
    return done;
}

bool CStandInAlertStore::Clear(int32_t id) {
    {
        std::lock_guard<std::mutex> g(lock_);
        List* l = FindLocked(id);
        if (l == nullptr) return false;
        l->symbols.clear();
    }
    Changed();
    return true;
}

bool CStandInAlertStore::AddSymbol(int32_t id, const std::string& symbol) {
    {
        std::lock_guard<std::mutex> g(lock_);
        List* l = FindLocked(id);
        if (l == nullptr) return false;
        // A symbol already in the list is not added twice, yet the call still returns true; false
        // means only that the list is missing. The comparison is exact, so case matters.
        if (std::find(l->symbols.begin(), l->symbols.end(), symbol) == l->symbols.end()) l->symbols.push_back(symbol);
    }
    Changed();
    return true;
}

bool CStandInAlertStore::RemoveSymbol(int32_t id, const std::string& symbol) {
    {
        std::lock_guard<std::mutex> g(lock_);
        List* l = FindLocked(id);
        if (l == nullptr) return false;
        // Removing a symbol the list does not hold also counts as success.
        std::erase(l->symbols, symbol);
    }
    Changed();
    return true;
}

void CStandInAlertStore::RemoveAll() {
    {
        std::lock_guard<std::mutex> g(lock_);
        lists_.clear();
        // changed_ belongs to the announcements, not to saving: Changed below still marks the
        // store dirty and gets the empty lists written.
        changed_ = false;
    }
    Changed();
}

bool CStandInAlertStore::GetChanged() const {
    std::lock_guard<std::mutex> g(lock_);
    return changed_;
}

void CStandInAlertStore::SetChanged(bool changed) {
    std::lock_guard<std::mutex> g(lock_);
    changed_ = changed;
}

void CStandInAlertStore::AnnounceLists() {
    std::vector<pf::HWND> targets;
    {
        std::lock_guard<std::mutex> g(lock_);
        // Set before the messages are posted, so a handler that asks GetChanged on their arrival
        // finds it true.
        changed_ = true;
        targets = notifiers_;
    }
    PostTo(targets, kMsgListsChanged);
}

void CStandInAlertStore::AnnounceContents() {
    std::vector<pf::HWND> targets;
    {
        std::lock_guard<std::mutex> g(lock_);
        targets = notifiers_;
    }
    PostTo(targets, kMsgListContents);
}

void CStandInAlertStore::AddNotifier(pf::HWND h) {
    std::lock_guard<std::mutex> g(lock_);
    notifiers_.push_back(h);
}

void CStandInAlertStore::AddViewer(pf::HWND h) {
    std::lock_guard<std::mutex> g(lock_);
    viewers_.push_back(h);
}

void CStandInAlertStore::RemoveWindow(pf::HWND h) {
    {
        // The window leaves both lists before the flush, so the refresh that may follow is not
        // posted to it. The flush also resets flushPosted_; if it stayed set after the message
        // died with the window, later edits would schedule nothing.
        std::lock_guard<std::mutex> g(lock_);
        std::erase(notifiers_, h);
        std::erase(viewers_, h);
    }
    // The flush may have been posted to this window: nothing pending is lost with it.
    Flush();
}

void CStandInAlertStore::PostToViewers() {
    // The handles are copied so that posting happens outside the lock.
    std::vector<pf::HWND> targets;
    {
        std::lock_guard<std::mutex> g(lock_);
        targets = viewers_;
    }
    PostTo(targets, kMsgRefresh);
}

void CStandInAlertStore::PostTo(const std::vector<pf::HWND>& targets, pf::UINT message) {
    // A window that is gone drops the message.
    for (const pf::HWND h : targets) pf::PostMessage(h, message, 0, 0);
}

const std::shared_ptr<CStandInAlertStore>& StandInAlertStore() {
    // Built on the first call and shared by later ones; C++ guarantees a single construction even
    // when threads race here.
    static const std::shared_ptr<CStandInAlertStore> store = std::make_shared<CStandInAlertStore>();
    return store;
}

namespace {

// The process's store takes its file once the working directory is known (the application
// sets it before any window opens).
void KeepProcessListsOnDisk(CStandInAlertStore& store) {
    if (g_WorkingDir.empty()) return;
    const std::string path = pf::JoinPath(g_WorkingDir, kAlertListsFileName);
    // Runs for each control made without a store of its own. The comparison stops a second control
    // from reloading the file over edits not yet written.
    if (store.FilePath() != path) store.KeepInFile(path);
}

}  // namespace

// ---------------------------------------------------------------- automation objects

namespace {

// A handle on one list: it keeps the id and looks the list up in the store on each call. It may
// exist before its list does; until CommitList creates that list, the calls that go through
// Require throw.
class CStandInSymbolList : public CAlertSymbolListObject {
public:
    CStandInSymbolList(std::shared_ptr<CStandInAlertStore> store, int32_t id) : store_(std::move(store)), id_(id) {}

    void AddSymbol(const std::string& symbol) override { Require(store_->AddSymbol(id_, symbol)); }
    void RemoveSymbol(const std::string& symbol) override { Require(store_->RemoveSymbol(id_, symbol)); }
    void RequestSymbols() override {
        // The check comes first, so a missing list throws instead of announcing contents.
        Require(store_->Find(id_).has_value());
        store_->AnnounceContents();
    }
    int32_t GetId() override { return id_; }
    std::string GetName() override {
        const auto l = store_->Find(id_);
        // A stored name wins over a pending one: after SetName on an existing list this still
        // returns the old name until CommitList.
        return l ? l->name : pendingName_;
    }
    void SetName(const std::string& name) override { pendingName_ = name; }
    void Clear() override { Require(store_->Clear(id_)); }
    void CommitList() override {
        // The name must have been set on this object; the one in the store is not consulted.
        if (pendingName_.empty()) throw CDispatchException("a list needs a name");
        store_->Commit(id_, pendingName_);
    }
    // The lists are in memory: their symbols are ready at once.
    bool GetSymbolsReady() override { return store_->Find(id_).has_value(); }
    std::string GetSymbolAt(int32_t index) override {
        const auto l = store_->Find(id_);
        Require(l.has_value());
        // The negative test must precede the cast, which would turn -1 into a huge unsigned
        // number. With three symbols, 0 to 2 are valid.
        if (index < 0 || static_cast<size_t>(index) >= l->symbols.size())
            throw CDispatchException("symbol index out of range");
        return l->symbols[static_cast<size_t>(index)];
    }
    int32_t GetCount() override {
        const auto l = store_->Find(id_);
        // A missing list counts as empty here, while GetSymbolAt throws for it.
        return l ? static_cast<int32_t>(l->symbols.size()) : 0;
    }
    void Delete() override { Require(store_->Delete(id_)); }
    bool GetSymbolsBusy() override { return false; }

private:
    void Require(bool ok) const {
        if (!ok) throw CDispatchException("no symbol list " + std::to_string(id_));
    }

    std::shared_ptr<CStandInAlertStore> store_;
    int32_t id_;
    std::string pendingName_;
};

// Walks a snapshot of ids taken by Reset. Before the first Reset the snapshot is empty and GetNext
// returns null; lists added later appear only after another Reset.
class CStandInCollection : public CAlertListCollectionObject {
public:
    explicit CStandInCollection(std::shared_ptr<CStandInAlertStore> store) : store_(std::move(store)) {}

    void Reset() override {
        ids_.clear();
        for (const auto& l : store_->Lists()) ids_.push_back(l.id);
        next_ = 0;
    }
    DispObject GetNext() override {
        while (next_ < ids_.size()) {
            const int32_t id = ids_[next_++];
            // A list deleted since Reset is skipped, so null means the end of the walk and not a
            // gap.
            if (store_->Find(id)) return std::make_shared<CStandInSymbolList>(store_, id);
        }
        return nullptr;
    }
    bool GetChanged() override { return store_->GetChanged(); }
    void SetChanged(bool changed) override { store_->SetChanged(changed); }

private:
    std::shared_ptr<CStandInAlertStore> store_;
    std::vector<int32_t> ids_;
    size_t next_ = 0;
};

// A control without automation members: the status bar and the notifier.
class CStandInPlainControl : public IAlertControl {
public:
    DispValue Invoke(int dispId, DispKind kind, std::span<const DispValue>) override {
        ThrowUnknownMember(dispId, kind);
    }
    pf::Wnd* GetControlWindow() override { return wnd_.get(); }
    void Advise(AlertEventSink sink) override { sink_ = std::move(sink); }

protected:
    std::unique_ptr<pf::Wnd> wnd_;
    AlertEventSink sink_;
};

class CStandInStatusBar : public CStandInPlainControl {
public:
    bool CreateControlWindow(pf::Wnd* parent, const pf::RECT& rect, pf::UINT id) override {
        auto bar = std::make_unique<pf::Static>();
        if (!bar->Create(parent, rect, id, pf::WS_CHILD | pf::WS_VISIBLE | pf::SS_LEFT, "")) return false;
        // Stored only once creation succeeded, so GetControlWindow stays null after a failure.
        wnd_ = std::move(bar);
        return true;
    }
};

// The notifier's hidden window: the store's posts become events 16 and 15.
class CStandInNotifierWnd : public pf::Wnd {
    PF_DECLARE_MESSAGE_MAP()
public:
    explicit CStandInNotifierWnd(std::shared_ptr<CStandInAlertStore> store, const AlertEventSink& sink)
        : store_(std::move(store)), sink_(sink) {}

protected:
    void OnDestroy() override {
        // Done before the base class handles the destruction, while the handle still identifies
        // this window in the store; it also writes a pending change.
        store_->RemoveWindow(GetSafeHwnd());
        pf::Wnd::OnDestroy();
    }
    pf::LRESULT OnListsChanged(pf::WPARAM, pf::LPARAM) { return Fire(alert_dispid::kEventListsChanged); }
    pf::LRESULT OnListContents(pf::WPARAM, pf::LPARAM) { return Fire(alert_dispid::kEventListContents); }
    pf::LRESULT OnFlush(pf::WPARAM, pf::LPARAM) {
        store_->Flush();
        return 0;
    }

private:
    pf::LRESULT Fire(int dispId) {
        if (sink_) sink_(dispId, {});
        return 0;
    }

    std::shared_ptr<CStandInAlertStore> store_;
    // A reference to the control's own sink, so a handler given to Advise after the window was
    // created is still found when an event fires.
    const AlertEventSink& sink_;
};

PF_BEGIN_MESSAGE_MAP(CStandInNotifierWnd, pf::Wnd)
    ON_MESSAGE(CStandInAlertStore::kMsgListsChanged, OnListsChanged)
    ON_MESSAGE(CStandInAlertStore::kMsgListContents, OnListContents)
    ON_MESSAGE(CStandInAlertStore::kMsgFlush, OnFlush)
PF_END_MESSAGE_MAP()

class CStandInNotifier : public CStandInPlainControl {
public:
    explicit CStandInNotifier(std::shared_ptr<CStandInAlertStore> store) : store_(std::move(store)) {}

    bool CreateControlWindow(pf::Wnd* parent, const pf::RECT& rect, pf::UINT id) override {
        auto w = std::make_unique<CStandInNotifierWnd>(store_, sink_);
        if (!w->Create(parent, rect, id, pf::WS_CHILD)) return false;   // hidden
        // Registration needs the window's handle, so it follows a successful Create; OnDestroy
        // undoes it.
        store_->AddNotifier(w->GetSafeHwnd());
        wnd_ = std::move(w);
        return true;
    }

private:
    std::shared_ptr<CStandInAlertStore> store_;
};

}  // namespace

class CStandInSession : public CAlertSessionObject {
public:
    explicit CStandInSession(std::shared_ptr<CStandInAlertStore> store) : store_(std::move(store)) {}

    void SetUserName(const std::string& name) override { userName_ = name; }
    void SetPassword(const std::string& token) override { token_ = token; }
    // Succeeds for an unknown id too: that is how a new list starts, with SetName and CommitList
    // on the returned object.
    DispObject GetList(int32_t listId) override { return std::make_shared<CStandInSymbolList>(store_, listId); }
    DispObject GetListCollection() override {
        auto collection = std::make_shared<CStandInCollection>(store_);
        // The announcement is posted, not sent, so on the window's own thread the event comes
        // after the caller has its collection. The caller must still Reset the collection before
        // walking it.
        store_->AnnounceLists();
        return collection;
    }

    const std::string& UserName() const { return userName_; }
    bool HasToken() const { return !token_.empty(); }

private:
    std::shared_ptr<CStandInAlertStore> store_;
    std::string userName_;
    std::string token_;
};

std::shared_ptr<IAlertControl> MakeStandInAlertControl(std::string_view classId,
                                                       std::shared_ptr<CStandInAlertStore> store) {
    // Only the shared process store is tied to the file here; a store passed in keeps whatever
    // path its owner gave it.
    if (!store) {
        store = StandInAlertStore();
        KeepProcessListsOnDisk(*store);
    }
    if (classId == kAlertWindowClassId) return std::make_shared<CStandInAlertControl>(store);
    if (classId == kAlertStatusBarClassId) return std::make_shared<CStandInStatusBar>();
    if (classId == kAlertNotifierClassId) return std::make_shared<CStandInNotifier>(store);
    return nullptr;
}

// ---------------------------------------------------------------- the alert window control

PF_BEGIN_MESSAGE_MAP(CStandInAlertWnd, pf::Wnd)
    ON_NOTIFY(pf::NM_CLICK, CStandInAlertWnd::kListId, OnListClick)
    ON_NOTIFY(pf::NM_RCLICK, CStandInAlertWnd::kListId, OnListRightClick)
    ON_MESSAGE(CStandInAlertStore::kMsgRefresh, OnRefresh)
    ON_MESSAGE(CStandInAlertStore::kMsgFlush, OnFlush)
PF_END_MESSAGE_MAP()

int CStandInAlertWnd::OnCreate(pf::CREATESTRUCT* cs) {
    if (pf::Wnd::OnCreate(cs) == -1) return -1;
    const pf::RECT rc = GetClientRect();
    // Returning -1 from the creation handler makes the whole window's creation fail, so the
    // control does not end up without its list.
    if (!list_.Create(this, rc, kListId, pf::WS_CHILD | pf::WS_VISIBLE | pf::LVS_REPORT | pf::LVS_SINGLESEL)) return -1;
    list_.SetExtendedStyle(pf::LVS_EX_FULLROWSELECT | pf::LVS_EX_GRIDLINES);
    list_.InsertColumn(kColList, "List", pf::LVCFMT_LEFT, 140);
    list_.InsertColumn(kColId, "ID", pf::LVCFMT_RIGHT, 40);
    list_.InsertColumn(kColSymbol, "Symbol", pf::LVCFMT_LEFT, 120);
    return 0;
}

void CStandInAlertWnd::OnDestroy() {
    // The control is told first, while the handle is still valid.
    owner_.OnWindowDestroyed(GetSafeHwnd());
    pf::Wnd::OnDestroy();
}

void CStandInAlertWnd::OnSize(pf::UINT type, int cx, int cy) {
    pf::Wnd::OnSize(type, cx, cy);
    // A size message can arrive before OnCreate has made the list.
    if (list_.IsWindow()) list_.MoveWindow(0, 0, cx, cy, true);
}

void CStandInAlertWnd::OnListClick(pf::NMHDR* nm, pf::LRESULT* result) {
    *result = 0;
    const auto* item = reinterpret_cast<const pf::NMITEMACTIVATE*>(nm);
    // A click below the last row reports item -1.
    if (item->iItem < 0) return;
    const std::string symbol = list_.GetItemText(item->iItem, kColSymbol);
    // The single row of a list without symbols has an empty symbol cell, so clicking it selects
    // nothing.
    if (!symbol.empty()) owner_.PickSymbol(symbol);
}

void CStandInAlertWnd::OnListRightClick(pf::NMHDR* nm, pf::LRESULT* result) {
    *result = 0;
    pf::POINT pt = reinterpret_cast<const pf::NMITEMACTIVATE*>(nm)->ptAction;
    // The notification gives the point in the list's client coordinates, but the popup menu needs
    // screen coordinates.
    list_.ClientToScreen(&pt);
    owner_.ShowMenu(pt);
}

pf::LRESULT CStandInAlertWnd::OnFlush(pf::WPARAM, pf::LPARAM) {
    owner_.FlushStore();
    return 0;
}

pf::LRESULT CStandInAlertWnd::OnRefresh(pf::WPARAM, pf::LPARAM) {
    owner_.Refill();
    return 0;
}

CStandInAlertControl::CStandInAlertControl(std::shared_ptr<CStandInAlertStore> store)
    : store_(std::move(store)), session_(std::make_shared<CStandInSession>(store_)) {}

CStandInAlertControl::~CStandInAlertControl() = default;

bool CStandInAlertControl::CreateControlWindow(pf::Wnd* parent, const pf::RECT& rect, pf::UINT id) {
    auto w = std::make_unique<CStandInAlertWnd>(*this);
    if (!w->Create(parent, rect, id, pf::WS_CHILD | pf::WS_VISIBLE)) return false;
    store_->AddViewer(w->GetSafeHwnd());
    wnd_ = std::move(w);
    // Must follow the assignment to wnd_: Refill returns at once without a window, and the list
    // would stay blank until the next refresh.
    Refill();
    return true;
}

DispObject CStandInAlertControl::GetSession() { return session_; }

void CStandInAlertControl::AddMenuItem(const std::string& text, int32_t commandId) {
    // Command ids stay unique: adding id 7 again with another text renames the entry in its place.
    for (auto& entry : menu_)
        if (entry.second == commandId) {
            entry.first = text;
            return;
        }
    menu_.emplace_back(text, commandId);
}

void CStandInAlertControl::Fire(int dispId, std::span<const DispValue> args) {
    // The handler may let this control go (its window closed): keep it alive for the call.
    const auto self = shared_from_this();
    // The handler may call Advise and replace sink_ while it runs, so the call goes through a
    // copy.
    const AlertEventSink sink = sink_;
    if (sink) sink(dispId, args);
}

void CStandInAlertControl::PickSymbol(const std::string& symbol) {
    // Set before the event, whose only argument is an empty object: the symbol itself is not
    // passed along.
    selected_ = symbol;
    const DispValue args[] = {DispObject{}};
    Fire(alert_dispid::kEventSymbolSelected, args);
}

bool CStandInAlertControl::PickMenuCommand(int32_t commandId) {
    for (const auto& [text, id] : menu_) {
        if (id != commandId) continue;
        const DispValue args[] = {text, id};
        Fire(alert_dispid::kEventMenuCommand, args);
        // Leaves straight after the handler, which may have changed menu_ and so invalidated the
        // loop's position.
        return true;
    }
    return false;
}

void CStandInAlertControl::ShowMenu(pf::POINT screenPt) {
    if (menu_.empty() || !wnd_) return;
    pf::Menu popup;
    for (const auto& [text, id] : menu_) popup.AppendMenu(pf::MF_STRING, static_cast<uint32_t>(id), text);
    // The entries are the hosting window's commands: the control has no handlers to ask.
    const pf::UINT cmd = pf::TrackPopupMenu(popup, pf::TPM_RIGHTBUTTON | pf::TPM_RETURNCMD, screenPt, nullptr);
    // TPM_RETURNCMD makes the call return the chosen id, or 0 when the menu is dismissed. An entry
    // with id 0 could therefore not be told from a dismissal.
    if (cmd != 0) PickMenuCommand(static_cast<int32_t>(cmd));
}

void CStandInAlertControl::Refill() {
    if (!wnd_ || !wnd_->IsWindow()) return;
    pf::ListCtrl& list = wnd_->List();
    // The rows are rebuilt from a fresh copy of the store rather than patched. A list with three
    // symbols takes three rows, each repeating its name and id.
    list.DeleteAllItems();
    for (const auto& l : store_->Lists()) {
        const std::string id = std::to_string(l.id);
        // A list without symbols still shows its name.
        const size_t rows = std::max<size_t>(l.symbols.size(), 1);
        for (size_t i = 0; i < rows; ++i) {
            // Inserting at the current count appends, which keeps the store's order on screen.
            const int item = list.InsertItem(list.GetItemCount(), l.name);
            list.SetItemText(item, CStandInAlertWnd::kColId, id);
            list.SetItemText(item, CStandInAlertWnd::kColSymbol, i < l.symbols.size() ? l.symbols[i] : "");
        }
    }
}

std::string CStandInAlertControl::SessionUserName() const { return session_->UserName(); }
bool CStandInAlertControl::SessionHasToken() const { return session_->HasToken(); }
