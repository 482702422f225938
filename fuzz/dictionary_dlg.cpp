// Opens the function dictionary on an arbitrary "dictionary.ini": the input up to its first
// NUL is the dictionary, the rest the search pattern. Every category and name is chosen, the
// search runs, every result row is chosen, and each choice's call template is composed.
// link: hotkeys shell shell_controls chartdata res platform_ui_dlg platform_ui_doc platform_ui_controls platform_ui platform_gdi platform_base
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "hotkeys/DictionaryDlg.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/dlg/ModalHost.h"
#include "res/ResourceIds.h"
#include "res/Resources.h"
#include "shell/IniFile.h"

namespace {

constexpr int kMaxChoices = 64;   // keeps one input fast whatever its size

void Choose(pf::Wnd& page, pf::ListBox& box, int index, pf::UINT id) {
    box.SetCurSel(index);
    page.SendMessage(pf::WM_COMMAND, pf::MAKEWPARAM(id, pf::LBN_SELCHANGE),
                     box.GetSafeHwnd().ToLParam());
}

void Exercise(CDictionaryDlg& dlg, const std::string& pattern) {
    CDictCategoryPage& cat = dlg.m_pageCategory;
    for (int c = 0; c < cat.m_listCategory.GetCount() && c < kMaxChoices; ++c) {
        Choose(cat, cat.m_listCategory, c, IDC_DICT_CATEGORY);
        for (int n = 0; n < cat.m_listName.GetCount() && n < kMaxChoices; ++n) {
            Choose(cat, cat.m_listName, n, IDC_DICT_NAME);
            if (cat.m_listParams.GetItemCount() > 19) std::abort();
            if (cat.ComposeSelection().empty()) std::abort();
        }
    }
    if (!dlg.m_sheet.SetActivePage(&dlg.m_pageFind)) return;
    CDictFindPage& find = dlg.m_pageFind;
    find.m_editSearch.SetWindowText(pattern);
    find.Search();
    for (int r = 0; r < find.m_listResult.GetItemCount() && r < kMaxChoices; ++r) {
        find.m_listResult.SetItemState(r, pf::LVIS_SELECTED | pf::LVIS_FOCUSED, pf::LVIS_SELECTED | pf::LVIS_FOCUSED);
        if (find.m_listParams.GetItemCount() > 19) std::abort();
        if (find.ComposeSelection().empty()) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static pf::MessageLoop* loop = [] {
        auto* l = new pf::MessageLoop();
        res::RegisterAll();
        pf::BindModalUiThread();
        return l;
    }();
    const char* text = reinterpret_cast<const char*>(data);
    const char* nul = size ? static_cast<const char*>(std::memchr(text, 0, size)) : nullptr;
    g_DictionaryIni.LoadFromText(std::string_view(text, nul ? static_cast<size_t>(nul - text) : size));
    const std::string pattern = nul ? std::string(nul + 1, text + size) : std::string();

    CDictionaryDlg dlg(nullptr);
    pf::ScopedModalResponder responder([&](pf::ModalRequest& req) -> pf::INT_PTR {
        if (req.dialog != &dlg) return pf::ModalDefaultResult(req);
        Exercise(dlg, pattern);
        dlg.EndDialog(pf::IDCANCEL);
        return pf::kModalRunLoop;
    });
    dlg.DoModal();
    loop->PumpPending();
    return 0;
}
