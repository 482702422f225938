// CChartView2: the drawing-tool commands of the menus and tool bar. The drawings themselves
// (records, geometry, dialogs) are ChartDrawings'; these handlers pass the view's document and
// redraw after a change. Every change is written to the window's document file at once, as the
// chart's other settings are: a drawing must outlive the program even without a saved layout.
#include "charts/ChartDrawings.h"
#include "charts/ChartSymbols.h"
#include "charts/ChartView.h"
#include "charts/ChartViewDoc.h"
#include "platform/ui/CmdTarget.h"
#include "res/ids/ChartView.h"

void CChartView2::OnDrawingTool(pf::UINT id) {
    if (OnDrawingToolCommand(*this, static_cast<int>(id))) {
        // A half-made gesture of the previous tool is dropped with it.
        ToolAnchor = ToolEnd = pf::POINT{-1, -1};
        cursorShape = DrawTool != 0 ? kCursorCross : 0;
    }
}

void CChartView2::OnFibRetracementTool() { OnDrawingTool(IDM_CV_TOOL_FIB_RETRACE); }
void CChartView2::OnFibArcTool() { OnDrawingTool(IDM_CV_TOOL_FIB_ARC); }
void CChartView2::OnFibFanTool() { OnDrawingTool(IDM_CV_TOOL_FIB_FAN); }
void CChartView2::OnFibTimeZoneTool() { OnDrawingTool(IDM_CV_TOOL_FIB_TIME); }

void CChartView2::OnUpdateDrawingTool(pf::CmdUI* ui) {
    ui->Enable(true);
    ui->SetCheck(IsDrawingToolChecked(*this, static_cast<int>(ui->m_nID)) ? 1 : 0);
}

void CChartView2::OnDeleteAllDrawings() {
    CChartViewDoc* doc = GetChartDoc();
    if (doc == nullptr) return;
    if (::OnDeleteAllDrawings(*this, *doc) > 0) SelectedDrawing = -1;
    WriteWindowDocument(*doc);
    RedrawChart();
}

void CChartView2::OnDeleteSelectedDrawing() {
    CChartViewDoc* doc = GetChartDoc();
    if (doc == nullptr) return;
    if (!::OnDeleteSelectedDrawing(*this, *doc)) return;
    WriteWindowDocument(*doc);
    RedrawChart();
}

void CChartView2::OnDrawingColour() {
    CChartViewDoc* doc = GetChartDoc();
    if (doc == nullptr) return;
    if (!::OnDrawingColour(*this, *doc, this)) return;
    WriteWindowDocument(*doc);
    RedrawChart();
}

void CChartView2::OnFibonacciLevels() {
    CChartViewDoc* doc = GetChartDoc();
    if (doc == nullptr) return;
    if (!::OnFibonacciLevels(*this, *doc, this)) return;
    WriteWindowDocument(*doc);
    RedrawChart();
}

void CChartView2::OnSupportLine() {
    CChartViewDoc* doc = GetChartDoc();
    if (doc == nullptr) return;
    ::OnSupportLine(*this, *doc, this, [this] {
        SaveStudiesToDocument();
        RedrawChart();
    });
}

void CChartView2::OnPreviousDayLine(pf::UINT id) {
    CChartViewDoc* doc = GetChartDoc();
    if (doc == nullptr || SymbolKind != kChartSymbolStock) return;
    ::OnPreviousDayLine(*this, *doc, static_cast<int>(id) - static_cast<int>(IDM_CV_PREV_DAY_OPEN));
    WriteWindowDocument(*doc);
    RedrawChart();
}

void CChartView2::OnUpdateSupportLine(pf::CmdUI* ui) {
    ui->Enable(IsValid != 0);
    ui->SetCheck(FindSupportStudy(MainStudy) >= 0 ? 1 : 0);
}

void CChartView2::OnUpdatePreviousDayLine(pf::CmdUI* ui) {
    const bool stock = SymbolKind == kChartSymbolStock;
    const size_t which = ui->m_nID - IDM_CV_PREV_DAY_OPEN;
    ui->Enable(stock);
    ui->SetCheck(stock && which < PreDayLineShown.size() && PreDayLineShown[which] != 0 ? 1 : 0);
}

void CChartView2::OnUpdateSelectedDrawing(pf::CmdUI* ui) {
    CChartViewDoc* doc = GetChartDoc();
    ui->Enable(doc != nullptr && SelectedDrawingRecord(*this, *doc) != nullptr);
}

void CChartView2::OnUpdateFibonacciLevels(pf::CmdUI* ui) {
    CChartViewDoc* doc = GetChartDoc();
    ui->Enable(doc != nullptr && DrawingContextMenu(*this, *doc) == kFibonacciDrawingMenu);
}

void CChartView2::OnUpdateDataLoaded(pf::CmdUI* ui) { ui->Enable(IsValid != 0); }
