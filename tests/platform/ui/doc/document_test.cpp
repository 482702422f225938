// Documents through their template: files through the archive, refusals, the save prompt,
// opening an already-open file, the recent-file list.
#include <fstream>
#include <iterator>

#include "DocTestUtil.h"
#include "platform/base/File.h"
#include "platform/ui/dlg/MessageBox.h"

namespace doctest {
namespace {

std::vector<uint8_t> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

class DocumentTest : public DocFixture {};

TEST_F(DocumentTest, SavedDocumentReopensByteForByte) {
    AddTemplate(IDR_TEST);
    auto* doc = static_cast<TestDoc*>(app_->GetDocManager()->OnFileNew());
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->GetTitle(), "Test1");
    doc->value = -123456;
    doc->name = "板情報 USMSFT";
    doc->SetModifiedFlag();
    const std::string path = TempPath("a.tst");
    ASSERT_TRUE(doc->DoSave(path));
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(doc->GetPathName(), path);
    EXPECT_EQ(doc->GetTitle(), "a.tst");

    // What is on disk is exactly the archive of the fields.
    pf::Archive expect = pf::Archive::ForStoring();
    expect << int32_t{-123456} << std::string("板情報 USMSFT");
    const std::vector<uint8_t> bytes = ReadAll(path);
    EXPECT_EQ(bytes, expect.Bytes());

    doc->OnCloseDocument();
    auto* again = static_cast<TestDoc*>(app_->OpenDocumentFile(path));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->value, -123456);
    EXPECT_EQ(again->name, "板情報 USMSFT");
    EXPECT_FALSE(again->IsModified());
    // Saved again unchanged, the file is the same bytes.
    const std::string copy = TempPath("b.tst");
    ASSERT_TRUE(again->OnSaveDocument(copy));
    EXPECT_EQ(ReadAll(copy), bytes);
    EXPECT_TRUE(requests_.empty());
}

TEST_F(DocumentTest, DamagedFileIsRefusedWithMessageAndDefaultsKept) {
    AddTemplate(IDR_TEST);
    // The integer is whole, the string's length claims more bytes than the file has.
    pf::Archive ar = pf::Archive::ForStoring();
    ar << int32_t{99} << std::string("truncated name");
    std::vector<uint8_t> bytes = ar.Bytes();
    bytes.resize(bytes.size() - 5);
    const std::string path = TempPath("bad.tst");
    ASSERT_TRUE(pf::WriteFileAtomic(path, bytes));

    Respond([](pf::ModalRequest&) { return pf::INT_PTR{pf::IDOK}; });
    TestDoc doc;
    doc.value = 5;
    EXPECT_FALSE(doc.OnOpenDocument(path));
    EXPECT_EQ(doc.value, 7);   // back at its defaults, not the 99 read before the damage
    EXPECT_EQ(doc.name, "default");
    EXPECT_FALSE(doc.IsModified());
    ASSERT_EQ(requests_.size(), 1u);
    EXPECT_EQ(requests_[0].kind, pf::ModalKind::MessageBox);
    EXPECT_NE(requests_[0].text.find("Failed to open document."), std::string::npos);
    EXPECT_NE(requests_[0].text.find("bad.tst"), std::string::npos);

    // Through the manager the refused file opens no window and leaves no document.
    requests_.clear();
    EXPECT_EQ(app_->OpenDocumentFile(path), nullptr);
    EXPECT_EQ(app_->GetDocManager()->GetOpenDocumentCount(), 0);
    EXPECT_EQ(main_->MDIGetActive(), nullptr);
    EXPECT_EQ(requests_.size(), 1u);
    // A missing file is refused the same way.
    requests_.clear();
    EXPECT_EQ(app_->OpenDocumentFile(TempPath("missing.tst")), nullptr);
    EXPECT_EQ(requests_.size(), 1u);
}

TEST_F(DocumentTest, SavePromptAnsweredYesNoCancel) {
    AddTemplate(IDR_TEST);
    struct Case {
        pf::INT_PTR answer;
        bool result;
        bool written;
    };
    const Case cases[] = {{pf::IDYES, true, true}, {pf::IDNO, true, false}, {pf::IDCANCEL, false, false}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        auto* doc = static_cast<TestDoc*>(app_->GetDocManager()->OnFileNew());
        ASSERT_NE(doc, nullptr);
        const std::string path = TempPath("p" + std::to_string(n++) + ".tst");
        doc->SetPathName(path, false);
        doc->value = 42;
        doc->SetModifiedFlag();
        requests_.clear();
        Respond([&](pf::ModalRequest&) { return c.answer; });
        EXPECT_EQ(doc->SaveModified(), c.result);
        ASSERT_EQ(requests_.size(), 1u);
        EXPECT_EQ(requests_[0].kind, pf::ModalKind::MessageBox);
        EXPECT_EQ(requests_[0].flags & pf::MB_TYPEMASK, pf::MB_YESNOCANCEL);
        EXPECT_NE(requests_[0].text.find("Save changes to " + std::string("p") + std::to_string(n - 1) + ".tst?"),
                  std::string::npos);
        EXPECT_EQ(pf::FileExists(path), c.written);
        // Closing the frame asks the same question; Cancel keeps the window.
        requests_.clear();
        pf::FrameWnd* frame = doc->GetFirstView()->GetParentFrame();
        const pf::HWND h = frame->GetSafeHwnd();
        doc->SetModifiedFlag();
        frame->SendMessage(pf::WM_CLOSE);
        EXPECT_EQ(pf::Wnd::FromHandle(h) != nullptr, !c.result);
        if (pf::Wnd::FromHandle(h) != nullptr) {
            doc->SetModifiedFlag(false);
            frame->SendMessage(pf::WM_CLOSE);
        }
        EXPECT_EQ(pf::Wnd::FromHandle(h), nullptr);
    }
}

TEST_F(DocumentTest, SaveWithoutPathAsksForName) {
    AddTemplate(IDR_TEST);
    auto* doc = static_cast<TestDoc*>(app_->GetDocManager()->OnFileNew());
    const std::string path = TempPath("chosen.tst");
    Respond([&](pf::ModalRequest& r) -> pf::INT_PTR {
        if (r.kind != pf::ModalKind::FileSave) return pf::IDCANCEL;
        EXPECT_EQ(r.file->defaultExt, "tst");
        r.file->fileName = path;
        return pf::IDOK;
    });
    EXPECT_TRUE(doc->DoFileSave());
    EXPECT_TRUE(pf::FileExists(path));
    EXPECT_EQ(doc->GetPathName(), path);
    // A cancelled save dialog saves nothing.
    Respond([](pf::ModalRequest&) { return pf::INT_PTR{pf::IDCANCEL}; });
    doc->SetModifiedFlag();
    EXPECT_FALSE(doc->DoSave(doc->GetPathName(), false));
    EXPECT_TRUE(doc->IsModified());
}

TEST_F(DocumentTest, OpeningAnOpenFileActivatesItAndRecentListKeepsFour) {
    AddTemplate(IDR_OTHER);
    AddTemplate(IDR_TEST);
    app_->LoadStdProfileSettings(4);
    std::vector<std::string> paths;
    for (int i = 0; i < 5; ++i) {
        TestDoc d;
        d.value = i;
        paths.push_back(TempPath("f" + std::to_string(i) + ".tst"));
        ASSERT_TRUE(d.OnSaveDocument(paths.back()));
    }
    pf::Document* first = app_->OpenDocumentFile(paths[0]);
    ASSERT_NE(first, nullptr);
    // The extension chose the template.
    EXPECT_EQ(first->GetDocTemplate()->GetKindName(), "Test");
    pf::Document* second = app_->OpenDocumentFile(paths[1]);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(main_->MDIGetActive()->GetActiveDocument(), second);
    // Same file (names compared without regard to case): the open one comes to the front.
    std::string upper = paths[0];
    upper.replace(upper.size() - 6, 2, "F0");
    EXPECT_EQ(app_->OpenDocumentFile(upper), first);
    EXPECT_EQ(app_->GetDocManager()->GetOpenDocumentCount(), 2);
    EXPECT_EQ(main_->MDIGetActive()->GetActiveDocument(), first);

    for (int i = 2; i < 5; ++i) ASSERT_NE(app_->OpenDocumentFile(paths[static_cast<size_t>(i)]), nullptr);
    const auto& mru = app_->GetDocManager()->GetRecentFileList()->Entries();
    ASSERT_EQ(mru.size(), 4u);
    EXPECT_EQ(mru[0], paths[4]);
    EXPECT_EQ(mru[3], paths[1]);
    // Stored in the profile, read back by the next start.
    pf::RecentFileList reread(4);
    reread.ReadList();
    EXPECT_EQ(reread.Entries(), mru);
    // The file menu shows them in place of the placeholder.
    pf::Menu menu;
    ASSERT_TRUE(menu.LoadMenu(IDR_MAIN));
    reread.UpdateMenu(menu);
    EXPECT_EQ(menu.GetMenuString(pf::ID_FILE_MRU_FILE1, pf::MF_BYCOMMAND), "&1 " + paths[4]);
    EXPECT_EQ(menu.GetMenuString(pf::ID_FILE_MRU_FILE1 + 3, pf::MF_BYCOMMAND), "&4 " + paths[1]);
    EXPECT_EQ(menu.GetSubMenu(0)->GetMenuItemID(3 + 4), pf::ID_APP_EXIT);

    // A recent entry whose file is gone leaves the list when chosen.
    app_->GetDocManager()->CloseAllDocuments(false);
    std::filesystem::remove(paths[4]);
    Respond([](pf::ModalRequest&) { return pf::INT_PTR{pf::IDOK}; });
    main_->SendMessage(pf::WM_COMMAND, pf::ID_FILE_MRU_FILE1, 0);
    EXPECT_EQ(app_->GetDocManager()->GetRecentFileList()->Entries().size(), 3u);
    main_->SendMessage(pf::WM_COMMAND, pf::ID_FILE_MRU_FILE1, 0);   // now paths[3]
    EXPECT_EQ(app_->GetDocManager()->GetOpenDocumentCount(), 1);
}

TEST_F(DocumentTest, UpdateAllViewsSkipsTheSender) {
    AddTemplate(IDR_TEST);
    pf::Document* doc = app_->GetDocManager()->OnFileNew();
    TestView* view = ViewOf(doc);
    ASSERT_NE(view, nullptr);
    const int before = view->updates;
    doc->UpdateAllViews(nullptr, 1);
    EXPECT_EQ(view->updates, before + 1);
    doc->UpdateAllViews(view, 1);
    EXPECT_EQ(view->updates, before + 1);
}

}  // namespace
}  // namespace doctest
