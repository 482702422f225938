/*
 * Builds the world each document test runs in and takes it down again. SetUp registers the shared
 * resources, points the profile at a fresh temporary folder, then creates the application before
 * its main frame; TearDown closes the documents, then the frame, then the application. Tests add
 * document kinds through AddTemplate and script modal answers through Respond, which also collects
 * the requests. Commands travel through the message maps, and the handlers for the shared command
 * write to one process-wide log that shows the order in which they were reached.
 */
#include "DocTestUtil.h"

#include <unistd.h>

#include <atomic>

#include "platform/ui/doc/DocIds.h"

namespace doctest {

std::vector<std::string>& RouteLog() {
    static std::vector<std::string> log;
    return log;
}

void RegisterTestResources() {
    static bool done = false;
    // SetUp calls this for each test, but the registrations last for the whole process, so later
    // calls return here.
    if (done) return;
    done = true;
    static const pf::StringEntry strings[] = {
        {IDR_MAIN, "Kestrel Test"},
        {IDR_TEST, "\nTest\nTest\nTest Files (*.tst)\n.tst\nTest.Document\nTest Document"},
        {IDR_OTHER, "\nOther\nOther\nOther Files (*.oth)\n.oth\nOther.Document\nOther Document"},
        {pf::ID_INDICATOR_CAPS, "CAP"},
        {pf::ID_INDICATOR_NUM, "NUM"},
        {pf::AFX_IDP_ASK_TO_SAVE, "Save changes to %1?"},
        {pf::AFX_IDP_FAILED_TO_OPEN_DOC, "Failed to open document."},
    };
    pf::RegisterStrings(strings);
    pf::MenuTemplate mainMenu{IDR_MAIN,
                              {pf::MenuPopup("&File", {pf::MenuItem(pf::ID_FILE_NEW, "&New"),
                                                       pf::MenuItem(pf::ID_FILE_OPEN, "&Open"),
                                                       pf::MenuSeparator(),
                                                       pf::MenuItem(pf::ID_FILE_MRU_FILE1, "Recent File"),
                                                       pf::MenuItem(pf::ID_APP_EXIT, "E&xit")}),
                               pf::MenuPopup("&Tools", {pf::MenuItem(ID_SHARED, "&Shared"),
                                                        pf::MenuItem(ID_DOC_CHECK, "&Checked"),
                                                        pf::MenuItem(ID_NOBODY, "&Nobody"),
                                                        pf::MenuItem(ID_MAIN_ONLY, "&Main")}),
                               pf::MenuPopup("&Window", {pf::MenuItem(pf::ID_WINDOW_CASCADE, "&Cascade"),
                                                         pf::MenuItem(pf::ID_WINDOW_TILE_HORZ, "&Tile")})}};
    pf::RegisterMenu(mainMenu);
    // Copied before "&View" is appended, so the main frame's menu lacks that popup while the
    // child's has all of the main menu plus it. The id must change too, or the copy would be
    // registered under IDR_MAIN.
    pf::MenuTemplate childMenu = mainMenu;
    childMenu.id = IDR_TEST;
    childMenu.items.push_back(pf::MenuPopup("&View", {pf::MenuItem(ID_VIEW_ONLY, "&View only")}));
    pf::RegisterMenu(childMenu);
    pf::RegisterMenu(pf::MenuTemplate{IDR_CTX, {pf::MenuPopup("ctx", {pf::MenuItem(ID_VIEW_ONLY, "View only"),
                                                                       pf::MenuItem(ID_NOBODY, "Nobody")})}});
    static const pf::AccelEntry accel[] = {
        {pf::FVIRTKEY | pf::FCONTROL, 'K', ID_SHARED},
        {pf::FVIRTKEY, pf::VK_F5, ID_MAIN_ONLY},
        {pf::FVIRTKEY, 'Q', ID_MAIN_ONLY},
        {pf::FVIRTKEY | pf::FSHIFT, 'Q', ID_MAIN_ONLY},
        {pf::FVIRTKEY, '5', ID_MAIN_ONLY},
    };
    pf::RegisterAccelerators(IDR_MAIN, accel);
    pf::DialogTemplate form;
    form.id = IDD_FORM;
    form.isForm = true;
    form.rect = pf::DlgRect{0, 0, 200, 100};
    form.controls = {
        pf::ControlTemplate{pf::IDC_STATIC, pf::ControlKind::Static, "Name:", {5, 5, 40, 10}, 0, 0, {}},
        pf::ControlTemplate{IDC_NAME, pf::ControlKind::Edit, "", {50, 5, 100, 12}, pf::WS_VISIBLE | pf::WS_TABSTOP, 0, {}},
        pf::ControlTemplate{IDC_QTY, pf::ControlKind::Edit, "", {50, 20, 40, 12}, pf::WS_VISIBLE | pf::WS_TABSTOP, 0, {}},
        pf::ControlTemplate{IDC_KIND, pf::ControlKind::ComboDropList, "", {50, 35, 60, 60}, pf::WS_VISIBLE | pf::WS_TABSTOP, 0, {}},
        pf::ControlTemplate{2000, pf::ControlKind::Custom, "", {5, 60, 20, 20}, 0, 0, "NoSuchClass"},
    };
    pf::RegisterDialog(form);
}

void TestDoc::Serialize(pf::Archive& ar) {
    // There are no field tags, so both branches must keep the same order: a new document stores 7,
    // then "default", and reads them back that way.
    if (ar.IsStoring()) {
        ar << value << name;
    } else {
        ar >> value >> name;
    }
}

// ID_SHARED appears in all five maps, and each handler returns false so that routing goes on to
// the next target. ID_DOC_CHECK has just an update handler, and ID_NOBODY is left out of every
// map.
PF_BEGIN_MESSAGE_MAP(TestDoc, pf::Document)
    ON_COMMAND_EX(ID_SHARED, OnShared)
    ON_UPDATE_COMMAND_UI(ID_DOC_CHECK, OnUpdateCheck)
PF_END_MESSAGE_MAP()

PF_BEGIN_MESSAGE_MAP(TestView, pf::View)
    ON_COMMAND_EX(ID_SHARED, OnShared)
    ON_COMMAND(ID_VIEW_ONLY, OnViewOnly)
PF_END_MESSAGE_MAP()

PF_BEGIN_MESSAGE_MAP(TestChild, pf::MDIChildWnd)
    ON_COMMAND_EX(ID_SHARED, OnShared)
PF_END_MESSAGE_MAP()

PF_BEGIN_MESSAGE_MAP(TestMain, pf::MDIFrameWnd)
    ON_COMMAND_EX(ID_SHARED, OnShared)
    ON_COMMAND(ID_MAIN_ONLY, OnMainOnly)
PF_END_MESSAGE_MAP()

PF_BEGIN_MESSAGE_MAP(TestApp, pf::DocWinApp)
    ON_COMMAND_EX(ID_SHARED, OnShared)
    ON_COMMAND(ID_APP_ONLY, OnAppOnly)
PF_END_MESSAGE_MAP()

void DocFixture::SetUp() {
    RegisterTestResources();
    pf::ResetKeyboardState();
    // The log is static and would otherwise still hold the previous test's entries.
    RouteLog().clear();
    static std::atomic<int> counter{0};
    // The process id separates test runs in parallel, the counter separates fixtures within one
    // process: process 4242 gets kv_doc_test_4242_0, then kv_doc_test_4242_1.
    dir_ = std::filesystem::temp_directory_path() /
           ("kv_doc_test_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
    std::filesystem::create_directories(dir_);
    pf::SetRegistryKey("DocTest", dir_.string());
    pf::SetScreenWorkArea(pf::RECT{0, 0, 1600, 1000});
    app_ = std::make_unique<TestApp>();
    main_ = std::make_unique<TestMain>();
    // A failure here leaves SetUp at once with no responder installed and m_pMainWnd unset;
    // TearDown still runs, so it has to cope with that state.
    ASSERT_TRUE(main_->LoadFrame(IDR_MAIN, pf::WS_OVERLAPPEDWINDOW | pf::WS_VISIBLE | pf::FWS_ADDTOTITLE, nullptr,
                                 nullptr, pf::RECT{0, 0, 800, 600}));
    app_->m_pMainWnd = main_.get();
    // Nobody answers unless a test says so: the default answers (Cancel) stand.
    Respond([](pf::ModalRequest& r) { return pf::ModalDefaultResult(r); });
}

void DocFixture::TearDown() {
    // Done while the frame and the responder still exist, so a prompt raised by closing still gets
    // an answer.
    if (pf::GetDocManager() != nullptr) pf::GetDocManager()->CloseAllDocuments(true);
    if (main_ && main_->IsWindow()) main_->DestroyWindow();
    // This is a plain pointer to what main_ owns; cleared first, it never dangles while the
    // application outlives the frame.
    app_->m_pMainWnd = nullptr;
    main_.reset();
    responder_.reset();
    app_.reset();
    pf::SetRegistryKey({});
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of TearDown.
    std::filesystem::remove_all(dir_, ec);
    pf::ResetKeyboardState();
}

pf::DocTemplate* DocFixture::AddTemplate(pf::UINT id, pf::FrameFactory frame, pf::ViewFactory view) {
    // An empty factory means the default test frame or view. The document is always a TestDoc, so
    // a test with its own document class builds its template itself.
    if (!frame) frame = [] { return new TestChild; };
    if (!view) view = [] { return new TestView; };
    auto t = std::make_unique<pf::MultiDocTemplate>(
        id, [] { return std::make_unique<TestDoc>(); }, std::move(frame), std::move(view));
    // Taken before the move, which leaves t null.
    pf::DocTemplate* raw = t.get();
    app_->AddDocTemplate(std::move(t));
    return raw;
}

void DocFixture::Respond(std::function<pf::INT_PTR(pf::ModalRequest&)> fn) {
    // Assignment alone would build the new responder while the old one still lived and destroy the
    // old one last; resetting first keeps their scopes from overlapping.
    responder_.reset();
    responder_ = std::make_unique<pf::ScopedModalResponder>([this, fn](pf::ModalRequest& r) {
        // Copied before fn runs, since fn may change the request through its reference. Entries
        // accumulate across calls to Respond within a test.
        requests_.push_back(r);
        return fn(r);
    });
}

}  // namespace doctest
