/*
 * Runs five order-entry windows through one shared view, COrderFormView, which a FormInfo steers
 * and each form completes with its own Layout. OnCreate registers or counts the window and, for
 * forms without template controls, builds them from Layout; later sizes run the same Layout again
 * and move the controls. OnInitialUpdate applies the document's always-on-top flag, and the
 * top-most command writes it back. Layout must therefore give the same controls in the same order
 * at every size. RegisterOrderFormKinds ties each window kind to its document, frames and view.
 */
#include "options/OrderForms.h"
#include "shell/controls/TextRow.h"

#include <algorithm>
#include <utility>

#include "platform/ui/Resource.h"
#include "platform/ui/MessageMap.h"
#include "platform/ui/controls/ComboBox.h"
#include "platform/ui/controls/ControlFactory.h"
#include "platform/ui/controls/ListCtrl.h"
#include "platform/ui/controls/SpinButtonCtrl.h"
#include "platform/ui/dlg/CommonDialogs.h"
#include "platform/ui/doc/Frame.h"
#include "res/ids/OptionForms.h"
#include "shell/ClientApp.h"
#include "shell/PersistFrames.h"
#include "shell/WindowLinks.h"
#include "shell/controls/WindowKinds.h"

// ---- documents ------------------------------------------------------------------------------

COrderFormDoc::COrderFormDoc(const char* what) : m_What(what) { SetStartsFromDefaultsWhenRefused(true); }
COrderFormDoc::~COrderFormDoc() = default;

// The same single int32 is written and read here, in StoreToBytes and in LoadFromBytes, so a
// change of format must be made in all three.
void COrderFormDoc::Serialize(pf::Archive& ar) {
    if (ar.IsStoring()) {
        ar << m_AlwaysOnTop;
        return;
    }
    // The value goes through a local, so the member changes only once the extraction has returned.
    int32_t v = 0;
    ar >> v;
    m_AlwaysOnTop = v;
}

// Puts the flag back to the value a newly built document has, so contents loaded later don't
// inherit the old state.
void COrderFormDoc::DeleteContents() { m_AlwaysOnTop = 0; }

std::vector<uint8_t> COrderFormDoc::StoreToBytes() const {
    pf::Archive ar = pf::Archive::ForStoring();
    ar << m_AlwaysOnTop;
    return ar.Bytes();
}

// The reader callback fills only the local v, and the member is assigned after ReadWholeDocument
// has accepted the bytes. A refused file therefore leaves the flag as it was. m_What is a stored
// pointer, not a copy, so the text given to the constructor must outlive the document; the derived
// classes pass literals.
bool COrderFormDoc::LoadFromBytes(std::span<const uint8_t> bytes, std::string* error) {
    int32_t v = 0;
    if (!ReadWholeDocument(bytes, m_What, [&v](pf::Archive& ar) { ar >> v; }, error)) return false;
    m_AlwaysOnTop = v;
    return true;
}

CStockBoxMutualFundsViewDoc::CStockBoxMutualFundsViewDoc() { SetStartsFromDefaultsWhenRefused(true); }

void CStockBoxMutualFundsViewDoc::Serialize(pf::Archive&) {}

std::vector<uint8_t> CStockBoxMutualFundsViewDoc::StoreToBytes() const { return {}; }

// The callback reads nothing, because a valid file has no content; an empty span matches what
// StoreToBytes produces.
bool CStockBoxMutualFundsViewDoc::LoadFromBytes(std::span<const uint8_t> bytes, std::string* error) {
    return ReadWholeDocument(bytes, "a mutual-fund", [](pf::Archive&) {}, error);
}

// ---- layout helpers ---------------------------------------------------------------------------

namespace {

using pf::ControlKind;

// WS_VISIBLE is left out of these style sets because CreateControls adds it to every control it
// makes. ES_AUTOHSCROLL lets typed text run past the width of a narrow field.
constexpr uint32_t kEdit = pf::WS_BORDER | pf::WS_TABSTOP | pf::ES_AUTOHSCROLL;
constexpr uint32_t kRightLabel = pf::SS_RIGHT;
constexpr uint32_t kCentreLabel = pf::SS_CENTER;
constexpr uint32_t kValue = pf::SS_SUNKEN;
// CBS_DROPDOWNLIST allows a choice from the list only, with no typing, so the items given in the
// layouts are the full set of values.
constexpr uint32_t kDropList = pf::CBS_DROPDOWNLIST | pf::WS_VSCROLL | pf::WS_TABSTOP;

// A window smaller than the form gives empty controls, never negative sizes.
pf::RECT At(int x, int y, int w, int h) { return pf::RECT{x, y, x + std::max(w, 0), y + std::max(h, 0)}; }

// Builds one layout entry. The text and items are taken by value and moved in; items matter only
// for combo boxes, as CreateControls ignores them for other kinds.
OrderFormControl Ctl(pf::UINT id, ControlKind kind, std::string text, uint32_t style, pf::RECT rect,
                     std::vector<std::string> items = {}) {
    return OrderFormControl{id, kind, std::move(text), style, rect, std::move(items)};
}

// A label or value cell of the two quote rows; id 0 leaves the cell empty.
struct Cell {
    // With id 0 the cell makes no control but still takes up its column.
    pf::UINT id;
    const char* label;   // null: an empty sunken value
};

// Places cells from left to right, each width wide with step pixels between. With x0 = 115, width
// = 66 and step = 25 the cells start at 115, 206, 297 and so on.
void AddCells(std::vector<OrderFormControl>& out, std::initializer_list<Cell> cells, int x0, int step, int width,
              int y, int height) {
    int x = x0;
    for (const Cell& c : cells) {
        if (c.id != 0) {
            if (c.label != nullptr)
                out.push_back(Ctl(c.id, ControlKind::Static, c.label, kRightLabel, At(x, y, width, height)));
            else
                out.push_back(Ctl(c.id, ControlKind::Static, "", kValue, At(x, y, width, height)));
        }
        // The advance is outside the id test, so a skipped cell leaves a gap and the cells after
        // it stay lined up with the other row.
        x += width + step;
    }
}

}  // namespace

// ---- the form view ------------------------------------------------------------------------------

PF_BEGIN_MESSAGE_MAP(COrderFormView, CFormViewUpdateWnd)
    ON_COMMAND_EX(ID_FOREX_FONT, OnFontCommand)
    ON_COMMAND_EX(ID_HKE_FONT, OnFontCommand)
    ON_COMMAND_EX(ID_LSE_FONT, OnFontCommand)
    ON_COMMAND_EX(ID_MUTUAL_FUNDS_FONT, OnFontCommand)
    ON_COMMAND_EX(ID_TSE_FONT, OnFontCommand)
    ON_COMMAND_EX(ID_FOREX_COLOR, OnColorCommand)
    ON_COMMAND_EX(ID_HKE_COLOR, OnColorCommand)
    ON_COMMAND_EX(ID_LSE_COLOR, OnColorCommand)
    ON_COMMAND_EX(ID_MUTUAL_FUNDS_COLOR, OnColorCommand)
    ON_COMMAND_EX(ID_TSE_COLOR, OnColorCommand)
    ON_COMMAND_EX(ID_FOREX_TOPMOST, OnTopMostCommand)
    ON_COMMAND_EX(ID_HKE_TOPMOST, OnTopMostCommand)
    ON_COMMAND_EX(ID_LSE_TOPMOST, OnTopMostCommand)
    ON_COMMAND_EX(ID_TSE_TOPMOST, OnTopMostCommand)
PF_END_MESSAGE_MAP()

COrderFormView::COrderFormView(const FormInfo& info) : CFormViewUpdateWnd(info.formId), m_Info(info) {}

// Undoes the count only if OnCreate got as far as adding it. A window whose base creation failed,
// or one that registered instead of counting, must not lower the number.
COrderFormView::~COrderFormView() {
    if (m_bCounted) GetWindowRegistry(m_Info.kind).RemoveCountOnly();
}

// Base creation comes first, and its failure returns before the registry is touched. Controls are
// made last, as they need this window as their parent.
int COrderFormView::OnCreate(pf::CREATESTRUCT* cs) {
    if (CFormViewUpdateWnd::OnCreate(cs) == -1) return -1;
    if (m_Info.topMostCommand != 0) {
        RegisterInKindOrClose(m_Info.kind);
    } else {
        // The form has no top-most command, so it takes no registry slot; m_bCounted tells the
        // destructor that this addition needs its counterpart.
        GetWindowRegistry(m_Info.kind).AddCountOnly();
        m_bCounted = true;
    }
    if (m_Info.createsControls) CreateControls();
    return 0;
}

// Makes the controls at the current client size. Layout is virtual, so this has to run from
// OnCreate, when the derived view is fully built, and not from the base constructor.
void COrderFormView::CreateControls() {
    const pf::RECT rc = GetClientRect();
    for (const OrderFormControl& c : Layout(rc.right - rc.left, rc.bottom - rc.top)) {
        pf::ControlTemplate t;
        t.id = c.id;
        t.kind = c.kind;
        t.text = c.text;
        t.style = c.style | pf::WS_VISIBLE;
        std::unique_ptr<pf::Wnd> w = pf::CreateControlFromTemplate(t, this, c.rect);
        if (!w) continue;
        // The cast picks out the combo boxes; items are added in list order, so an item's index is
        // its position in the layout entry.
        if (auto* combo = dynamic_cast<pf::ComboBox*>(w.get()))
            for (const std::string& item : c.items) combo->AddString(item);
        // The vector owns the control objects, and LayoutControls later pairs its entries with a
        // new layout by index.
        m_Created.push_back(std::move(w));
    }
}

// Recomputes the whole layout from the client size rather than scaling the old places, so rounding
// errors don't build up over repeated resizes.
void COrderFormView::LayoutControls() {
    const pf::RECT rc = GetClientRect();
    const std::vector<OrderFormControl> layout = Layout(rc.right - rc.left, rc.bottom - rc.top);
    if (m_Info.createsControls) {
        // Ids repeat on these forms: the controls go by their place in the list.
        for (size_t i = 0; i < layout.size() && i < m_Created.size(); ++i) m_Created[i]->MoveWindow(layout[i].rect);
    } else {
        // Template controls are found by id, and an id the template lacks is passed over.
        for (const OrderFormControl& c : layout)
            if (pf::Wnd* w = GetDlgItem(c.id)) w->MoveWindow(c.rect);
    }
    Invalidate();
}

// The order matters: the frame is fitted to the form first, the saved flag is applied next, then
// the controls are placed, and SetUpControls runs last on controls that are in position.
void COrderFormView::OnInitialUpdate() {
    CFormViewUpdateWnd::OnInitialUpdate();
    // For the template forms m_bInitialised is still 0 here, so a size message caused by this
    // fitting doesn't move the controls away from their template places.
    ResizeParentToFit(true);
    if (m_Info.topMostCommand != 0)
        if (auto* doc = dynamic_cast<COrderFormDoc*>(GetDocument()))
            SetAlwaysOnTop(doc->m_AlwaysOnTop, g_FloatingWindows.load() != 0);
    if (m_Info.layoutOnceInitialised) {
        // Set before the explicit layout so that later sizes get through OnSize. Forms without
        // layoutOnceInitialised never set it, and IsInitialised stays false for them.
        m_bInitialised = 1;
        LayoutControls();
    }
    SetUpControls();
}

void COrderFormView::OnSize(pf::UINT type, int cx, int cy) {
    CFormViewUpdateWnd::OnSize(type, cx, cy);
    if (m_Info.layoutOnceInitialised && m_bInitialised == 0) return;
    // A size can arrive before OnCreate has made the controls; there is nothing to move then.
    if (m_Info.createsControls && m_Created.empty()) return;
    LayoutControls();
}

// The popup is the first submenu of the loaded menu, so the menu object has to stay in scope until
// tracking ends. A missing resource or submenu shows nothing.
void COrderFormView::OnContextMenu(pf::Wnd*, pf::POINT screenPt) {
    pf::Menu menu;
    if (!menu.LoadMenu(m_Info.contextMenu)) return;
    pf::Menu* popup = menu.GetSubMenu(0);
    if (popup == nullptr) return;
    if (m_Info.topMostCommand != 0) PrepareAlwaysOnTopItem(*popup, m_Info.topMostCommand, g_FloatingWindows.load() != 0);
    // TPM_RETURNCMD makes the call return the chosen id instead of posting it, and 0 when the menu
    // is dismissed. The choice is then sent as WM_COMMAND, so it reaches the same handlers as any
    // other command.
    const pf::UINT cmd = pf::TrackPopupMenu(*popup, pf::TPM_RIGHTBUTTON | pf::TPM_RETURNCMD, screenPt, this);
    if (cmd != 0) SendMessage(pf::WM_COMMAND, cmd, 0);
}

// The message map sends the font ids of all five forms here; the test lets a view act only on its
// own. The chosen font isn't kept in the document, which stores at most the always-on-top flag.
bool COrderFormView::OnFontCommand(pf::UINT id) {
    if (id != m_Info.fontCommand) return false;
    pf::FontDialog dlg(nullptr, pf::CF_EFFECTS | pf::CF_SCREENFONTS, GetParentFrame());
    // Cancelling still counts as handled, and the current font stays.
    if (dlg.DoModal() != pf::IDOK) return true;
    // Kept as a member because a control uses the font it is given without owning it, so the font
    // must live as long as the controls show it.
    m_Font = pf::Font(dlg.GetLogFont());
    for (pf::UINT target : FontTargets()) {
        if (m_Info.createsControls) {
            // Searches the whole list by id, so a target id that occurs twice would have both its
            // controls changed.
            for (const auto& w : m_Created)
                if (w->GetDlgCtrlID() == target) w->SetFont(m_Font, true);
        } else if (pf::Wnd* w = GetDlgItem(target)) {
            w->SetFont(m_Font, true);
        }
    }
    Invalidate();
    return true;
}

bool COrderFormView::OnColorCommand(pf::UINT id) { return id == m_Info.colorCommand; }

// Stores the state that the toggle returns, so the next save carries what the window shows. A form
// whose topMostCommand is 0 matches none of the mapped ids.
bool COrderFormView::OnTopMostCommand(pf::UINT id) {
    if (id != m_Info.topMostCommand) return false;
    const int on = ToggleAlwaysOnTop(g_FloatingWindows.load() != 0);
    if (auto* doc = dynamic_cast<COrderFormDoc*>(GetDocument())) doc->m_AlwaysOnTop = on;
    return true;
}

void COrderFormView::OnDestroy() {
    // Leaves the link group before the base class handles the destruction, while this is still a
    // complete window.
    LeaveLinkGroup(this);
    CFormViewUpdateWnd::OnDestroy();
}

// ---- Hong Kong and Tokyo ----------------------------------------------------------------------

std::vector<OrderFormControl> CExchangeFormView::Layout(int w, int h) const {
    // ExchangeLayout is plain arithmetic on w and h; the pass below also depends on the live
    // labels. When no label needs more room, it gives back the same places.
    std::vector<OrderFormControl> out = ExchangeLayout(w, h);
    // A label of the two quote rows is never narrower than its text (its share of a narrow form
    // wraps "出来高:"): the value after it gives up the difference.
    auto* self = const_cast<CExchangeFormView*>(this);
    // The two tops are those of the quote rows in ExchangeLayout, and 90 is where their first cell
    // starts. Changing either there means changing it here.
    for (const int top : {5, 30}) {
        int x = 90, owed = 0, i = 0;
        for (OrderFormControl& c : out) {
            // The rows are interleaved in the list, but filtering by top keeps each one in
            // left-to-right order. 1043 shares the first row's top and is not one of its label and
            // value pairs.
            if (c.rect.top != top || c.id == 1043) continue;
            // owed is the width that earlier cells took beyond their share. At w = 900 a label has
            // 50 and a value 100; a label needing 70 leaves owed = 20, so its value gets 80 and
            // the next pair starts where it would have. If a cell can't cover the debt it shrinks
            // to 0 and the rest passes on.
            int width = c.rect.right - c.rect.left - owed;
            owed = width < 0 ? -width : 0;
            width = std::max(0, width);
            // Even positions are labels and odd ones values; only labels are measured and may
            // grow.
            if (i++ % 2 == 0)
                if (const pf::Wnd* label = self->GetDlgItem(c.id); label != nullptr && label->GetSafeHwnd() != pf::HWND{}) {
                    const int need = TextWidthOf(*label);
                    if (need > width) {
                        owed += need - width;
                        width = need;
                    }
                }
            c.rect.left = x;
            c.rect.right = x + width;
            x += width;
        }
    }
    return out;
}

// Texts and kinds come from the form template; only the places are given here.
std::vector<OrderFormControl> CExchangeFormView::ExchangeLayout(int w, int h) {
    std::vector<OrderFormControl> out;
    // The kind, text and style given here are fillers, since LayoutControls reads only the id and
    // the rectangle for template forms.
    auto place = [&out](pf::UINT id, pf::RECT r) { out.push_back(Ctl(id, ControlKind::Static, "", 0, r)); };
    place(1043, At(5, 5, 75, 20));
    const pf::UINT row1[] = {1044, 1068, 1070, 1071, 1074, 1076, 1078, 1080, 1082, 1084};
    const pf::UINT row2[] = {1067, 1069, 1073, 1072, 1075, 1077, 1079, 1047, 1083, 1064};
    int x = 90;
    for (int i = 0; i < 10; ++i) {
        // Labels get half the width of values. At w = 900 the five pairs take 150 each, running
        // from 90 to 840.
        const int width = i % 2 == 0 ? w / 18 : w / 9;
        place(row1[i], At(x, 5, width, 20));
        place(row2[i], At(x, 30, width, 20));
        x += width;
    }
    // Six columns plus a fixed 20-pixel one for 1048. At w = 620, g is 100: 1048 covers 200 to 220
    // and 1052 ends at 620, the client edge.
    const int g = (w - 20) / 6;
    place(1045, At(5, 55, g - 5, 20));
    place(1046, At(g, 55, g, 20));
    place(1048, At(2 * g, 55, 20, 20));
    place(1049, At(2 * g + 20, 55, g, 20));
    place(1050, At(3 * g + 20, 55, g, 20));
    place(1051, At(4 * g + 20, 55, g, 20));
    place(1052, At(5 * g + 20, 55, g, 20));
    // Nine columns; the first loses 5 pixels to the left margin so that the second starts at
    // exactly m.
    const int m = (w - 10) / 9;
    place(1053, At(5, 80, m - 5, 20));
    const pf::UINT row4[] = {1054, 1055, 1056, 1057, 1160, 1059, 1060, 1061};
    for (int k = 1; k <= 8; ++k) place(row4[k - 1], At(k * m, 80, m, 20));
    place(1062, At(5, 105, w - 10, 25));
    place(1063, At(5, 130, w - 10, 25));
    // Two halves with a small gap. At w = 610 the left one covers 5 to 298 and the right one 302
    // to 605.
    const int leftWidth = (w - 10) / 2 - 7;
    const int rightX = (w - 10) / 2 + 2;
    place(1217, At(5, 155, leftWidth, 25));
    place(1218, At(rightX, 155, w - 5 - rightX, 25));
    // The lists take all the height below 185; in a lower window At turns the negative height into
    // 0.
    place(107, At(5, 185, leftWidth, h - 185));
    place(108, At(rightX, 185, w - 5 - rightX, h - 185));
    return out;
}

std::vector<pf::UINT> CExchangeFormView::FontTargets() const { return {IDC_XF_LEFT_LIST, IDC_XF_RIGHT_LIST}; }

void CExchangeFormView::SetUpControls() {
    // The grid-line bit is added to the current extended style so that the others are kept.
    for (pf::UINT id : {IDC_XF_LEFT_LIST, IDC_XF_RIGHT_LIST})
        if (auto* list = dynamic_cast<pf::ListCtrl*>(GetDlgItem(id)))
            list->SetExtendedStyle(list->GetExtendedStyle() | pf::LVS_EX_GRIDLINES);
    const std::pair<pf::UINT, std::vector<std::string>> combos[] = {
        {IDC_XF_ORDER_TYPE, {"MKT", "LMT"}},
        {IDC_XF_QUALIFIER, {"AON", "ANY"}},
        {IDC_XF_ROUTE, {"ISLD", "SNET", "SOES"}},
        {IDC_XF_TIF, TifItems()},
        {IDC_XF_ACCOUNT_TYPE, {"CASH", "MGN"}},
    };
    // A combo is filled only when it is empty, so items already there are not doubled; the
    // selection goes back to the first item in either case.
    for (const auto& [id, items] : combos) {
        auto* combo = dynamic_cast<pf::ComboBox*>(GetDlgItem(id));
        if (combo == nullptr) continue;
        if (combo->GetCount() == 0)
            for (const std::string& item : items) combo->AddString(item);
        combo->SetCurSel(0);
    }
    if (auto* spin = dynamic_cast<pf::SpinButtonCtrl*>(GetDlgItem(IDC_XF_SPIN))) {
        spin->SetRange(0, 99);
        spin->SetPos(0);
    }
}

CStockBoxHKEView::CStockBoxHKEView()
    : CExchangeFormView(FormInfo{IDD_FORM_HKE, WindowKind::HKE, IDR_FORM_HKE_CONTEXT, ID_HKE_FONT, ID_HKE_COLOR,
                                 ID_HKE_TOPMOST, false, true}) {}

// The two exchange forms differ in length and order: index 2 is "LOC" here but "GTC" for Tokyo, so
// an index means nothing without its form.
std::vector<std::string> CStockBoxHKEView::TifItems() const { return {"DAY", "MIN", "LOC"}; }

CStockBoxTSEView::CStockBoxTSEView()
    : CExchangeFormView(FormInfo{IDD_FORM_TSE, WindowKind::TSE, IDR_FORM_TSE_CONTEXT, ID_TSE_FONT, ID_TSE_COLOR,
                                 ID_TSE_TOPMOST, false, true}) {}

std::vector<std::string> CStockBoxTSEView::TifItems() const { return {"DAY", "MIN", "GTC", "LOC"}; }

// ---- forex --------------------------------------------------------------------------------------

CStockBoxForexView::CStockBoxForexView()
    : COrderFormView(FormInfo{IDD_FORM_FOREX, WindowKind::Forex, IDR_FORM_FOREX_CONTEXT, ID_FOREX_FONT,
                              ID_FOREX_COLOR, ID_FOREX_TOPMOST, true, false}) {}

std::vector<OrderFormControl> CStockBoxForexView::Layout(int w, int h) const { return ForexLayout(w, h); }

// Rows are stacked from y1 to y9, each computed from the one above, so a change to one row moves
// all those below it. Row heights are fixed in pixels, while the gaps follow h and the widths
// follow w.
std::vector<OrderFormControl> CStockBoxForexView::ForexLayout(int w, int h) {
    std::vector<OrderFormControl> out;
    // The left margin is taken off the width, so the field ends at w / 11, from which x0 leaves a
    // gap of w / 40.
    out.push_back(Ctl(IDC_FOREX_SYMBOL, ControlKind::Edit, "", kEdit, At(h / 50, h / 50, w / 11 - h / 50, 25)));
    const int x0 = w / 11 + w / 40;
    const int y1 = h / 60;
    const int y2 = y1 + 15 + h / 100;
    AddCells(out, {{1093, "HI:"}, {1094, nullptr}, {1097, "Lo:"}, {1187, nullptr}, {1099, "C:"}, {1101, nullptr},
                   {1103, "Op:"}, {1105, nullptr}},
             x0, w / 40, w / 15, y1, 15);
    // The cell with id 0 holds the fourth column open, so "Sz:" stands under "C:".
    AddCells(out, {{1095, "L:"}, {1096, nullptr}, {1098, "O"}, {0, nullptr}, {1100, "Sz:"}, {1102, nullptr},
                   {1104, "Vol:"}, {1106, nullptr}},
             x0, w / 40, w / 15, y2, 15);
    const int y3 = y2 + 15 + h / 100;
    const int y4 = y3 + 27;
    const pf::UINT margins[] = {1107, 1108, 1109};
    const char* marginTexts[] = {"maint", "Initial", "Spread"};
    for (int k = 0; k < 3; ++k)
        out.push_back(Ctl(margins[k], ControlKind::Static, marginTexts[k], kCentreLabel,
                          At(w / 50 + k * (w / 7 + w / 20), y3, w / 7, 25)));
    // These fields reuse the ids of the captions above them. Looking one up by id could not tell
    // the two apart, which is why created controls are matched by list position.
    for (int k = 0; k < 3; ++k)
        out.push_back(Ctl(margins[k], ControlKind::Edit, "", kEdit, At(w / 50 + k * (w / 7 + w / 20), y4, w / 7, 25)));
    const int y5 = y4 + 25 + h / 100;
    const int y6 = y5 + 27;
    // Left edge of column k, shared by captions and fields. At w = 1000 and h = 600 the columns
    // start at 12, 164, 316 and so on.
    auto column = [w, h](int k) { return h / 50 + k * (w / 7 + w / 100); };
    const pf::UINT captions[] = {1113, 1114, 1115, 1116, 1117, 1118};
    const char* captionTexts[] = {"Quantity", "Price", "Order Type", "Price", "Durration", "Route"};
    for (int k = 0; k < 6; ++k)
        out.push_back(Ctl(captions[k], ControlKind::Static, captionTexts[k], kCentreLabel, At(column(k), y5, w / 7, 25)));
    out.push_back(Ctl(1119, ControlKind::Edit, "", kEdit, At(column(0), y6, w / 7, 25)));
    out.push_back(Ctl(1120, ControlKind::Edit, "", kEdit, At(column(1), y6, w / 7, 25)));
    // A drop-down combo's height includes its opened list, so h / 4 sets how far the list can drop
    // and not the height of the closed field.
    out.push_back(Ctl(IDC_FOREX_ORDER_TYPE, ControlKind::ComboDropList, "", kDropList, At(column(2), y6, w / 7, h / 4),
                      {"LIMIT", "STOP", "STOP LIMIT", "MIT", "MARKIT", "MOC", "-oco-MOC", "Or Better"}));
    out.push_back(Ctl(1155, ControlKind::Edit, "", kEdit, At(column(3), y6, w / 7, 25)));
    out.push_back(Ctl(IDC_FOREX_DURATION, ControlKind::ComboDropList, "", kDropList, At(column(4), y6, w / 7, h / 6),
                      {"DAY"}));
    out.push_back(Ctl(1123, ControlKind::Edit, "", kEdit, At(column(5), y6, w / 7, 25)));
    const int y7 = y6 + 25 + h / 40;
    out.push_back(Ctl(1124, ControlKind::PushButton, "BUY", pf::WS_TABSTOP, At(h / 50, y7, w / 6 - h / 50, 25)));
    const pf::UINT buttons[] = {1125, 1126, 1127, 1128};
    const char* buttonTexts[] = {"SELL", "CANCEL", "CHANGE", "COMPLEX"};
    // Starts one gap after BUY, whose right edge is w / 6 because its margin is taken off its
    // width. At w = 1000 that gives 166 + 10 = 176.
    int x = h / 50 + (w / 6 - h / 50) + w / 100;
    for (int k = 0; k < 4; ++k) {
        out.push_back(Ctl(buttons[k], ControlKind::PushButton, buttonTexts[k], pf::WS_TABSTOP, At(x, y7, w / 6, 25)));
        x += w / 6 + w / 100;
    }
    const int y8 = y7 + 25 + h / 60;
    // The captions and the lists under them share half and askX, so each caption stays centred
    // over its list.
    const int half = w / 2 - 10;
    const int askX = 5 + half + w / 100;
    out.push_back(Ctl(33021, ControlKind::Static, "BID", kCentreLabel, At(5, y8, half, 25)));
    out.push_back(Ctl(33022, ControlKind::Static, "ASK", kCentreLabel, At(askX, y8, half, 25)));
    const int y9 = y8 + 25 + h / 60;
    const uint32_t list = pf::WS_BORDER | pf::WS_TABSTOP | pf::LVS_REPORT;
    out.push_back(Ctl(IDC_FOREX_BID_LIST, ControlKind::ListControl, "", list, At(5, y9, half, h / 2 - 10)));
    out.push_back(Ctl(IDC_FOREX_ASK_LIST, ControlKind::ListControl, "", list, At(askX, y9, half, h / 2 - 10)));
    return out;
}

std::vector<pf::UINT> CStockBoxForexView::FontTargets() const { return {IDC_FOREX_BID_LIST, IDC_FOREX_ASK_LIST}; }

// ---- London -------------------------------------------------------------------------------------

CStockBoxLSEView::CStockBoxLSEView()
    : COrderFormView(FormInfo{IDD_FORM_LSE, WindowKind::LSE, IDR_FORM_LSE_CONTEXT, ID_LSE_FONT, ID_LSE_COLOR,
                              ID_LSE_TOPMOST, true, false}) {}

std::vector<OrderFormControl> CStockBoxLSEView::Layout(int w, int h) const { return LondonLayout(w, h); }

// Works down the form row by row like ForexLayout. The position of an entry in the list is what
// ties it to its window, so entries must not be made conditional on the size.
std::vector<OrderFormControl> CStockBoxLSEView::LondonLayout(int w, int h) {
    std::vector<OrderFormControl> out;
    out.push_back(Ctl(IDC_LSE_SYMBOL, ControlKind::Edit, "", kEdit, At(w / 50, h / 50, w / 15, 20)));
    const int x0 = w / 50 + w / 15 + w / 40;
    const int y1 = h / 60;
    const int y2 = y1 + 15 + h / 100;
    AddCells(out, {{1189, "HI:"}, {1190, nullptr}, {1196, "Lo:"}, {1197, nullptr}, {1200, "C:"}, {1201, nullptr},
                   {1202, "Op:"}, {1203, nullptr}, {1204, "T:"}, {1216, nullptr}},
             x0, w / 40, w / 15, y1, 15);
    AddCells(out, {{1191, "L:"}, {1192, nullptr}, {1193, "O"}, {0, nullptr}, {1194, "Sz:"}, {1195, nullptr},
                   {1198, "Vol:"}, {1199, nullptr}},
             x0, w / 40, w / 15, y2, 15);
    const int y3 = y2 + 15 + h / 100;
    // x runs along the order row. At w = 1200 the first field covers 20 to 170 and the second 210
    // to 343.
    int x = w / 60;
    out.push_back(Ctl(1144, ControlKind::Edit, "", kEdit, At(x, y3, w / 8, 25)));
    x += w / 8 + w / 30;
    out.push_back(Ctl(1065, ControlKind::Edit, "", kEdit, At(x, y3, w / 9, 25)));
    x += w / 9;
    // No gap before it: the spin sits flush against the right edge of field 1065.
    out.push_back(Ctl(IDC_LSE_SPIN, ControlKind::Spin, "", 0, At(x, y3, 15, 25)));
    x += 15;
    const std::pair<pf::UINT, std::vector<std::string>> lists[] = {
        {1148, {"MKT", "ATBEST"}}, {1205, {"FOK", "EAE"}}, {1173, {"SETS", "SEAQ", "SEAQ INTL", "AIM"}}};
    for (const auto& [id, items] : lists) {
        // The gap is added before each list, so the row goes on evenly after the spin and the
        // field after the loop adds its own.
        x += w / 30;
        out.push_back(Ctl(id, ControlKind::ComboDropList, "", kDropList, At(x, y3, w / 9, 100), items));
        x += w / 9;
    }
    x += w / 30;
    out.push_back(Ctl(1149, ControlKind::Edit, "", kEdit, At(x, y3, w / 9, 25)));

    const int y4 = y3 + 25 + h / 50;
    // Seven equal cells hold the buttons, lists and field of this row. At w = 1200 they start at
    // 20, 182, 344 and so on.
    auto cell = [w](int k) { return w / 60 + k * (w / 8 + w / 100); };
    const char* buttonTexts[] = {"BUY", "SELL", "SHT", "STP"};
    const pf::UINT buttons[] = {1161, 1159, 1276, 1277};
    for (int k = 0; k < 4; ++k)
        out.push_back(Ctl(buttons[k], ControlKind::PushButton, buttonTexts[k], pf::WS_TABSTOP, At(cell(k), y4, w / 8, 25)));
    out.push_back(Ctl(1278, ControlKind::ComboDropList, "", kDropList, At(cell(4), y4, w / 8, 100), {"DAY", "MIN", "IOC"}));
    out.push_back(Ctl(1149, ControlKind::Edit, "", kEdit, At(cell(5), y4, w / 8, 25)));
    out.push_back(Ctl(1279, ControlKind::ComboDropList, "", kDropList, At(cell(6), y4, w / 8, 100), {"CASH", "MGN"}));

    const int y5 = y4 + 25 + h / 50;
    out.push_back(Ctl(1206, ControlKind::Edit, "", kEdit, At(1, y5, w - 1, 25)));
    const int y6 = y5 + 25 + h / 100;
    out.push_back(Ctl(1207, ControlKind::Static, "", pf::SS_GRAYRECT | pf::WS_BORDER, At(1, y6, w - 1, 25)));
    const int y7 = y6 + 25 + h / 100;
    const int half = w / 2 - 1;
    const int rightX = 1 + half + w / 100;
    out.push_back(Ctl(1208, ControlKind::Static, "", pf::SS_GRAYRECT | pf::WS_BORDER, At(1, y7, half, 25)));
    out.push_back(Ctl(1209, ControlKind::Static, "0", kCentreLabel | pf::WS_BORDER, At(rightX, y7, half, 25)));
    const int y8 = y7 + 25 + h / 40;
    const int bottom = h + h / 60;
    // With ES_AUTOHSCROLL on a multi-line edit, long lines scroll sideways instead of wrapping.
    const uint32_t log = kEdit | pf::ES_MULTILINE | pf::WS_VSCROLL;
    out.push_back(Ctl(IDC_LSE_LEFT_LOG, ControlKind::Edit, "", log, At(1, y8, half, bottom - y8)));
    out.push_back(Ctl(IDC_LSE_RIGHT_LOG, ControlKind::Edit, "", log, At(rightX, y8, half, bottom - y8)));
    return out;
}

std::vector<pf::UINT> CStockBoxLSEView::FontTargets() const { return {IDC_LSE_LEFT_LOG, IDC_LSE_RIGHT_LOG}; }

// Finds the spin by its type among the created controls, so it needs no id; any spin added to
// LondonLayout would get the same range of 0 to 99.
void CStockBoxLSEView::SetUpControls() {
    for (const auto& w : CreatedControls())
        if (auto* spin = dynamic_cast<pf::SpinButtonCtrl*>(w.get())) {
            spin->SetRange(0, 99);
            spin->SetPos(0);
        }
}

// ---- mutual funds -----------------------------------------------------------------------------

CStockBoxMutualFundsView::CStockBoxMutualFundsView()
    : COrderFormView(FormInfo{IDD_FORM_MUTUAL_FUNDS, WindowKind::MutualFunds, IDR_FORM_MUTUAL_FUNDS_CONTEXT,
                              ID_MUTUAL_FUNDS_FONT, ID_MUTUAL_FUNDS_COLOR, 0, true, false}) {}

std::vector<OrderFormControl> CStockBoxMutualFundsView::Layout(int w, int h) const { return MutualFundsLayout(w, h); }

// Both quote rows use the same start, step and width, which puts each label of the second row
// under one of the first. At w = 600 the columns start at 77 and repeat every 80 pixels.
std::vector<OrderFormControl> CStockBoxMutualFundsView::MutualFundsLayout(int w, int h) {
    std::vector<OrderFormControl> out;
    out.push_back(Ctl(IDC_MUTUAL_FUNDS_SYMBOL, ControlKind::Edit, "", kEdit, At(w / 50, h / 50, w / 10, 25)));
    const int x0 = w / 50 + w / 10 + 5;
    const int y1 = h / 60;
    const int y2 = y1 + 15 + h / 100;
    AddCells(out, {{1176, "NAV:"}, {1222, nullptr}, {1178, "PCL:"}, {1180, nullptr}, {1182, "DATE:"}, {1224, nullptr}},
             x0, w / 30, w / 10, y1, 15);
    AddCells(out,
             {{1177, "TYPE:"}, {1223, nullptr}, {1179, "LOAD:"}, {1181, nullptr}, {1183, "LOAD%:"}, {1184, nullptr}},
             x0, w / 30, w / 10, y2, 15);
    const int y3 = y2 + 15 + h / 20;
    const char* buttonTexts[] = {"BUY", "REDEEM", "EXCHANGE"};
    const pf::UINT buttons[] = {1173, 1174, 1175};
    // The gap between buttons is half a button wide: at w = 600 they start at 20, 200 and 380,
    // each 120 wide.
    for (int k = 0; k < 3; ++k)
        out.push_back(Ctl(buttons[k], ControlKind::PushButton, buttonTexts[k], pf::WS_TABSTOP,
                          At(w / 30 + k * (w / 5 + w / 10), y3, w / 5, 25)));
    const int y4 = y3 + 25 + h / 100;
    out.push_back(Ctl(1185, ControlKind::Static, "ACLOG:", kCentreLabel, At(w / 50, y4, w / 7, 25)));
    const int y5 = y4 + 25 + h / 100;
    // The log takes the height left over, down to h + h / 60 - 20. At h = 600 it runs from 138 to
    // 590; when the rows above use up the space, At gives it a height of 0.
    out.push_back(Ctl(IDC_MUTUAL_FUNDS_LOG, ControlKind::Edit, "", kEdit | pf::ES_MULTILINE | pf::WS_VSCROLL,
                      At(1, y5, w - 2, h + h / 60 - 20 - y5)));
    return out;
}

std::vector<pf::UINT> CStockBoxMutualFundsView::FontTargets() const { return {IDC_MUTUAL_FUNDS_LOG}; }

// ---- kinds --------------------------------------------------------------------------------------

namespace {

// Builds the factories of one kind. The lambdas capture nothing and each call makes a new object,
// so windows of the same kind share no document or view through them.
template <class Doc, class View>
WindowKindFactories FormFactories() {
    return WindowKindFactories{
        []() -> std::unique_ptr<pf::Document> { return std::make_unique<Doc>(); },
        [] { return new CChildFrame; },
        [] { return new CChildFrame1; },
        [] { return new View; },
    };
}

}  // namespace

// The document and view of a pair must agree: the view finds its flag by casting to COrderFormDoc,
// and with a document of another type it would skip both restoring and storing it. The mutual-fund
// pair has no such flag.
void RegisterOrderFormKinds() {
    SetWindowKindFactories(WindowKind::Forex, FormFactories<CStockBoxForexViewDoc, CStockBoxForexView>());
    SetWindowKindFactories(WindowKind::HKE, FormFactories<CStockBoxHKEViewDoc, CStockBoxHKEView>());
    SetWindowKindFactories(WindowKind::LSE, FormFactories<CStockBoxLSEViewDoc, CStockBoxLSEView>());
    SetWindowKindFactories(WindowKind::MutualFunds,
                           FormFactories<CStockBoxMutualFundsViewDoc, CStockBoxMutualFundsView>());
    SetWindowKindFactories(WindowKind::TSE, FormFactories<CStockBoxTSEViewDoc, CStockBoxTSEView>());
}
