#pragma once
// Document templates: what makes one window kind (a document class, a frame class and a view
// class under one resource id whose document string names the kind), the application's list
// of them (DocManager), the recent-file list and DocWinApp, the application base that carries
// the standard file commands.
//
// A template's resource id names the document string (seven '\n' fields: window title, kind
// name, file-new name, filter name, extension, type id, type name), the frame's menu and its
// accelerators. Frames and views are made with `new` by the factories and delete themselves
// when destroyed; documents are owned by their template.
//
// Threading: the user-interface thread only.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/CmdTarget.h"
#include "platform/ui/Resource.h"
#include "platform/ui/WinApp.h"

namespace pf {

class Document;
class FrameWnd;
class View;
struct CreateContext;

using DocFactory = std::function<std::unique_ptr<Document>()>;
using FrameFactory = std::function<FrameWnd*()>;   // a `new` frame; it deletes itself
using ViewFactory = std::function<View*()>;        // a `new` view; it deletes itself

class DocTemplate : public CmdTarget {
public:
    enum Confidence { noAttempt, maybeAttemptForeign, maybeAttemptNative, yesAttemptForeign,
                      yesAttemptNative, yesAlreadyOpen };

    DocTemplate(UINT resourceId, DocFactory doc, FrameFactory frame, ViewFactory view);
    ~DocTemplate() override;

    UINT GetResourceID() const { return resourceId_; }
    // Field `index` of the document string (docName is the kind name, filterExt the extension).
    bool GetDocString(std::string& out, int index) const;
    std::string GetKindName() const;
    std::string GetExtension() const;   // with its dot (".sto"), empty when none

    // Opens `path` in a new document (an empty path: a new untitled document) with a new
    // frame; null when the document refuses the file or a window cannot be made.
    virtual Document* OpenDocumentFile(const std::string& path, bool makeVisible = true);
    Document* CreateNewDocument();
    virtual FrameWnd* CreateNewFrame(Document* doc, FrameWnd* other);
    virtual void InitialUpdateFrame(FrameWnd* frame, Document* doc, bool makeVisible = true);
    // "Stocks1", "Stocks2" ... (the untitled counter of the template).
    virtual void SetDefaultTitle(Document* doc);
    // yesAlreadyOpen (with *match) when a document of this template has the path (compared
    // without regard to case), yesAttemptNative when the extension matches.
    virtual Confidence MatchDocType(const std::string& path, Document** match);

    const std::vector<std::unique_ptr<Document>>& GetDocuments() const { return docs_; }
    void AddDocument(std::unique_ptr<Document> doc);
    // Deletes the document (the end of OnCloseDocument).
    void RemoveDocument(Document* doc);
    bool SaveAllModified();
    void CloseAllDocuments(bool endSession);

    // The frame class made by CreateNewFrame (the floating or the MDI variant).
    void SetFrameFactory(FrameFactory f) { frame_ = std::move(f); }
    const ViewFactory& GetViewFactory() const { return view_; }

protected:
    UINT resourceId_;
    DocFactory doc_;
    FrameFactory frame_;
    ViewFactory view_;
    std::vector<std::unique_ptr<Document>> docs_;
    UINT untitledCount_ = 0;
};

// Many documents at once, each in its own frame (the kind every window uses).
class MultiDocTemplate : public DocTemplate {
public:
    using DocTemplate::DocTemplate;
};

// The recent-file list: newest first, `size` entries, kept in the profile section
// "Recent File List" as File1..FileN.
class RecentFileList {
public:
    explicit RecentFileList(int size = 4, std::string section = "Recent File List",
                            std::string entryFormat = "File%d");
    void Add(const std::string& path);      // to the front; an existing entry moves up
    void Remove(int index);
    int GetSize() const { return size_; }
    const std::vector<std::string>& Entries() const { return entries_; }
    void ReadList();
    void WriteList() const;
    // Replaces the ID_FILE_MRU_FILE1.. items of `menu` by "&1 path" entries (a greyed
    // placeholder when the list is empty).
    void UpdateMenu(Menu& menu) const;

private:
    int size_;
    std::string section_;
    std::string entryFormat_;
    std::vector<std::string> entries_;
};

// The application's templates, in registration order.
class DocManager {
public:
    DocManager();
    ~DocManager();
    void AddDocTemplate(std::unique_ptr<DocTemplate> tmpl);
    const std::vector<std::unique_ptr<DocTemplate>>& GetTemplates() const { return templates_; }
    DocTemplate* FindTemplate(const std::string& kindName) const;   // exact name
    // An already-open document is activated (its first view's frame) and returned;
    // otherwise the best matching template opens it. Opened files join the recent list.
    Document* OpenDocumentFile(const std::string& path);
    // A new untitled document of the first template (or `tmpl`).
    Document* OnFileNew(DocTemplate* tmpl = nullptr);
    // The open dialog, then OpenDocumentFile.
    Document* OnFileOpen();
    bool SaveAllModified();
    void CloseAllDocuments(bool endSession);
    int GetOpenDocumentCount() const;

    RecentFileList* GetRecentFileList() { return mru_.get(); }
    // Sets up the recent-file list of `count` entries and reads it from the profile.
    void LoadStdProfileSettings(int count = 4);
    void AddToRecentFileList(const std::string& path);

private:
    std::vector<std::unique_ptr<DocTemplate>> templates_;
    std::unique_ptr<RecentFileList> mru_;
};

// The process's document manager (made by DocWinApp, or on first use). Null after
// ReleaseDocManager.
DocManager* GetDocManager();
void ReleaseDocManager();

// The application base of document programs: the standard file commands (new, open, recent
// files, exit) routed to the DocManager.
class DocWinApp : public WinApp {
public:
    explicit DocWinApp(std::string appName = {});
    ~DocWinApp() override;

    DocManager* GetDocManager() const { return pf::GetDocManager(); }
    void AddDocTemplate(std::unique_ptr<DocTemplate> tmpl) { GetDocManager()->AddDocTemplate(std::move(tmpl)); }
    virtual Document* OpenDocumentFile(const std::string& path) { return GetDocManager()->OpenDocumentFile(path); }
    void LoadStdProfileSettings(int count = 4) { GetDocManager()->LoadStdProfileSettings(count); }
    void AddToRecentFileList(const std::string& path) { GetDocManager()->AddToRecentFileList(path); }
    int ExitInstance() override;

protected:
    void OnFileNew();
    void OnFileOpen();
    bool OnOpenRecentFile(UINT id);
    void OnUpdateRecentFileMenu(CmdUI* ui);
    void OnAppExit();
    PF_DECLARE_MESSAGE_MAP()
};

}  // namespace pf
