// The outside alert window: lifetime, the controls and their events, the intake, the menu and
// the document. The symbol lists are in ActiveXAlertsLists.cpp.
#include "alerts/ActiveXAlerts.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <random>

#include "alerts/ActiveXAlertsDoc.h"
#include "net/FieldHelpers.h"
#include "net/ServerFrame.h"
#include "platform/base/Sha256.h"
#include "platform/ui/MessageMap.h"
#include "platform/ui/Resource.h"
#include "platform/ui/dlg/CommonDialogs.h"
#include "platform/ui/dlg/MessageBox.h"
#include "platform/ui/doc/DocIds.h"
#include "res/ResourceIds.h"
#include "res/ids/OutsideAlerts.h"
#include "shell/ClientApp.h"
#include "shell/WindowLinks.h"
#include "shell/controls/SessionState.h"
#include "shell/controls/WindowRegistry.h"
#include "trading/SymbolListSet.h"
#include "trading/TradeEngine.h"

// Menu-bar picks come through this map, while the bar's context menu and the control's own menu
// reach the same handlers through RunCommand.
PF_BEGIN_MESSAGE_MAP(CActiveXAlerts, CFormViewUpdateWnd)
    ON_MESSAGE(WM_SERVER_DATA, OnServerData)
    // 33300 is also the main frame's connection window. The view sees it only while it is the
    // active MDI child, when its own menu stands in the menu bar, so there it edits the lists.
    ON_COMMAND(ID_AX_EDIT_SYMBOL_LIST, OnEditSymbolList)
    ON_UPDATE_COMMAND_UI(ID_AX_EDIT_SYMBOL_LIST, OnUpdateEditSymbolList)
    ON_COMMAND(ID_AX_ALWAYS_ON_TOP, OnAlwaysOnTop)
    ON_UPDATE_COMMAND_UI(ID_AX_ALWAYS_ON_TOP, OnUpdateAlwaysOnTop)
PF_END_MESSAGE_MAP()

namespace {

bool FloatingFrames() { return g_FloatingWindows.load() != 0; }

// The longest symbol key the link records hold, less its market code.
constexpr size_t kMaxLinkedSymbol = 47;
constexpr size_t kMaxLinkedKey = 60;

// strtol stops at the first character that is no digit and gives 0 for an empty field. The clamp
// matters where long has 64 bits: "3000000000" becomes 2147483647 instead of wrapping to a
// negative number.
int32_t ToInt(const char* text) {
    errno = 0;
    const long v = std::strtol(text, nullptr, 10);
    return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : static_cast<int32_t>(v);
}

// Commas are refused because intake frames are split at them. Bytes from 0x80 up pass, and so does
// an empty text, so the caller has to test for emptiness itself.
bool IsPlainText(std::string_view s) {
    for (const char c : s)
        if (c == ',' || static_cast<unsigned char>(c) < 0x20 || c == '\x7f') return false;
    return true;
}

// The text a linked key stands for in "RECENT TRADE": a US key without its market code, as the
// position lists and the control hold symbols; a key of another market whole.
std::string LinkedListSymbol(const std::string& key) {
    // "USABC" gives "ABC"; a bare "US" stays whole, since cutting it would leave an empty symbol.
    return key.size() > 2 && key.compare(0, 2, "US") == 0 ? key.substr(2) : key;
}

}  // namespace

// ---------------------------------------------------------------- intake parsing

std::optional<COutsideAlertMessage> ParseOutsideAlertMessage(const char* message, int length) {
    // The length test also guarantees that the type byte read below exists.
    if (message == nullptr || length < 2 || message[0] != kFrameSoh) return std::nullopt;
    // From here `end` bounds the payload. The closing ETX is taken off when present, and a frame
    // without one is parsed just the same.
    int end = length;
    if (message[end - 1] == kFrameEtx) --end;
    COutsideAlertMessage m;
    m.type = message[1];
    switch (m.type) {
        case 0x04:
        case 0x05: {
            // Past SOH, the type byte and the key's market code.
            if (end <= 4) return std::nullopt;
            // Example: SOH, 0x04, "USABC,2,L", ETX is 12 bytes, so `end` is 11 and the 7 bytes
            // "ABC,2,L" are split into symbol ABC, kind 2 and side L.
            CommaField f[3];
            SplitCommaFields(message + 4, end - 4, f, 3);
            m.symbol = f[0];
            m.kind = ToInt(f[1]);
            // The side is passed on unchecked. Anything but 'L' or 'S' makes AddSymbolToList
            // choose "RECENT TRADE" and makes RemoveSymbolFromList do nothing.
            m.side = f[2][0];
            break;
        }
        case 0x06: {
            if (end <= 2) return std::nullopt;
            CommaField f[2];
            SplitCommaFields(message + 2, end - 2, f, 2);
            m.symbol = f[0];
            m.kind = ToInt(f[1]);
            m.side = ' ';
            break;
        }
        // Returns ahead of the empty-symbol test below, because this type carries no symbol.
        case 'k': return m;
        default: return std::nullopt;
    }
    if (m.symbol.empty()) return std::nullopt;
    return m;
}

// ---------------------------------------------------------------- construction

CActiveXAlerts::CActiveXAlerts()
    : CFormViewUpdateWnd(IDD_ACTIVEX_ALERTS),
      ring_(std::make_shared<CMessageRing>(kRingSlots)),
      symbolLists_(g_TradeEngine != nullptr ? &g_TradeEngine->GetSymbolLists() : nullptr) {}

CActiveXAlerts::~CActiveXAlerts() = default;

// Null when the view has no document or one of another class, so callers test the result before
// using it.
CActiveXAlertsDoc* CActiveXAlerts::GetAlertsDoc() const { return dynamic_cast<CActiveXAlertsDoc*>(GetDocument()); }

// The three hosted controls are built inside member wrappers, so for them null is returned whether
// or not creation worked. Any other template item goes to the base class.
std::unique_ptr<pf::Wnd> CActiveXAlerts::CreateFormControl(const pf::ControlTemplate& item, const pf::RECT& pixelRect) {
    CAlertControlWrapper* wrapper = nullptr;
    switch (item.id) {
        case IDC_AX_ALERT_CONTROL: wrapper = &alertControl_; break;
        case IDC_AX_STATUS_BAR: wrapper = &barControl_; break;
        case IDC_AX_NOTIFIER: wrapper = &notifierControl_; break;
        default: return CFormViewUpdateWnd::CreateFormControl(item, pixelRect);
    }
    // Copied so that the event handler can hold the id by value; the handler is called after this
    // function has returned, when the reference to the template item may be gone.
    const pf::UINT id = item.id;
    // A control that cannot be made leaves its place empty; the window works without it.
    if (!wrapper->Create(this, pixelRect, id,
                         [this, id](int dispId, std::span<const DispValue> args) { OnControlEvent(id, dispId, args); }))
        WriteConnectionLog("outside alert control " + std::to_string(id) + " not created");
    return nullptr;
}

int CActiveXAlerts::OnCreate(pf::CREATESTRUCT* cs) {
    if (CFormViewUpdateWnd::OnCreate(cs) == -1) return -1;
    // Registration waits until the base class has created the window, so a failed creation leaves
    // nothing registered here.
    RegisterInKindOrClose(WindowKind::TradeIdeasAlerts);
    return 0;
}

void CActiveXAlerts::OnInitialUpdate() {
    CFormViewUpdateWnd::OnInitialUpdate();
    ResizeParentToFit(true);
    SetScrollSizes(1, pf::SIZE{0, 0});
    CActiveXAlertsDoc* doc = GetAlertsDoc();
    if (doc == nullptr) return;
    SetAlwaysOnTop(doc->alwaysOnTop, FloatingFrames());
    const pf::RECT rc = GetClientRect();
    LayoutControls(rc.right - rc.left, rc.bottom - rc.top);

    // JoinLinkGroup gets the id by pointer and may change it. The result goes back into the
    // document because RefreshConfigs later finds this window by that id.
    int32_t layoutId = doc->layoutId;
    JoinLinkGroup(this, kLinkName, &layoutId);
    doc->layoutId = layoutId;
    // Has to be 1 before WriteWindowDocument below: the control has not received its configuration
    // yet, and reading it back now would replace the stored strings with the control's own.
    doc->keepStoredConfig = 1;
    NameWindowDocument(*doc, kKindName, kExtension);
    WriteWindowDocument(*doc);
    // From here OnSize lays out the controls and Drain accepts frames; both do nothing while the
    // flag is false.
    initialised_.store(true);

    // Each group of control calls has its own guard, so a failure in one does not keep the
    // following groups from running. Inside a group, a throw skips the remaining calls.
    Guarded("configuration", [&] {
        alertControl_.SetDataConfig(doc->dataConfig);
        alertControl_.SetWindowConfig(doc->windowConfig);
    });
    Guarded("menu entries", [&] {
        // The command id travels with the entry. The control's menu event hands an id back as its
        // second argument, and OnControlCommand passes that to RunCommand.
        alertControl_.AddMenuItem(kMenuEditLists, static_cast<int32_t>(ID_AX_EDIT_SYMBOL_LIST));
        if (FloatingFrames()) alertControl_.AddMenuItem(kMenuAlwaysOnTop, static_cast<int32_t>(ID_AX_ALWAYS_ON_TOP));
        alertControl_.AddMenuItem(kMenuSaveAs, static_cast<int32_t>(pf::ID_FILE_SAVE_AS));
    });
    GiveSession();
    // The list set belongs to the trade engine and is shared, so only the window in registry slot
    // 0 starts the reading, and only while the set is not yet loaded.
    if (symbolLists_ != nullptr && symbolLists_->GetLoaded() == 0 && GetRegistrySlot() == 0) {
        // OnListsChanged and OnListContents ignore their events unless this is 1. It drops back to
        // 0 below when no collection could be had.
        listsRequested_ = 1;
        const bool asked = Guarded("list collection", [&] {
            CAlertSessionDispatch session = alertControl_.GetSession();
            if (session.IsValid()) listCollection_ = session.GetListCollection();
        });
        if (!asked || !listCollection_.IsValid()) listsRequested_ = 0;
    }
    // The control now holds the document's strings, so from here a save reads them back from it.
    doc->keepStoredConfig = 0;
    // What came before the window was ready waited in the ring.
    Drain();
}

void CActiveXAlerts::GiveSession() {
    const std::string user = g_UserName.Get();
    // Name and token are set under separate guards, so the token is still handed over when setting
    // the name fails.
    Guarded("user name", [&] {
        if (CAlertSessionDispatch s = alertControl_.GetSession(); s.IsValid()) s.SetUserName(user);
    });
    // The control gets a token of the session; the password itself never leaves the program.
    Guarded("session token", [&] {
        if (CAlertSessionDispatch s = alertControl_.GetSession(); s.IsValid())
            s.SetPassword(SessionToken(user, g_Password.Get()));
    });
}

std::string CActiveXAlerts::SessionToken(std::string_view userName, std::string_view password) {
    // Made once per run, on the first call. The same name and password therefore give the same
    // token throughout a run and a different one in the next.
    static const std::string secret = [] {
        std::random_device rd;
        std::string s;
        for (int i = 0; i < 8; ++i) s += std::to_string(rd());
        return s;
    }();
    std::string material = secret;
    // The line breaks mark where each part ends: without them, name "ab" with password "c" and
    // name "a" with password "bc" would hash the same text.
    material += '\n';
    material += userName;
    material += '\n';
    material += password;
    return pf::Sha256Hex(material);
}

void CActiveXAlerts::OnDestroy() {
    // Out of the registry first: nobody puts into the ring behind the reset.
    UnregisterFromKind();
    // Stops Drain and OnSize from acting while the parts they use are taken down.
    initialised_.store(false);
    // Events stop before the list objects are released, since the list handlers call into those
    // objects.
    alertControl_.StopEvents();
    barControl_.StopEvents();
    notifierControl_.StopEvents();
    listCollection_.Release();
    currentList_.Release();
    listsRequested_ = 0;
    // Linked symbols also enter the ring, through ReceiveLinkedSymbol, so the window leaves its
    // link group before the ring is reset.
    LeaveLinkGroup(this);
    ring_->Reset();
    CFormViewUpdateWnd::OnDestroy();
}

// ---------------------------------------------------------------- layout and menus

void CActiveXAlerts::LayoutControls(int cx, int cy) {
    const int w = std::max(0, cx);
    // The bar keeps its 25 pixels at the bottom and the alert control gets the rest: with cy 300
    // it is 275 high. Below 25 the alert control shrinks to height 0 and the bar starts at 0.
    const int top = std::max(0, cy - kBarHeight);
    // A control that was not created has no window to move, so each is tested on its own.
    if (pf::Wnd* alert = alertControl_.GetWindow(); alert != nullptr && alert->IsWindow())
        alert->MoveWindow(0, 0, w, top, true);
    if (pf::Wnd* bar = barControl_.GetWindow(); bar != nullptr && bar->IsWindow())
        bar->MoveWindow(0, top, w, kBarHeight, true);
}

void CActiveXAlerts::OnSize(pf::UINT type, int cx, int cy) {
    CFormViewUpdateWnd::OnSize(type, cx, cy);
    // Sizes that arrive before the window is ready are skipped; OnInitialUpdate does the first
    // layout itself.
    if (initialised_.load()) LayoutControls(cx, cy);
}

// Catches right clicks on the status bar before they are dispatched to the control, and shows the
// window's own menu there.
bool CActiveXAlerts::PreTranslateMessage(pf::MSG* msg) {
    pf::Wnd* bar = barControl_.GetWindow();
    const bool right = msg != nullptr && (msg->message == pf::WM_RBUTTONDOWN || msg->message == pf::WM_RBUTTONUP);
    if (right && bar != nullptr && bar->IsWindow()) {
        pf::Wnd* target = pf::Wnd::FromHandle(msg->hwnd);
        pf::POINT pt{pf::GET_X_LPARAM(msg->lParam), pf::GET_Y_LPARAM(msg->lParam)};
        if (target != nullptr) {
            // The message may be addressed to a child window of the control, and its coordinates
            // are relative to that window. Converting to screen coordinates lets them be compared
            // with the bar's rectangle.
            target->ClientToScreen(&pt);
            const pf::RECT r = bar->GetWindowRect();
            // The release belongs to the press that opened the menu, as a menu's own loop takes
            // it: it never becomes a context-menu request of the frames behind the window (the
            // main frame answers one with its "ファイル" menu).
            const bool onBar = pt.x >= r.left && pt.x < r.right && pt.y >= r.top && pt.y < r.bottom;
            if (onBar && msg->message == pf::WM_RBUTTONUP) return true;
            if (onBar) {
                pf::Menu menu;
                if (menu.LoadMenu(IDR_ACTIVEX_ALERTS_CONTEXT)) {
                    if (pf::Menu* popup = menu.GetSubMenu(0)) {
                        PrepareContextMenu(*popup);
                        // No owner to ask for the items' state: PrepareContextMenu set it.
                        const pf::UINT cmd =
                            pf::TrackPopupMenu(*popup, pf::TPM_RIGHTBUTTON | pf::TPM_RETURNCMD, pt, nullptr);
                        // TPM_RETURNCMD makes the menu return the chosen id instead of sending a
                        // command, and 0 when it is dismissed, so the command is run from here.
                        if (cmd != 0) RunCommand(cmd);
                    }
                }
            }
        }
    }
    // The press still goes on.
    return CFormViewUpdateWnd::PreTranslateMessage(msg);
}

void CActiveXAlerts::PrepareContextMenu(pf::Menu& popup) const {
    PrepareAlwaysOnTopItem(popup, ID_AX_ALWAYS_ON_TOP, FloatingFrames());
}

// Shared end point of the context menu and the control's menu. Ids outside these three are
// ignored, so a new menu entry needs a case here too.
void CActiveXAlerts::RunCommand(pf::UINT commandId) {
    switch (commandId) {
        case ID_AX_EDIT_SYMBOL_LIST: OnEditSymbolList(); break;
        case ID_AX_ALWAYS_ON_TOP: OnAlwaysOnTop(); break;
        case pf::ID_FILE_SAVE_AS: OnSaveAs(); break;
        default: break;
    }
}

void CActiveXAlerts::OnControlCommand(int32_t commandId) {
    if (commandId > 0) RunCommand(static_cast<pf::UINT>(commandId));
}

void CActiveXAlerts::OnAlwaysOnTop() {
    const int on = ToggleAlwaysOnTop(FloatingFrames());
    // Kept in the document so that the next save writes the new state.
    if (CActiveXAlertsDoc* doc = GetAlertsDoc()) doc->alwaysOnTop = on;
}

void CActiveXAlerts::OnUpdateEditSymbolList(pf::CmdUI* ui) { ui->Enable(symbolLists_ != nullptr); }

void CActiveXAlerts::OnUpdateAlwaysOnTop(pf::CmdUI* ui) {
    ui->SetCheck(GetAlwaysOnTop() != 0 ? 1 : 0);
    ui->Enable(FloatingFrames());
}

// ---------------------------------------------------------------- the document

bool CActiveXAlerts::SaveDocumentTo(const std::string& path) {
    CActiveXAlertsDoc* doc = GetAlertsDoc();
    if (doc == nullptr) return false;
    // Brings in the control's current strings before writing. If the control fails, the document's
    // earlier strings are written instead.
    doc->RefreshConfigs();
    return doc->WriteToFile(path);
}

void CActiveXAlerts::OnSaveAs() {
    CActiveXAlertsDoc* doc = GetAlertsDoc();
    if (doc == nullptr) return;
    pf::FileDialog dlg(false, "tra", doc->GetTitle(),
                       pf::OFN_CREATEPROMPT | pf::OFN_HIDEREADONLY | pf::OFN_OVERWRITEPROMPT, kSaveFilter, this);
    if (dlg.DoModal() != pf::IDOK) return;
    const std::string path = dlg.GetPathName();
    if (path.empty()) return;
    // The document takes the new name only once the file is written.
    if (!SaveDocumentTo(path)) {
        pf::MessageBox(this, kNotSavedText, pf::LoadString(pf::AFX_IDS_APP_TITLE), pf::MB_OK | pf::MB_ICONERROR);
        return;
    }
    doc->SetPathName(path);
    // The title is the file name with trailing spaces removed and its extension kept:
    // "/layouts/Alerts1.tra " gives "Alerts1.tra". A path without a slash is used whole.
    std::string_view title = path;
    while (!title.empty() && title.back() == ' ') title.remove_suffix(1);
    if (const size_t slash = title.find_last_of('/'); slash != std::string_view::npos) title.remove_prefix(slash + 1);
    doc->SetTitle(std::string(title));
}

bool CActiveXAlerts::ReadControlConfigs(int32_t linkId, std::string& dataConfig, std::string& windowConfig) {
    auto* w = dynamic_cast<CActiveXAlerts*>(CFormViewUpdateWnd::FromLinkId(linkId));
    if (w == nullptr || !w->alertControl_.IsCreated()) return false;
    // Both strings are read into locals and moved out only after both calls succeed, so the caller
    // never ends up with one new string and one old.
    std::string data, window;
    if (!w->Guarded("reading the configuration", [&] {
            data = w->alertControl_.GetDataConfig();
            window = w->alertControl_.GetWindowConfig();
        }))
        return false;
    dataConfig = std::move(data);
    windowConfig = std::move(window);
    return true;
}

// ---------------------------------------------------------------- events and links

void CActiveXAlerts::OnControlEvent(pf::UINT controlId, int dispId, std::span<const DispValue> args) {
    namespace d = alert_dispid;
    // The handlers run inside a call made by the control; the guard keeps an exception from
    // travelling back into it.
    Guarded("event", [&] {
        if (controlId == IDC_AX_ALERT_CONTROL) {
            if (dispId == d::kEventSymbolSelected) OnSymbolSelected();
            else if (dispId == d::kEventMenuCommand) OnControlCommand(DispArgInt(args, 1));
        } else if (controlId == IDC_AX_NOTIFIER) {
            // These two events drive the reading of the lists: the first brings in names and ids
            // and requests one list's symbols, the second stores those symbols and requests the
            // next list's.
            if (dispId == d::kEventListsChanged) OnListsChanged();
            else if (dispId == d::kEventListContents) OnListContents();
        }
    });
}

void CActiveXAlerts::OnSymbolSelected() {
    std::string symbol;
    if (!Guarded("selected symbol", [&] { symbol = alertControl_.GetSelectedSymbol(); })) return;
    // The control's text goes into the link records and to other windows: only a plain symbol.
    const bool futures = !symbol.empty() && symbol[0] == '/';
    const std::string plain = futures ? symbol.substr(1) : symbol;
    // The length limit applies to the symbol without its slash and market code, so the key
    // broadcast below is at most 49 bytes long.
    if (plain.empty() || plain.size() > kMaxLinkedSymbol || !IsPlainText(plain)) return;
    const std::string key = "US" + plain;
    BroadcastLinkSymbol(this, key.c_str(), futures ? 2 : 0);
}

void CActiveXAlerts::ReceiveLinkedSymbol(const char* symbolKey, int32_t instrumentType) {
    // Symbols of instrument type 1 are not taken into the lists.
    if (instrumentType == 1 || symbolKey == nullptr || *symbolKey == '\0') return;
    const std::string key = std::string(symbolKey).substr(0, kMaxLinkedKey);
    // The symbol is wrapped as a 0x06 frame and sent through the normal intake, so the lists are
    // changed only when the ring is drained. "USXY" with type 2 becomes 9 bytes and ends up in
    // "RECENT TRADE" as "/XY".
    std::string m = "\x01\x06" + key + "," + std::to_string(instrumentType) + "\x03";
    // The cut key keeps this well inside a short: 60 bytes of key, up to 11 for the number and 4
    // for framing and comma make 75.
    short length = static_cast<short>(m.size());
    OnServerMessage(m.data(), &length, 0);
}

// ---------------------------------------------------------------- intake

void CActiveXAlerts::OnServerMessage(const char* message, short* length, int32_t) {
    if (message == nullptr || length == nullptr || *length < 2 || message[0] != kFrameSoh) return;
    // Frames of other types are dropped before they take up a ring slot. A new type has to be
    // added here, in ParseOutsideAlertMessage and in HandleFrame.
    switch (message[1]) {
        case 0x04: case 0x05: case 0x06: case 'k': break;
        default: return;
    }
    ring_->PutAndPost(GetSafeHwnd(), message, *length);
}

pf::LRESULT CActiveXAlerts::OnServerData(pf::WPARAM, pf::LPARAM) {
    Drain();
    return 0;
}

void CActiveXAlerts::Drain() {
    // Before the window is ready the frames are left in the ring for the Drain at the end of
    // OnInitialUpdate.
    if (!initialised_.load()) return;
    ring_->DrainOnUiThread([this](const char* message, int length) { HandleFrame(message, length); });
}

void CActiveXAlerts::HandleFrame(const char* message, int length) {
    const std::optional<COutsideAlertMessage> m = ParseOutsideAlertMessage(message, length);
    if (!m) return;
    switch (m->type) {
        case 0x04: AddSymbolToList(m->symbol, m->kind, m->side); break;
        case 0x05: RemoveSymbolFromList(m->symbol, m->kind, m->side); break;
        // A 0x06 frame carries the whole key, so the market code is removed here; for 0x04 and
        // 0x05 the parser has already done so.
        case 0x06: AddSymbolToList(LinkedListSymbol(m->symbol), m->kind, ' '); break;
        case 'k': RebuildPositionLists(); break;
        default: break;
    }
}

void CActiveXAlerts::NoteControlFailure(const char* what, const char* why) {
    // A plain counter is enough, because the controls are called on the user-interface thread
    // only.
    ++controlFailures_;
    WriteConnectionLog(std::string("outside alert control, ") + what + ": " + why);
}
