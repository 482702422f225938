/*
 * Carries a document through new, open, save and close while keeping its title, path, modified
 * flag and list of attached views in step with the frames that show it. Save commands run through
 * DoSave to OnSaveDocument, which has Serialize fill an archive in memory before the disk is
 * touched; loading runs the same Serialize over bytes read beforehand. Failures of either leave
 * their words in m_strLastError and go to one message box routine. Closing destroys the frames,
 * and closing_ stops the views that detach meanwhile from starting a second close.
 */
#include "platform/ui/doc/Document.h"

#include <unistd.h>

#include <algorithm>

#include "platform/base/File.h"
#include "platform/ui/Resource.h"
#include "platform/ui/dlg/CommonDialogs.h"
#include "platform/ui/dlg/MessageBox.h"
#include "platform/ui/doc/DocTemplate.h"
#include "platform/ui/doc/Frame.h"
#include "platform/ui/doc/View.h"

namespace pf {

namespace {

// Cuts after the last slash: "/data/a.cfg" gives "a.cfg". A path without a slash comes back whole,
// and one ending in a slash gives an empty string.
std::string FileNameOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// An empty string from LoadString counts as a missing resource, so the fallback keeps message
// boxes from showing blank text.
std::string StringOr(UINT id, const char* fallback) {
    std::string s = LoadString(id);
    return s.empty() ? std::string(fallback) : s;
}

}  // namespace

PF_BEGIN_MESSAGE_MAP(Document, CmdTarget)
    ON_COMMAND(ID_FILE_SAVE, OnFileSave)
    ON_COMMAND(ID_FILE_SAVE_AS, OnFileSaveAs)
    ON_COMMAND(ID_FILE_CLOSE, OnFileClose)
PF_END_MESSAGE_MAP()

Document::Document() = default;

Document::~Document() {
    // Views still attached forget the document (it must not be reached through them).
    for (View* v : views_) v->m_pDocument = nullptr;
}

// The frames are reached through the views, so a title set before the first AddView reaches no
// frame here; OnChangedViewList refreshes the frame titles when a view joins. A frame holding
// several views is refreshed once per view.
void Document::SetTitle(const std::string& title) {
    m_strTitle = title;
    for (View* v : views_)
        if (FrameWnd* f = v->GetParentFrame()) f->OnUpdateFrameTitle(true);
}

void Document::SetPathName(const std::string& path, bool addToMRU) {
    m_strPathName = path;
    SetTitle(FileNameOf(path));
    if (addToMRU)
        if (DocManager* dm = GetDocManager()) dm->AddToRecentFileList(path);
}

// A null view or one already in the list is ignored, so a view gets OnUpdate once per
// UpdateAllViews call and a single erase in RemoveView is enough.
void Document::AddView(View* view) {
    if (view == nullptr || std::find(views_.begin(), views_.end(), view) != views_.end()) return;
    views_.push_back(view);
    view->m_pDocument = this;
    OnChangedViewList();
}

// Removing the last view can delete this document through OnChangedViewList, so that call must
// stay the last statement, and callers must not use the document after it.
void Document::RemoveView(View* view) {
    auto it = std::find(views_.begin(), views_.end(), view);
    if (it == views_.end()) return;
    views_.erase(it);
    view->m_pDocument = nullptr;
    OnChangedViewList();
}

void Document::OnChangedViewList() {
    // While OnCloseDocument is destroying frames, closing_ is set and the emptied list is left
    // alone; the close already under way finishes the job. The return matters because
    // OnCloseDocument may have deleted this object.
    if (views_.empty() && m_bAutoDelete && !closing_) {
        OnCloseDocument();
        return;
    }
    for (View* v : views_)
        if (FrameWnd* f = v->GetParentFrame()) f->OnUpdateFrameTitle(true);
}

void Document::UpdateAllViews(View* sender, LPARAM hint, Object* hintObject) {
    const std::vector<View*> views = views_;   // a view may change the list
    for (View* v : views)
        if (v != sender) v->OnUpdate(sender, hint, hintObject);
}

void Document::Serialize(Archive&) {}

void Document::DeleteContents() {}

// Clearing the path makes the next DoFileSave ask for a file name. The title is left as it was,
// and SaveModified uses it as the name in its question while there is no path.
bool Document::OnNewDocument() {
    DeleteContents();
    m_strPathName.clear();
    SetModifiedFlag(false);
    return true;
}

// Does not store the path: after a true return the caller still has to call SetPathName if the
// document is to carry the file's name.
bool Document::OnOpenDocument(const std::string& path) {
    m_strLastError.clear();
    std::string err;
    // The file is read before DeleteContents, so an unreadable one returns with the present
    // contents and the modified flag untouched.
    auto bytes = ReadFileBytes(path, &err);
    if (!bytes) {
        m_strLastError = err.empty() ? "cannot read " + path : err;
        ReportSaveLoadException(path, nullptr, false);
        return false;
    }
    DeleteContents();
    SetModifiedFlag(true);   // dirty while the contents are half read
    try {
        Archive ar = Archive::ForLoading(*bytes);
        Serialize(ar);
    } catch (const std::exception& e) {   // ArchiveError, or a conversion the archive refused
        // Refused as a whole: the document goes back to its defaults.
        m_strLastError = e.what();
        // Serialize may have filled some members before it threw; clearing again removes that
        // partial state, and the flag is reset so that closing does not offer to save it.
        DeleteContents();
        SetModifiedFlag(false);
        ReportSaveLoadException(path, &e, false);
        return false;
    }
    SetModifiedFlag(false);
    return true;
}

// The modified flag is cleared only after the write succeeded, so after a failure SaveModified
// still asks and the user can try another place.
bool Document::OnSaveDocument(const std::string& path) {
    m_strLastError.clear();
    Archive ar = Archive::ForStoring();
    try {
        Serialize(ar);
    } catch (const ArchiveError& e) {
        m_strLastError = e.what();
        ReportSaveLoadException(path, &e, true);
        return false;
    }
    const IoResult r = WriteFileAtomic(path, ar.Bytes());
    if (!r) {
        m_strLastError = r.error.empty() ? "cannot write " + path : r.error;
        ReportSaveLoadException(path, nullptr, true);
        return false;
    }
    SetModifiedFlag(false);
    return true;
}

// Builds the box in two parts: a general line for load or save, then a reason. With an exception
// the reason depends only on the direction; without one, a failed load is told apart by probing
// the path, existence first, because the read check also fails for a missing file.
void Document::ReportSaveLoadException(const std::string& path, const std::exception* e, bool saving) {
    std::string text = saving ? StringOr(AFX_IDP_FAILED_TO_SAVE_DOC, "Failed to save document.")
                              : StringOr(AFX_IDP_FAILED_TO_OPEN_DOC, "Failed to open document.");
    // The trader reads the framework's text of the kind of failure, in the interface's language;
    // the reader's own words stay in m_strLastError for the logs. Without that text, the words.
    UINT reasonId = 0;
    if (e != nullptr) reasonId = saving ? AFX_IDP_ARCH_GENERIC : AFX_IDP_ARCH_BADINDEX;
    else if (saving) reasonId = AFX_IDP_FILE_GENERIC;
    else if (::access(path.c_str(), F_OK) != 0) reasonId = AFX_IDP_FILE_NOT_FOUND;
    else if (::access(path.c_str(), R_OK) != 0) reasonId = AFX_IDP_FILE_ACCESS_DENIED;
    else reasonId = AFX_IDP_ARCH_BADINDEX;   // read, and refused as a whole
    const std::string name = FileNameOf(path);
    const std::string_view args[] = {name};
    if (const std::string reason = LoadString(reasonId); !reason.empty()) {
        text += "\n" + FormatPositional(reason, args);
    } else {
        const std::string words = e != nullptr ? std::string(e->what()) : m_strLastError;
        if (!words.empty()) text += "\n" + name + ": " + words;
    }
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
}

// A second call during the close returns at once, since destroying a frame can lead back here
// through its views.
void Document::OnCloseDocument() {
    if (closing_) return;
    closing_ = true;
    // Destroy the frames first (their views detach), then let the template delete us.
    std::vector<FrameWnd*> frames;
    // Several views can share one frame, so each frame is collected once. The list is built before
    // anything is destroyed because detaching views shrink views_.
    for (View* v : views_)
        if (FrameWnd* f = v->GetParentFrame(); f != nullptr && std::find(frames.begin(), frames.end(), f) == frames.end())
            frames.push_back(f);
    // Handles are kept in place of pointers because destroying one frame, or PreCloseFrame, may
    // take another with it; FromHandle then finds no window and the entry is skipped.
    std::vector<HWND> handles;
    for (FrameWnd* f : frames) handles.push_back(f->GetSafeHwnd());
    for (HWND h : handles)
        if (Wnd* w = Wnd::FromHandle(h)) {
            if (auto* f = dynamic_cast<FrameWnd*>(w)) PreCloseFrame(f);
            w->DestroyWindow();
        }
    DeleteContents();
    if (m_pDocTemplate != nullptr && m_bAutoDelete) {
        m_pDocTemplate->RemoveDocument(this);   // deletes this
        // No member may be touched from here on. The flag is reset below only for a document that
        // survives its close, so that it can be closed again later.
        return;
    }
    closing_ = false;
}

// True means the caller may go on and close. Answering No leaves the modified flag set, so a
// further call before the close asks again.
bool Document::SaveModified() {
    if (!IsModified()) return true;
    std::string name = m_strPathName.empty() ? m_strTitle : FileNameOf(m_strPathName);
    if (name.empty()) name = StringOr(AFX_IDS_UNTITLED, "Untitled");
    std::string prompt = LoadString(AFX_IDP_ASK_TO_SAVE);
    if (prompt.empty()) prompt = "Save changes to %1?";
    const std::string_view args[] = {name};
    const std::string text = FormatPositional(prompt, args);
    switch (AfxMessageBox(text, MB_YESNOCANCEL | MB_ICONEXCLAMATION)) {
        case IDYES:
            // A cancelled save dialog or a failed write also gives false, which keeps the document
            // open with its changes.
            return DoFileSave();
        case IDNO:
            return true;
        default:
            return false;   // Cancel (and any unexpected answer) keeps the document open
    }
}

bool Document::DoFileSave() { return DoSave(m_strPathName, true); }

bool Document::DoSave(const std::string& path, bool replace) {
    std::string target = path;
    if (target.empty() || !replace) {
        // The template supplies the dialog's defaults. With the name "Charts" and the extension
        // ".cht", the filter becomes "Charts|*.cht||" and the default extension, less its dot,
        // "cht". Without a template both stay empty.
        std::string ext, filter;
        if (m_pDocTemplate != nullptr) {
            ext = m_pDocTemplate->GetExtension();
            std::string name;
            if (m_pDocTemplate->GetDocString(name, filterName) && !name.empty() && !ext.empty())
                filter = name + "|*" + ext + "||";
        }
        FileDialog dlg(false, ext.empty() ? std::string() : ext.substr(1),
                       m_strPathName.empty() ? m_strTitle : m_strPathName, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                       filter);
        // Cancelling or leaving the name empty ends here with nothing written and the path
        // unchanged.
        if (dlg.DoModal() != IDOK || dlg.GetPathName().empty()) return false;
        target = dlg.GetPathName();
    }
    if (!OnSaveDocument(target)) return false;
    if (replace || path.empty()) SetPathName(target);
    return true;
}

// Only the last frame leads to the save question. Views without a parent frame do not count as
// another frame.
bool Document::CanCloseFrame(FrameWnd* frame) {
    // Another frame still shows the document: closing this one loses nothing.
    for (View* v : views_)
        if (FrameWnd* f = v->GetParentFrame(); f != nullptr && f != frame) return true;
    return SaveModified();
}

void Document::OnFileSave() { DoFileSave(); }
void Document::OnFileSaveAs() { DoSave(m_strPathName, false); }
// OnCloseDocument may delete this object, so nothing may follow it in the handler.
void Document::OnFileClose() {
    if (SaveModified()) OnCloseDocument();
}

}  // namespace pf
