// The triggered-alerts window's upper pane: lifetime, layout, the event intake and its worker,
// the reload of the general event log, and the font, colour and always-on-top commands.
#include "alerts/AlertsView.h"

#include <string_view>
#include <unordered_map>
#include <utility>

#include "alerts/AlertColorDlg.h"
#include "alerts/AlertsViewDoc.h"
#include "alerts/PriceAlertView.h"
#include "platform/ui/Resource.h"
#include "platform/ui/controls/ControlTypes.h"
#include "platform/ui/dlg/CommonDialogs.h"
#include "platform/ui/doc/DocIds.h"
#include "platform/ui/doc/Frame.h"
#include "platform/ui/doc/Splitter.h"
#include "res/ids/TriggeredAlerts.h"
#include "shell/ClientApp.h"
#include "shell/controls/SessionState.h"
#include "shell/controls/WindowRegistry.h"

namespace {

// The global is read at each call, so the menu state and the toggle follow its current value.
bool FloatingFrames() { return g_FloatingWindows.load() != 0; }

// Lines of the logs kept beyond the events queued at opening: those written while the logs were
// being read.
constexpr size_t kLogSlackLines = 256;

// Keeps at most a list's rows: an older one would be pushed off the list anyway.
void PushBounded(std::deque<AlertEventRow>& rows, AlertEventRow row) {
    // The row goes in before the size is checked, so the queue briefly holds kCapacity + 1 rows
    // and then loses its oldest. A long burst therefore costs bounded memory while the window has
    // not yet taken its rows.
    rows.push_back(std::move(row));
    if (rows.size() > static_cast<size_t>(CAlertListCtrl::kCapacity)) rows.pop_front();
}

}  // namespace

// ---------------------------------------------------------------- intake

bool CAlertsIntake::Take(const char* message, int length) {
    // Turns one raw message into a row, queues it by type and wakes the window. A null, empty or
    // unparsable message queues nothing and posts nothing, but still counts as handled.
    std::optional<AlertEventRow> row;
    if (message != nullptr && length > 0) row = ParseAlertEvent(std::string_view(message, static_cast<size_t>(length)), false);
    if (row) {
        {
            // The lock covers the push alone. Parsing comes before it and posting after it, so the
            // thread taking rows waits no longer than one insertion.
            std::lock_guard g(lock_);
            PushBounded(row->specific ? specific_ : general_, std::move(*row));
        }
        // exchange returns the old flag, so a burst makes one post: with three rows queued before
        // the window reacts, the first finds false and posts, while the other two find true and
        // rely on that message.
        if (!postOutstanding_.exchange(true)) pf::PostMessage(pf::HWND::FromValue(hwnd_.load()), WM_SERVER_DATA, 0, 0);
    }
    // Counted last: whoever waits for it finds the post already made.
    handled_.fetch_add(1);
    // Moving the row's contents out leaves the optional engaged, so this still tells whether the
    // message parsed.
    return row.has_value();
}

void CAlertsIntake::TakeRows(std::deque<AlertEventRow>& general, std::deque<AlertEventRow>& specific) {
    // Cleared before the rows are taken, so a row handed over afterwards posts again.
    postOutstanding_ = false;
    // Swapping keeps the lock short, since no row is copied. Whatever the caller's queues held
    // lands in the members and is cleared below, so old rows cannot come back as new ones.
    std::lock_guard g(lock_);
    general.swap(general_);
    specific.swap(specific_);
    general_.clear();
    specific_.clear();
}

// ---------------------------------------------------------------- construction

PF_BEGIN_MESSAGE_MAP(CAlertsView, CFormViewUpdateWnd)
    ON_MESSAGE(WM_SERVER_DATA, OnServerData)
    ON_COMMAND(ID_TA_FONT, OnFont)
    ON_COMMAND(ID_TA_COLORS, OnColors)
    ON_COMMAND(ID_TA_ALWAYS_ON_TOP, OnAlwaysOnTop)
    ON_UPDATE_COMMAND_UI(ID_TA_ALWAYS_ON_TOP, OnUpdateAlwaysOnTop)
    ON_COMMAND(pf::ID_FILE_SAVE_AS, OnSaveAs)
PF_END_MESSAGE_MAP()

CAlertsView::CAlertsView()
    : CFormViewUpdateWnd(IDD_TRIGGERED_ALERTS),
      ring_(std::make_shared<CMessageRing>(kRingSlots)),
      intake_(std::make_shared<CAlertsIntake>()) {}

CAlertsView::~CAlertsView() {
    // Normally stopped in OnDestroy; a view that never became a window stops here.
    StopWorker();
}

CAlertsViewDoc* CAlertsView::GetAlertsDoc() const { return dynamic_cast<CAlertsViewDoc*>(GetDocument()); }

// The lower pane is found through the parent on each call instead of being stored. The result is
// null when the parent is no splitter, has fewer than two rows, or holds another kind of view
// there, so callers must test it.
CSpecificAlertView* CAlertsView::GetSpecificPane() const {
    const auto* splitter = dynamic_cast<const pf::SplitterWnd*>(GetParent());
    if (splitter == nullptr || splitter->GetRowCount() < 2) return nullptr;
    return dynamic_cast<CSpecificAlertView*>(splitter->GetPane(1, 0));
}

std::unique_ptr<pf::Wnd> CAlertsView::CreateFormControl(const pf::ControlTemplate& item, const pf::RECT& pixelRect) {
    return list_.TakeFormControl(IDC_TA_GENERAL_LIST, this, item, pixelRect);
}

int CAlertsView::OnCreate(pf::CREATESTRUCT* cs) {
    if (CFormViewUpdateWnd::OnCreate(cs) == -1) return -1;
    RegisterInKindOrClose(WindowKind::Alerts);
    const pf::RECT rc = GetClientRect();
    title_.Create(this, pf::RECT{0, 0, rc.right - rc.left, CAlertListCtrl::kCaptionHeight}, IDC_TA_CAPTION,
                  pf::WS_CHILD | pf::WS_VISIBLE | pf::SS_CENTER, "General Alerts");
    // The intake posts to this handle, so it is set here, well before OnInitialUpdate starts the
    // worker.
    intake_->SetWindow(GetSafeHwnd());
    return 0;
}

void CAlertsView::OnInitialUpdate() {
    CFormViewUpdateWnd::OnInitialUpdate();
    SetScrollSizes(1, pf::SIZE{0, 0});
    CAlertsViewDoc* doc = GetAlertsDoc();
    // A window refused for the kind's limit is closing already.
    if (doc == nullptr || GetRegistrySlot() < 0) return;
    // Every event delivered so far went to its log before it came here.
    const int queued = ring_->Pending();

    NameWindowDocument(*doc, "Alerts", ".ale");
    WriteWindowDocument(*doc);

    laidOut_ = true;
    list_.InsertColumns("Msg");
    const pf::RECT rc = GetClientRect();
    list_.LayoutPane(title_, rc.right - rc.left, rc.bottom - rc.top);
    ApplyColours();
    font_ = pf::Font(doc->font);
    list_.SetFont(font_, true);

    // Raw log lines are wanted only for matching queued events. With 3 queued, 3 + 256 = 259 lines
    // are kept; with none queued, 0 are.
    const size_t keepLines = queued > 0 ? static_cast<size_t>(queued) + kLogSlackLines : 0;
    const AlertLogTail general = ReadAlertEventLog(kGeneralAlertLogName, false, CAlertListCtrl::kCapacity, keepLines);
    for (const AlertEventRow& row : general.rows) ApplyRow(row);
    std::deque<std::string> specificLines;
    if (CSpecificAlertView* pane = GetSpecificPane()) pane->ReloadEventLog(keepLines, &specificLines);
    // This takes messages out of the ring on the calling thread, so it has to finish before
    // StartWorker gives the ring its regular consumer.
    SettleEarlyEvents(queued, general, specificLines);

    SetAlwaysOnTop(doc->alwaysOnTop, FloatingFrames());
    Invalidate();
    // Set before the worker starts. OnServerData ignores a message while this is false, and the
    // intake's outstanding flag would then stay set, so later rows would post nothing and remain
    // queued.
    ready_ = true;
    StartWorker();
}

void CAlertsView::OnDestroy() {
    // The worker is stopped while the window still exists, ahead of the base class's teardown.
    StopWorker();
    CFormViewUpdateWnd::OnDestroy();
}

// ---------------------------------------------------------------- intake and worker

void CAlertsView::OnServerMessage(const char* message, short* length, int32_t /*source*/) {
    if (message == nullptr || length == nullptr) return;
    const int n = *length;
    // Only alert events come here; anything else is not this window's.
    if (n < 6 || message[1] != 'w' || message[3] != 'e') return;
    // With a worker running, the message is just put in the ring. In the fallback mode nobody else
    // reads the ring, so each message must also post WM_SERVER_DATA to the window.
    if (uiDrain_.load())
        ring_->PutAndPost(GetSafeHwnd(), message, n, MessageClass::Protected);
    else
        ring_->Put(message, n, MessageClass::Protected);
}

void CAlertsView::StartWorker() {
    if (worker_) return;
    // The handler captures the shared intake and not the view, so the worker's calls keep the
    // intake alive by themselves and never touch the view object.
    std::shared_ptr<CAlertsIntake> intake = intake_;
    worker_ = std::make_unique<CRingWorker>(
        ring_, [intake](const char* message, int length) { intake->Take(message, length); }, "AlertsViewWorker");
    if (worker_->Start()) return;
    // Without a worker the user-interface thread empties the ring when it is told to.
    worker_.reset();
    // The flag is set before the post below. Messages that were put in the ring without a post are
    // then picked up by that one message, and later ones post for themselves.
    uiDrain_ = true;
    WriteConnectionLog("AlertsViewWorker could not start");
    PostMessage(WM_SERVER_DATA, 0, 0);
}

void CAlertsView::StopWorker() {
    // Makes a second call harmless: the destructor comes here again after OnDestroy, and in the
    // fallback mode there is no worker at all.
    if (!worker_) return;
    if (!worker_->Stop(CRingWorker::kStopTimeoutMs)) WriteConnectionLog("AlertsViewWorker did not end in time");
    worker_.reset();
}

pf::LRESULT CAlertsView::OnServerData(pf::WPARAM, pf::LPARAM) {
    if (ready_.load()) ApplyPendingRows();
    return 0;
}

// Moves the waiting rows into the lists and returns how many were taken, including any that
// ApplyRow then drops. Order is kept within each type, but general rows are applied before
// specific ones whatever their order of arrival.
int CAlertsView::ApplyPendingRows() {
    if (uiDrain_.load()) {
        std::string message;
        while (ring_->Take(message)) intake_->Take(message.data(), static_cast<int>(message.size()));
    }
    std::deque<AlertEventRow> general, specific;
    intake_->TakeRows(general, specific);
    for (const AlertEventRow& row : general) ApplyRow(row);
    for (const AlertEventRow& row : specific) ApplyRow(row);
    return static_cast<int>(general.size() + specific.size());
}

// Routes a row to its pane. A specific row is dropped when there is no lower pane, and a general
// one when there is no document or its kind is not a general alert's. A kind without a colour of
// its own gets CLR_DEFAULT.
void CAlertsView::ApplyRow(const AlertEventRow& row) {
    if (row.specific) {
        if (CSpecificAlertView* pane = GetSpecificPane()) pane->AddEvent(row.text, row.kind);
        return;
    }
    const CAlertsViewDoc* doc = GetAlertsDoc();
    if (doc == nullptr || !IsGeneralAlertKind(row.kind)) return;
    list_.AddAlertRow(row.text, row.kind, doc->ColourOfKind(row.kind).value_or(pf::CLR_DEFAULT));
}

// Shows the events queued before the logs were read, without repeating those the logs already
// supplied. Lines are counted, not just noted as present, because identical events can occur: if a
// line is in the log once and queued twice, the first copy lowers its count from 1 to 0 and is
// skipped, and the second is shown.
void CAlertsView::SettleEarlyEvents(int queued, const AlertLogTail& general, const std::deque<std::string>& specificLines) {
    if (queued <= 0) return;
    std::unordered_map<std::string, int> logged;
    for (const std::string& line : general.lines) ++logged[line];
    for (const std::string& line : specificLines) ++logged[line];
    std::string message;
    // Stops after the counted messages even if more have arrived since, and sooner if the ring
    // runs empty.
    for (int i = 0; i < queued && ring_->Take(message); ++i) {
        const auto it = logged.find(AlertEventLogLine(message));
        if (it != logged.end() && it->second > 0) {
            --it->second;   // shown from its log
            continue;
        }
        if (std::optional<AlertEventRow> row = ParseAlertEvent(message, false)) ApplyRow(*row);
    }
}

// ---------------------------------------------------------------- layout

void CAlertsView::OnSize(pf::UINT type, int cx, int cy) {
    CFormViewUpdateWnd::OnSize(type, cx, cy);
    // Sizes that arrive before OnInitialUpdate has set up the list are ignored; that method does
    // the first layout itself from the client area.
    if (laidOut_) list_.LayoutPane(title_, cx, cy);
}

void CAlertsView::ApplyColours() {
    const CAlertsViewDoc* doc = GetAlertsDoc();
    if (doc == nullptr) return;
    list_.SetListBackColor(doc->GetColour(kAlertColourGeneralBack));
    list_.SetListTextColor(doc->GetColour(kAlertColourGeneralText));
    // The lower pane is given its condition colours from this document, so both panes follow one
    // set of settings.
    if (CSpecificAlertView* pane = GetSpecificPane()) {
        pane->TakeConditionColours(*doc);
        pane->GetList().SetListBackColor(doc->GetColour(kAlertColourSpecificBack));
        pane->GetList().SetListTextColor(doc->GetColour(kAlertColourSpecificText));
    }
}

void CAlertsView::RecolorRows() {
    const CAlertsViewDoc* doc = GetAlertsDoc();
    if (doc == nullptr) return;
    list_.RecolorRows([doc](char kind) -> std::optional<pf::COLORREF> {
        // Kinds that are not general alerts yield no colour here, the same test ApplyRow makes
        // before adding a row.
        if (!IsGeneralAlertKind(kind)) return std::nullopt;
        return doc->ColourOfKind(kind);
    });
}

// ---------------------------------------------------------------- commands

void CAlertsView::OnFont() {
    CAlertsViewDoc* doc = GetAlertsDoc();
    if (doc == nullptr) return;
    pf::FontDialog dlg(nullptr, pf::CF_EFFECTS | pf::CF_SCREENFONTS, GetParentFrame());
    if (dlg.DoModal() != pf::IDOK) return;
    // The choice is stored in the document first, and both panes are then set from that one copy.
    // Cancelling returns earlier and leaves everything as it was.
    doc->font = dlg.GetLogFont();
    font_ = pf::Font(doc->font);
    list_.SetFont(font_, true);
    if (CSpecificAlertView* pane = GetSpecificPane()) pane->SetListFont(doc->font);
    Invalidate();
}

void CAlertsView::OnColors() {
    CAlertsViewDoc* doc = GetAlertsDoc();
    if (doc == nullptr) return;
    CAlertColorDlg dlg(this);
    // The dialog works on a copy of the colours, so cancelling it leaves the document unchanged.
    dlg.m_Colors = doc->colours;
    if (dlg.DoModal() == pf::IDOK) {
        doc->colours = dlg.m_Colors;
        // Runs before the rows are recoloured, so that the lower pane already has the new
        // condition colours when its own RecolorRows is called.
        ApplyColours();
        RecolorRows();
        if (CSpecificAlertView* pane = GetSpecificPane()) {
            pane->RecolorRows();
            pane->Invalidate();
        }
    }
    Invalidate();
}

void CAlertsView::OnAlwaysOnTop() {
    const int on = ToggleAlwaysOnTop(FloatingFrames());
    // The state returned by the toggle is kept in the document, from which OnInitialUpdate applies
    // it.
    if (CAlertsViewDoc* doc = GetAlertsDoc()) doc->alwaysOnTop = on;
}

void CAlertsView::OnSaveAs() {
    if (CAlertsViewDoc* doc = GetAlertsDoc()) doc->DoSave({}, true);
}

// The menu's own update would enable the item again: it is greyed here as well.
void CAlertsView::OnUpdateAlwaysOnTop(pf::CmdUI* ui) {
    ui->SetCheck(GetAlwaysOnTop() != 0 ? 1 : 0);
    ui->Enable(FloatingFrames());
}

bool CAlertsView::PrepareContextMenu(pf::Menu& popup) const {
    PrepareAlwaysOnTopItem(popup, ID_TA_ALWAYS_ON_TOP, FloatingFrames());
    return true;
}

void CAlertsView::OnContextMenu(pf::Wnd*, pf::POINT screenPt) {
    pf::Menu menu;
    if (!menu.LoadMenu(IDR_TRIGGERED_ALERTS_CONTEXT)) return;
    pf::Menu* popup = menu.GetSubMenu(0);
    if (popup == nullptr) return;
    PrepareContextMenu(*popup);
    // TPM_RETURNCMD makes the call return the chosen id instead of sending a command, and 0 when
    // the menu is dismissed. The id is then sent as WM_COMMAND, so it reaches the same message map
    // handlers as any other command.
    const pf::UINT cmd = pf::TrackPopupMenu(*popup, pf::TPM_RIGHTBUTTON | pf::TPM_RETURNCMD, screenPt, this);
    if (cmd != 0) SendMessage(pf::WM_COMMAND, cmd, 0);
}
