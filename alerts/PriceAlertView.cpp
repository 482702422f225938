/*
 * Shows fired specific alerts as list rows whose colour comes from the condition digit. Creation
 * makes the caption and puts list_ in the form's list slot; the first update then adds the column,
 * lays the pane out and takes colours and font from the document before it may read the log.
 * Logged and live events both pass through AddEvent, which drops foreign kinds. Two flags guard
 * the order: initialised_ holds back layout until the first update, and reloaded_ limits the log
 * to one read.
 */
#include "alerts/PriceAlertView.h"

#include "alerts/AlertEvents.h"
#include "alerts/AlertsView.h"
#include "alerts/AlertsViewDoc.h"
#include "platform/ui/controls/ControlTypes.h"
#include "platform/ui/doc/Splitter.h"
#include "res/ids/TriggeredAlerts.h"

CSpecificAlertView::CSpecificAlertView() : CFormViewUpdateWnd(IDD_SPECIFIC_ALERTS), fontDescription_(DefaultDataWindowFont()) {}

CSpecificAlertView::~CSpecificAlertView() = default;

CAlertsViewDoc* CSpecificAlertView::GetAlertsDoc() const { return dynamic_cast<CAlertsViewDoc*>(GetDocument()); }

CAlertsView* CSpecificAlertView::GetGeneralPane() const {
    // Null when the pane stands alone, because its parent is then no splitter; OnInitialUpdate
    // uses that to decide who starts the log read.
    const auto* splitter = dynamic_cast<const pf::SplitterWnd*>(GetParent());
    if (splitter == nullptr) return nullptr;
    return dynamic_cast<CAlertsView*>(splitter->GetPane(0, 0));
}

std::unique_ptr<pf::Wnd> CSpecificAlertView::CreateFormControl(const pf::ControlTemplate& item,
                                                               const pf::RECT& pixelRect) {
    return list_.TakeFormControl(IDC_TA_SPECIFIC_LIST, this, item, pixelRect);
}

int CSpecificAlertView::OnCreate(pf::CREATESTRUCT* cs) {
    if (CFormViewUpdateWnd::OnCreate(cs) == -1) return -1;
    caption_.Create(this, pf::RECT{10, 10, 150, 50}, IDC_TA_CAPTION, pf::WS_CHILD | pf::WS_VISIBLE | pf::SS_CENTER,
                    "Specific Alerts");
    return 0;
}

void CSpecificAlertView::OnInitialUpdate() {
    CFormViewUpdateWnd::OnInitialUpdate();
    SetScrollSizes(1, pf::SIZE{0, 0});
    initialised_ = 1;
    list_.InsertColumns("MSG");
    const pf::RECT rc = GetClientRect();
    list_.LayoutPane(caption_, rc.right - rc.left, rc.bottom - rc.top);
    // Colours and font must be in place before ReloadEventLog, since AddEvent fixes a row's colour
    // as it adds it. Without a document the built-in colours stay.
    if (const CAlertsViewDoc* doc = GetAlertsDoc()) {
        list_.SetListTextColor(doc->GetColour(kAlertColourSpecificText));
        list_.SetListBackColor(doc->GetColour(kAlertColourSpecificBack));
        TakeConditionColours(*doc);
        SetListFont(doc->font);
    }
    // Beside the upper pane the log is read when that pane says (it reads its own log then).
    if (GetGeneralPane() == nullptr) ReloadEventLog();
}

void CSpecificAlertView::OnSize(pf::UINT type, int cx, int cy) {
    CFormViewUpdateWnd::OnSize(type, cx, cy);
    // Sizes that arrive before the first update are ignored; OnInitialUpdate lays the pane out
    // itself.
    if (initialised_ == 1) list_.LayoutPane(caption_, cx, cy);
}

pf::COLORREF CSpecificAlertView::ConditionColor(char condition) const {
    if (condition < '0' || condition > '4') return pf::CLR_DEFAULT;
    // The digit is the index: '3' gives 3, the colour set by SetGainColor.
    return colours_[static_cast<size_t>(condition - '0')];
}

void CSpecificAlertView::TakeConditionColours(const CAlertsViewDoc& doc) {
    SetIncreaseColor(doc.GetColour(kAlertColourIncreasesBy));
    SetDecreaseColor(doc.GetColour(kAlertColourDecreasesBy));
    SetEqualColor(doc.GetColour(kAlertColourEqualsTo));
    SetGainColor(doc.GetColour(kAlertColourGains));
    SetLoseColor(doc.GetColour(kAlertColourLoses));
}

void CSpecificAlertView::RecolorRows() {
    list_.RecolorRows([this](char condition) -> std::optional<pf::COLORREF> {
        if (!IsSpecificAlertKind(condition)) return std::nullopt;
        return ConditionColor(condition);
    });
}

void CSpecificAlertView::AddEvent(const std::string& text, char condition) {
    if (!IsSpecificAlertKind(condition)) return;
    list_.AddAlertRow(text, condition, ConditionColor(condition));
}

void CSpecificAlertView::SetListFont(const pf::LogFont& lf) {
    fontDescription_ = lf;
    font_ = pf::Font(fontDescription_);
    list_.SetFont(font_, true);
}

void CSpecificAlertView::ReloadEventLog(size_t keepLines, std::deque<std::string>* lines) {
    if (reloaded_) return;
    // Set before the read, so a second call returns at once and leaves `lines` untouched.
    reloaded_ = true;
    AlertLogTail tail = ReadAlertEventLog(kSpecificAlertLogName, true, CAlertListCtrl::kCapacity, keepLines);
    for (const AlertEventRow& row : tail.rows) AddEvent(row.text, row.kind);
    if (lines != nullptr) *lines = std::move(tail.lines);
}
