#pragma once
// Document: the data of one window (its settings, stored in its own file through an Archive).
// A document belongs to its template (which owns it), has one or more views and takes
// commands after its active view (view -> document -> frame -> main frame -> application).
//
// Life: the template makes it (OnNewDocument or OnOpenDocument), frames and views attach
// with AddView; when its last view goes, or OnCloseDocument runs, it closes its frames and
// its template deletes it: code must not touch a document after OnCloseDocument.
//
// Files: OnOpenDocument reads the whole file and runs Serialize on it; an ArchiveError (or an
// unreadable file) refuses the file as a whole, keeps the document at its defaults and
// reports it with a message box. OnSaveDocument writes through WriteFileAtomic, so a failed
// save leaves the old file whole.
//
// Threading: the user-interface thread only.
#include <exception>
#include <string>
#include <vector>

#include "platform/archive/Archive.h"
#include "platform/ui/CmdTarget.h"

namespace pf {

class View;
class FrameWnd;
class DocTemplate;

class Document : public CmdTarget {
public:
    Document();
    ~Document() override;

    // ---- identity ----
    const std::string& GetTitle() const { return m_strTitle; }
    virtual void SetTitle(const std::string& title);   // retitles the frames
    const std::string& GetPathName() const { return m_strPathName; }
    // Sets the path and the title (the file's name); adds it to the recent-file list.
    virtual void SetPathName(const std::string& path, bool addToMRU = true);
    DocTemplate* GetDocTemplate() const { return m_pDocTemplate; }

    bool IsModified() const { return m_bModified; }
    virtual void SetModifiedFlag(bool modified = true) { m_bModified = modified; }

    // ---- views ----
    void AddView(View* view);
    void RemoveView(View* view);
    const std::vector<View*>& GetViews() const { return views_; }
    View* GetFirstView() const { return views_.empty() ? nullptr : views_.front(); }
    // OnUpdate of every view but the sender.
    void UpdateAllViews(View* sender, LPARAM hint = 0, Object* hintObject = nullptr);

    // ---- the framework's operations ----
    virtual void Serialize(Archive& ar);
    virtual void DeleteContents();
    virtual bool OnNewDocument();
    virtual bool OnOpenDocument(const std::string& path);
    // False when the last OnOpenDocument went on without the file (a refused file, the
    // document starting from its defaults): the file then names no document and joins no
    // recent-files list.
    virtual bool TookOpenedFile() const { return true; }
    virtual bool OnSaveDocument(const std::string& path);
    // Closes every frame showing the document, then the template deletes it.
    virtual void OnCloseDocument();
    // Asks "save changes?" when modified: Yes saves (false when that fails), No discards,
    // Cancel returns false. Unmodified: true at once.
    virtual bool SaveModified();
    // Saves to `path`, or asks for a name (the save dialog) when it is empty or `replace`
    // is false (save as). True when written.
    virtual bool DoSave(const std::string& path, bool replace = true);
    bool DoFileSave();
    // May the frame close? The last frame of a modified document asks SaveModified.
    virtual bool CanCloseFrame(FrameWnd* frame);
    virtual void PreCloseFrame(FrameWnd* frame) {}
    // Shows a failed load or save (AFX_IDP_FAILED_TO_OPEN_DOC / _SAVE_DOC with the reason).
    virtual void ReportSaveLoadException(const std::string& path, const std::exception* e, bool saving);
    // The view list changed: the last view gone closes the document (m_bAutoDelete).
    virtual void OnChangedViewList();

    bool m_bAutoDelete = true;
    // The last failure of OnOpenDocument / OnSaveDocument, for callers and tests.
    std::string m_strLastError;

protected:
    void OnFileSave();
    void OnFileSaveAs();
    void OnFileClose();
    PF_DECLARE_MESSAGE_MAP()

private:
    friend class DocTemplate;
    std::string m_strTitle;
    std::string m_strPathName;
    DocTemplate* m_pDocTemplate = nullptr;
    bool m_bModified = false;
    bool closing_ = false;
    std::vector<View*> views_;
};

}  // namespace pf
