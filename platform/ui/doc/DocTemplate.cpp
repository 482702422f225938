/*
 * Opens, tracks and closes documents by kind. A command reaches DocWinApp, which passes it to the
 * one DocManager; that picks a template by path or takes the first, and the template builds
 * document, frame and view, then reads the file or starts an untitled document. Templates own
 * their documents, while frames free themselves once created, so the opening steps hold back
 * auto-deletion until the outcome is known. A thread-local flag carries from manager to template
 * whether the user chose the file. Recent paths are kept in a list that is read from and written
 * to the profile.
 */
#include "platform/ui/doc/DocTemplate.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <utility>

#include "platform/base/Profile.h"
#include "platform/ui/dlg/CommonDialogs.h"
#include "platform/ui/doc/Document.h"
#include "platform/ui/doc/Frame.h"
#include "platform/ui/doc/MDI.h"
#include "platform/ui/doc/View.h"

namespace pf {

namespace {

// Set while the document manager opens a file the user chose ("ファイル > 開く", the recent
// files): a document that refuses it keeps no window. A layout's documents open through the
// template itself, and a refused one still opens its window from the defaults.
thread_local bool t_openingUserFile = false;

// Compares byte by byte without normalizing, so a relative and an absolute path to one file count
// as different.
bool SamePath(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    // The casts matter: tolower is undefined for negative values, which a plain char can hold for
    // bytes above 0x7F.
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// An empty tail matches nothing, so a kind without an extension does not claim every path. For
// "C:/A.STO" and ".sto" the last four characters, ".STO", are compared.
bool EndsWithNoCase(std::string_view s, std::string_view tail) {
    return !tail.empty() && s.size() >= tail.size() && SamePath(s.substr(s.size() - tail.size()), tail);
}

// Returns a reference to the pointer so that DocManager's constructor and destructor can set and
// clear it.
DocManager*& TheManager() {
    static DocManager* m = nullptr;
    return m;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// DocTemplate

DocTemplate::DocTemplate(UINT resourceId, DocFactory doc, FrameFactory frame, ViewFactory view)
    : resourceId_(resourceId), doc_(std::move(doc)), frame_(std::move(frame)), view_(std::move(view)) {}

// docs_ is destroyed after this body, so every link back to the template is cleared while all the
// documents still exist.
DocTemplate::~DocTemplate() {
    // Documents still open go without their frames' help (the process is ending).
    for (auto& d : docs_) d->m_pDocTemplate = nullptr;
}

bool DocTemplate::GetDocString(std::string& out, int index) const {
    return pf::GetDocString(resourceId_, index, out);
}

std::string DocTemplate::GetKindName() const {
    std::string s;
    GetDocString(s, docName);
    return s;
}

// Accepts the field with or without its dot: "sto" and ".sto" both give ".sto". An empty result
// means no extension, which MatchDocType and OnFileOpen test for.
std::string DocTemplate::GetExtension() const {
    std::string s;
    GetDocString(s, filterExt);
    if (!s.empty() && s[0] != '.') s.insert(s.begin(), '.');
    return s;
}

// The returned pointer is borrowed, since docs_ owns the document. A missing factory or a null
// product adds nothing.
Document* DocTemplate::CreateNewDocument() {
    if (!doc_) return nullptr;
    std::unique_ptr<Document> d = doc_();
    if (!d) return nullptr;
    Document* raw = d.get();
    AddDocument(std::move(d));
    return raw;
}

// Takes ownership; doc must not be null, as it is dereferenced at once.
void DocTemplate::AddDocument(std::unique_ptr<Document> doc) {
    doc->m_pDocTemplate = this;
    docs_.push_back(std::move(doc));
}

// Only compares the pointer until a match is found, so a document that is no longer in the list is
// ignored.
void DocTemplate::RemoveDocument(Document* doc) {
    auto it = std::find_if(docs_.begin(), docs_.end(), [&](const auto& p) { return p.get() == doc; });
    if (it == docs_.end()) return;
    // Ownership moves to a local first, so the document's destructor runs after docs_ is
    // consistent again and the template link is cleared.
    std::unique_ptr<Document> dying = std::move(*it);
    docs_.erase(it);
    dying->m_pDocTemplate = nullptr;
}

FrameWnd* DocTemplate::CreateNewFrame(Document* doc, FrameWnd* other) {
    if (!frame_) return nullptr;
    FrameWnd* frame = frame_();
    if (frame == nullptr) return nullptr;
    // Self-deleting only once created: a refused creation destroys the window inside
    // LoadFrame, and the frame must still be ours to free afterwards.
    frame->m_bAutoDelete = false;
    // Set before LoadFrame, so the frame already knows its template while its window is being
    // created.
    frame->docTemplate_ = this;
    CreateContext ctx;
    ctx.m_pCurrentDoc = doc;
    ctx.m_pNewViewClass = view_;
    ctx.m_pNewDocTemplate = this;
    ctx.m_pCurrentFrame = other;
    Wnd* main = AfxGetMainWnd();
    // A MDI child goes into the main frame's client; a floating frame is owned by the main frame.
    const bool isChild = dynamic_cast<MDIChildWnd*>(frame) != nullptr;
    // Both variants carry FWS_ADDTOTITLE; only a frame derived from MDIChildWnd gets WS_CHILD.
    const DWORD style = isChild ? (WS_CHILD | WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE)
                                : (WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE);
    if (!frame->LoadFrame(resourceId_, style, main, &ctx, RECT{0, 0, 0, 0})) {
        delete frame;
        return nullptr;
    }
    // From here the frame frees itself when its window is destroyed, so callers must not delete
    // it.
    frame->m_bAutoDelete = true;
    return frame;
}

void DocTemplate::InitialUpdateFrame(FrameWnd* frame, Document* doc, bool makeVisible) {
    frame->InitialUpdateFrame(doc, makeVisible);
}

// Falls back from the kind name to the framework's untitled string, then to "Untitled". The
// counter is raised before use and never lowered: kind name "Stocks" gives "Stocks1", then
// "Stocks2", even if the first was closed.
void DocTemplate::SetDefaultTitle(Document* doc) {
    std::string base;
    if (!GetDocString(base, docName) || base.empty()) base = LoadString(0xF000);
    if (base.empty()) base = "Untitled";
    doc->SetTitle(base + std::to_string(++untitledCount_));
}

// An open document wins over the extension test. Untitled documents have an empty path and are
// skipped. Any other path still gets yesAttemptForeign, so this version never declines a file.
DocTemplate::Confidence DocTemplate::MatchDocType(const std::string& path, Document** match) {
    *match = nullptr;
    for (auto& d : docs_)
        if (!d->GetPathName().empty() && SamePath(d->GetPathName(), path)) {
            *match = d.get();
            return yesAlreadyOpen;
        }
    const std::string ext = GetExtension();
    if (!ext.empty() && EndsWithNoCase(path, ext)) return yesAttemptNative;
    return yesAttemptForeign;
}

Document* DocTemplate::OpenDocumentFile(const std::string& path, bool makeVisible) {
    // A file the user opens (not a layout's document) that its document refuses opens nothing.
    const bool defaultsWhenRefused = !std::exchange(t_openingUserFile, false);
    Document* doc = CreateNewDocument();
    if (doc == nullptr) return nullptr;
    // While the frame is made the document must not close itself for want of views.
    const bool autoDelete = doc->m_bAutoDelete;
    doc->m_bAutoDelete = false;
    FrameWnd* frame = CreateNewFrame(doc, nullptr);
    doc->m_bAutoDelete = autoDelete;
    if (frame == nullptr) {
        RemoveDocument(doc);
        return nullptr;
    }
    // A box the document shows while it reads lets posted messages through; one may close the
    // frame (a kind with no room for another window closes it so): the document outlives it
    // until it returns, and a frame gone meanwhile opens nothing.
    const HWND h = frame->GetSafeHwnd();
    doc->m_bAutoDelete = false;
    bool ok;
    if (path.empty()) {
        SetDefaultTitle(doc);
        ok = doc->OnNewDocument();
    } else {
        ok = doc->OnOpenDocument(path);
        // Three outcomes: a file that was taken gives the document its path; a refused one from a
        // layout keeps its window under a default title and without the path; a refused one chosen
        // by the user fails.
        if (ok && doc->TookOpenedFile()) doc->SetPathName(path);
        else if (ok && defaultsWhenRefused) SetDefaultTitle(doc);
        else ok = false;   // refused: no window, however often it is tried
    }
    doc->m_bAutoDelete = autoDelete;
    if (Wnd::FromHandle(h) == nullptr) ok = false;
    if (!ok) {
        // The frame goes, and with its last view the document.
        if (Wnd* w = Wnd::FromHandle(h)) w->DestroyWindow();
        // The document may already be gone with its view, so its pointer is only looked up in
        // docs_ and not dereferenced. It is still there if the frame closed while auto-deletion
        // was off.
        if (std::any_of(docs_.begin(), docs_.end(), [&](const auto& p) { return p.get() == doc; }))
            RemoveDocument(doc);
        return nullptr;
    }
    InitialUpdateFrame(frame, doc, makeVisible);
    return doc;
}

// Loops over a copy of the pointers, so a change to docs_ during SaveModified cannot invalidate
// the iteration. The first refusal stops the rest.
bool DocTemplate::SaveAllModified() {
    std::vector<Document*> docs;
    for (auto& d : docs_) docs.push_back(d.get());
    for (Document* d : docs)
        if (!d->SaveModified()) return false;
    return true;
}

// Takes the front document again each round because OnCloseDocument may remove it from docs_. If
// it is still in front it is removed here, so the loop moves on.
void DocTemplate::CloseAllDocuments(bool) {
    while (!docs_.empty()) {
        Document* d = docs_.front().get();
        d->m_bAutoDelete = true;
        d->OnCloseDocument();
        if (!docs_.empty() && docs_.front().get() == d) RemoveDocument(d);   // had no template link
    }
}

// ---------------------------------------------------------------------------------------------
// RecentFileList

RecentFileList::RecentFileList(int size, std::string section, std::string entryFormat)
    : size_(std::max(size, 0)), section_(std::move(section)), entryFormat_(std::move(entryFormat)) {}

// With size 4 and a, b, c, d, adding C gives C, a, b, d; adding e to that gives e, C, a, b. The
// newest spelling of a path is the one kept.
void RecentFileList::Add(const std::string& path) {
    if (path.empty() || size_ == 0) return;
    std::erase_if(entries_, [&](const std::string& e) { return SamePath(e, path); });
    entries_.insert(entries_.begin(), path);
    if (static_cast<int>(entries_.size()) > size_) entries_.resize(static_cast<size_t>(size_));
}

void RecentFileList::Remove(int index) {
    if (index >= 0 && index < static_cast<int>(entries_.size())) entries_.erase(entries_.begin() + index);
}

// Builds the profile key, "File%d" and 3 giving "File3"; names longer than 63 characters are cut.
static std::string EntryName(const std::string& fmt, int n) {
    char buf[64];
    std::snprintf(buf, sizeof buf, fmt.c_str(), n);
    return buf;
}

// Slots count from 1 and empty ones are skipped, so File1 and File3 alone become entries 0 and 1,
// and the next WriteList stores them as File1 and File2.
void RecentFileList::ReadList() {
    entries_.clear();
    for (int i = 1; i <= size_; ++i) {
        std::string v = GetProfileString(section_, EntryName(entryFormat_, i));
        if (!v.empty()) entries_.push_back(v);
    }
}

// Every slot up to size_ is written: with two entries and size 4, File3 and File4 get nullopt in
// place of a path.
void RecentFileList::WriteList() const {
    for (int i = 1; i <= size_; ++i) {
        const std::string name = EntryName(entryFormat_, i);
        if (i <= static_cast<int>(entries_.size()))
            WriteProfileString(section_, name, entries_[static_cast<size_t>(i - 1)]);
        else
            WriteProfileString(section_, name, std::nullopt);
    }
}

void RecentFileList::UpdateMenu(Menu& menu) const {
    // Find the menu (and position) holding the first entry.
    std::vector<Menu*> stack{&menu};
    // Walks the menu tree with an explicit stack and stops after the first menu that holds a
    // recent-file id.
    while (!stack.empty()) {
        Menu* m = stack.back();
        stack.pop_back();
        int first = -1;
        for (int i = 0; i < m->GetMenuItemCount(); ++i) {
            const UINT id = m->GetMenuItemID(i);
            if (id >= ID_FILE_MRU_FIRST && id <= ID_FILE_MRU_LAST) {
                if (first < 0) first = i;
            } else if (Menu* sub = m->GetSubMenu(i)) {
                stack.push_back(sub);
            }
        }
        if (first < 0) continue;
        // The text must be read before the loop below deletes the item.
        const std::string placeholder = m->GetMenuString(static_cast<uint32_t>(first), MF_BYPOSITION);
        // The index stays put because each deletion moves the next item into its place; the first
        // id outside the range ends the run.
        while (first < m->GetMenuItemCount()) {
            const UINT id = m->GetMenuItemID(first);
            if (id < ID_FILE_MRU_FIRST || id > ID_FILE_MRU_LAST) break;
            m->DeleteMenu(static_cast<uint32_t>(first), MF_BYPOSITION);
        }
        // The greyed item keeps a recent-file id in the menu, which is how the next update finds
        // the position again.
        if (entries_.empty()) {
            m->InsertMenu(static_cast<uint32_t>(first), MF_BYPOSITION | MF_STRING | MF_GRAYED, ID_FILE_MRU_FILE1,
                          placeholder.empty() ? "Recent File" : placeholder);
        } else {
            // Entry 0 gets ID_FILE_MRU_FILE1 and the label "&1 ...", entry 1 the next id and "&2
            // ..."; OnOpenRecentFile turns the id back into the index.
            for (size_t i = 0; i < entries_.size(); ++i)
                m->InsertMenu(static_cast<uint32_t>(first + static_cast<int>(i)), MF_BYPOSITION | MF_STRING,
                              ID_FILE_MRU_FILE1 + static_cast<UINT>(i),
                              "&" + std::to_string(i + 1) + " " + MenuLiteral(entries_[i]));
        }
        return;
    }
}

// ---------------------------------------------------------------------------------------------
// DocManager

DocManager::DocManager() {
    // The first manager made becomes the process's one; a later instance does not replace it.
    if (TheManager() == nullptr) TheManager() = this;
}

DocManager::~DocManager() {
    if (TheManager() == this) TheManager() = nullptr;
}

DocManager* GetDocManager() {
    if (TheManager() == nullptr) new DocManager();   // registers itself; ReleaseDocManager frees it
    return TheManager();
}

// The destructor clears the registered pointer, so a second call deletes null, which does nothing,
// and a later GetDocManager makes a new manager.
void ReleaseDocManager() { delete TheManager(); }

void DocManager::AddDocTemplate(std::unique_ptr<DocTemplate> tmpl) {
    if (tmpl) templates_.push_back(std::move(tmpl));
}

DocTemplate* DocManager::FindTemplate(const std::string& kindName) const {
    for (auto& t : templates_)
        if (t->GetKindName() == kindName) return t.get();
    return nullptr;
}

Document* DocManager::OpenDocumentFile(const std::string& path) {
    // An empty path would make the template create an untitled document, so it is turned away
    // here.
    if (path.empty()) return nullptr;
    DocTemplate* best = nullptr;
    DocTemplate::Confidence bestMatch = DocTemplate::noAttempt;
    for (auto& t : templates_) {
        Document* open = nullptr;
        const auto c = t->MatchDocType(path, &open);
        if (c == DocTemplate::yesAlreadyOpen) {
            // Activate the document's frame instead of opening it twice.
            if (View* v = open->GetFirstView())
                if (FrameWnd* f = v->GetParentFrame()) {
                    if (auto* child = dynamic_cast<MDIChildWnd*>(f))
                        child->MDIActivate();
                    else
                        f->SetActiveWindow();
                }
            return open;
        }
        // The strict comparison lets the template registered first win a tie. The search goes on
        // after a native match, since a later template may already have the file open.
        if (c > bestMatch) {
            bestMatch = c;
            best = t.get();
        }
    }
    if (best == nullptr) return nullptr;
    t_openingUserFile = true;
    Document* doc = best->OpenDocumentFile(path, true);
    // Cleared again because OpenDocumentFile is virtual and an override need not consume the flag.
    t_openingUserFile = false;
    return doc;
}

Document* DocManager::OnFileNew(DocTemplate* tmpl) {
    if (tmpl == nullptr) {
        if (templates_.empty()) return nullptr;
        tmpl = templates_.front().get();
    }
    return tmpl->OpenDocumentFile({}, true);
}

Document* DocManager::OnFileOpen() {
    // One entry per extension: kinds that share one are named together in its entry.
    std::vector<std::pair<std::string, std::string>> entries;   // extension, shown name
    for (auto& t : templates_) {
        std::string name;
        const std::string ext = t->GetExtension();
        if (!t->GetDocString(name, filterName) || name.empty() || ext.empty()) continue;
        const std::string pattern = " (*" + ext + ")";
        // Strips a pattern already in the name, as the filter adds its own: "Stocks (*.sto)"
        // becomes "Stocks". A name that is nothing but the pattern is left alone.
        if (name.size() > pattern.size() && name.compare(name.size() - pattern.size(), pattern.size(), pattern) == 0)
            name.resize(name.size() - pattern.size());
        auto same = std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return e.first == ext; });
        if (same == entries.end()) entries.emplace_back(ext, name);
        else same->second += " / " + name;
    }
    std::string filter;
    // Each entry is a label and a pattern, such as "Stocks (*.sto)|*.sto|"; the extra bar added
    // below ends the list.
    for (const auto& [ext, name] : entries) filter += name + " (*" + ext + ")|*" + ext + "|";
    if (!filter.empty()) filter += "|";
    FileDialog dlg(true, {}, {}, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, filter);
    if (dlg.DoModal() != IDOK || dlg.GetPathName().empty()) return nullptr;
    return OpenDocumentFile(dlg.GetPathName());
}

bool DocManager::SaveAllModified() {
    for (auto& t : templates_)
        if (!t->SaveAllModified()) return false;
    return true;
}

void DocManager::CloseAllDocuments(bool endSession) {
    for (auto& t : templates_) t->CloseAllDocuments(endSession);
}

int DocManager::GetOpenDocumentCount() const {
    int n = 0;
    for (auto& t : templates_) n += static_cast<int>(t->GetDocuments().size());
    return n;
}

// Replaces any earlier list. Until this is called there is no list and AddToRecentFileList does
// nothing.
void DocManager::LoadStdProfileSettings(int count) {
    mru_ = std::make_unique<RecentFileList>(count);
    mru_->ReadList();
}

void DocManager::AddToRecentFileList(const std::string& path) {
    if (!mru_) return;
    mru_->Add(path);
    // Written at once, so the new entry does not depend on ExitInstance being reached.
    mru_->WriteList();
}

// ---------------------------------------------------------------------------------------------
// DocWinApp

PF_BEGIN_MESSAGE_MAP(DocWinApp, WinApp)
    ON_COMMAND(ID_FILE_NEW, OnFileNew)
    ON_COMMAND(ID_FILE_OPEN, OnFileOpen)
    ON_COMMAND_EX_RANGE(ID_FILE_MRU_FIRST, ID_FILE_MRU_LAST, OnOpenRecentFile)
    ON_UPDATE_COMMAND_UI(ID_FILE_MRU_FILE1, OnUpdateRecentFileMenu)
    ON_COMMAND(ID_APP_EXIT, OnAppExit)
PF_END_MESSAGE_MAP()

DocWinApp::DocWinApp(std::string appName) : WinApp(std::move(appName)) { GetDocManager(); }

// Deletes the manager and with it the templates and any documents they still own.
DocWinApp::~DocWinApp() { ReleaseDocManager(); }

int DocWinApp::ExitInstance() {
    if (DocManager* dm = GetDocManager(); dm != nullptr && dm->GetRecentFileList() != nullptr)
        dm->GetRecentFileList()->WriteList();
    return WinApp::ExitInstance();
}

void DocWinApp::OnFileNew() { GetDocManager()->OnFileNew(); }
void DocWinApp::OnFileOpen() { GetDocManager()->OnFileOpen(); }

bool DocWinApp::OnOpenRecentFile(UINT id) {
    RecentFileList* mru = GetDocManager()->GetRecentFileList();
    if (mru == nullptr) return false;
    const int index = static_cast<int>(id - ID_FILE_MRU_FIRST);
    if (index >= static_cast<int>(mru->Entries().size())) return false;
    // A copy, because opening the file may change the list and invalidate a reference into it.
    const std::string path = mru->Entries()[static_cast<size_t>(index)];
    if (OpenDocumentFile(path) == nullptr) {
        // A file that no longer opens leaves the list.
        mru->Remove(index);
        mru->WriteList();
    }
    return true;
}

void DocWinApp::OnUpdateRecentFileMenu(CmdUI* ui) {
    RecentFileList* mru = GetDocManager()->GetRecentFileList();
    ui->Enable(mru != nullptr && !mru->Entries().empty());
}

void DocWinApp::OnAppExit() {
    // Posted, not sent, so the window closes from the message loop after this command handler has
    // returned.
    if (m_pMainWnd != nullptr) m_pMainWnd->PostMessage(WM_CLOSE);
}

}  // namespace pf
