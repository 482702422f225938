/*
 * Lets the user choose which open windows are linked as children of which parent. OnInitDialog
 * copies the open groups into a working registry, and the parent selected in the first list
 * decides what FillLists puts into the child and candidate lists. Adding and removing change the
 * working registry by the window id stored with each list entry, after which the button's handler
 * refills both lists. OnOK passes a snapshot of the working registry to ReplaceBoundGroups;
 * without OnOK the edits are dropped with the dialog.
 */
#include "shell/LinkManagerDlg.h"

#include <cstdio>
#include <string_view>
#include <vector>

#include "platform/ui/controls/ListBox.h"
#include "shell/LinkRegistry.h"

namespace {

// The comparison is exact and case-sensitive, so "chart" does not match "Chart".
bool IsOneOf(std::string_view name, std::initializer_list<std::string_view> names) {
    for (std::string_view n : names)
        if (name == n) return true;
    return false;
}

std::string EntryText(const CLinkedOb& ob) { return std::string(ob.name) + "(" + ob.symbol + ")"; }

// Going through uint32_t keeps a negative id from being sign-extended where uintptr_t has 64 bits:
// -1 is stored as 0xFFFFFFFF, and FromData turns that back into -1.
uintptr_t ToData(int32_t window) { return static_cast<uintptr_t>(static_cast<uint32_t>(window)); }
int32_t FromData(uintptr_t data) { return static_cast<int32_t>(static_cast<uint32_t>(data)); }

// The windows that are only ever children: never listed as parents.
bool ChildOnly(std::string_view name) { return IsOneOf(name, {"Position", "Ticker", "Alerts"}); }

// Whether the group of `candidate` may become a child of the parent `parent`.
bool IsCandidate(const CLinkedOb& parent, const CLinkedOb& candidate) {
    const std::string_view p = parent.name;
    const std::string_view c = candidate.name;
    // Tested first, so these names are offered to an OptionBox parent too, although its own list
    // below does not hold them.
    if (ChildOnly(c)) return true;
    if (p == "OptionBox") return IsOneOf(c, {"MarketView", "Chart", "TickChart", "OptionBox"});
    // For the remaining parents a window is not offered as its own child.
    if (candidate.window == parent.window) return false;
    if (IsOneOf(p, {"Chart", "MarketView", "Ticker", "TickChart"})) return !IsOneOf(c, {"TradeManager", "TopList"});
    // Parents with other names refuse OptionBox as well, which the four names above accept.
    return !IsOneOf(c, {"TradeManager", "TopList", "OptionBox"});
}

}  // namespace

PF_BEGIN_MESSAGE_MAP(CLinkManagerDlg, pf::Dialog)
    ON_LBN_SELCHANGE(IDC_LINK_PARENTS, OnParentChange)
    ON_BN_CLICKED(IDC_LINK_ADD, OnAdd)
    ON_BN_CLICKED(IDC_LINK_ADD_ALL, OnAddAll)
    ON_BN_CLICKED(IDC_LINK_REMOVE, OnRemove)
    ON_BN_CLICKED(IDC_LINK_REMOVE_ALL, OnRemoveAll)
PF_END_MESSAGE_MAP()

CLinkManagerDlg::CLinkManagerDlg(pf::Wnd* parent, CLinkRegistry* registry)
    : pf::Dialog(IDD, parent), m_pRegistry(registry != nullptr ? registry : &g_LinkRegistry) {}

// Defined here, where CLinkRegistry is a complete type: the header only declares it, and the
// unique_ptr needs the full type to delete the working copy.
CLinkManagerDlg::~CLinkManagerDlg() = default;

// Null when the control is absent or is no list box, so callers test the result before using it.
pf::ListBox* CLinkManagerDlg::List(pf::UINT id) { return dynamic_cast<pf::ListBox*>(GetDlgItem(id)); }

bool CLinkManagerDlg::OnInitDialog() {
    const bool focusFirst = pf::Dialog::OnInitDialog();
    m_pWork = std::make_unique<CLinkRegistry>();
    // Oldest first, so that the copy keeps the registry's order; only open windows.
    const std::vector<LinkGroupCopy> groups = m_pRegistry->Snapshot();
    for (auto g = groups.rbegin(); g != groups.rend(); ++g) {
        if (g->parent.bound != 1) continue;
        m_pWork->AddGroup(std::make_unique<CLinkedOb>(g->parent));
        // AddMember puts each child in front, so children are also copied from the back: for A, B
        // it adds B, then A, and the copy lists A, B again.
        for (auto c = g->children.rbegin(); c != g->children.rend(); ++c)
            if (c->bound == 1) m_pWork->AddMember(std::make_unique<CLinkedOb>(*c), g->parent.window);
    }
    if (pf::ListBox* parents = List(IDC_LINK_PARENTS)) {
        for (const LinkGroupCopy& g : m_pWork->Snapshot()) {
            if (ChildOnly(g.parent.name)) continue;
            const int at = parents->AddString(EntryText(g.parent));
            // The id goes to the index AddString returned, which need not be the end of the list;
            // a negative index means there is no entry to attach it to.
            if (at >= 0) parents->SetItemData(at, ToData(g.parent.window));
        }
        if (parents->GetCount() > 0) parents->SetCurSel(0);
    }
    // Must come after SetCurSel, because FillLists reads the selected parent and leaves both lists
    // empty when there is none.
    FillLists();
    return focusFirst;
}

// Returns -1 when no parent is selected, the value a new CLinkedOb holds for no window;
// AddCandidate and RemoveChild then do nothing.
int32_t CLinkManagerDlg::SelectedParent() {
    pf::ListBox* parents = List(IDC_LINK_PARENTS);
    if (parents == nullptr) return -1;
    const int sel = parents->GetCurSel();
    return sel < 0 ? -1 : FromData(parents->GetItemData(sel));
}

void CLinkManagerDlg::FillLists() {
    pf::ListBox* children = List(IDC_LINK_CHILDREN);
    pf::ListBox* names = List(IDC_LINK_NAMES);
    if (children == nullptr || names == nullptr || !m_pWork) return;
    children->ResetContent();
    names->ResetContent();
    const int32_t parentWindow = SelectedParent();
    // Has to live until the end of the method, because `parent` points into it.
    const std::vector<LinkGroupCopy> groups = m_pWork->Snapshot();
    const LinkGroupCopy* parent = nullptr;
    for (const LinkGroupCopy& g : groups)
        if (g.parent.window == parentWindow) parent = &g;
    if (parent == nullptr) return;
    for (const CLinkedOb& c : parent->children) {
        const int at = children->AddString(EntryText(c));
        if (at >= 0) children->SetItemData(at, ToData(c.window));
    }
    for (const LinkGroupCopy& g : groups) {
        if (!IsCandidate(parent->parent, g.parent)) continue;
        bool already = false;
        // Windows that are already children of this parent are left out, so they cannot be picked
        // a second time.
        for (const CLinkedOb& c : parent->children) already = already || c.window == g.parent.window;
        if (already) continue;
        const int at = names->AddString(EntryText(g.parent));
        if (at >= 0) names->SetItemData(at, ToData(g.parent.window));
    }
}

void CLinkManagerDlg::OnParentChange() { FillLists(); }

// Rebuilds the child from its list entry: the text gives name and symbol, the item data the window
// id. The list boxes stay as they are until the caller runs FillLists.
void CLinkManagerDlg::AddCandidate(int index) {
    pf::ListBox* names = List(IDC_LINK_NAMES);
    const int32_t parentWindow = SelectedParent();
    if (names == nullptr || parentWindow == -1 || index < 0 || index >= names->GetCount()) return;
    const std::string text = names->GetText(index);
    const size_t open = text.find('(');
    auto child = std::make_unique<CLinkedOb>();
    child->window = FromData(names->GetItemData(index));
    child->layoutId = child->window;
    child->SetName(text.substr(0, open).c_str());
    // For "Chart(ABC)" the bracket is at 5 and the size is 10, so the symbol is the 10 - 5 - 2 = 3
    // characters from 6, "ABC". "Chart()" gives 0 characters, an empty symbol.
    if (open != std::string::npos && text.size() > open + 1)
        child->SetSymbol(text.substr(open + 1, text.size() - open - 2).c_str());
    child->bound = 1;
    m_pWork->AddMember(std::move(child), parentWindow);
}

void CLinkManagerDlg::RemoveChild(int index) {
    pf::ListBox* children = List(IDC_LINK_CHILDREN);
    const int32_t parentWindow = SelectedParent();
    if (children == nullptr || parentWindow == -1 || index < 0 || index >= children->GetCount()) return;
    if (const auto group = m_pWork->FindGroup(parentWindow)) group->RemoveMember(FromData(children->GetItemData(index)));
}

void CLinkManagerDlg::OnAdd() {
    pf::ListBox* names = List(IDC_LINK_NAMES);
    if (names == nullptr || names->GetCurSel() < 0) return;
    AddCandidate(names->GetCurSel());
    FillLists();
}

void CLinkManagerDlg::OnAddAll() {
    pf::ListBox* names = List(IDC_LINK_NAMES);
    if (names == nullptr) return;
    // AddCandidate does not alter the list box, so count and indexes stay valid through the loop
    // and one FillLists at the end is enough.
    for (int i = 0; i < names->GetCount(); ++i) AddCandidate(i);
    FillLists();
}

void CLinkManagerDlg::OnRemove() {
    pf::ListBox* children = List(IDC_LINK_CHILDREN);
    if (children == nullptr || children->GetCurSel() < 0) return;
    RemoveChild(children->GetCurSel());
    FillLists();
}

void CLinkManagerDlg::OnRemoveAll() {
    pf::ListBox* children = List(IDC_LINK_CHILDREN);
    if (children == nullptr) return;
    for (int i = children->GetCount(); i-- > 0;) RemoveChild(i);
    FillLists();
}

void CLinkManagerDlg::OnOK() {
    if (m_pWork) {
        // The snapshot must be taken before the base class closes the dialog, and it replaces
        // children only: the registry's own parent records keep their place and symbol.
        m_pRegistry->ReplaceBoundGroups(m_pWork->Snapshot());
        if (m_pRegistry == &g_LinkRegistry) SaveLinkRegistryFile("LinkManager.txt");
    }
    pf::Dialog::OnOK();
}

int RunLinkManagerDialog(pf::Wnd* parent) {
    CLinkManagerDlg dlg(parent);
    return static_cast<int>(dlg.DoModal());
}
