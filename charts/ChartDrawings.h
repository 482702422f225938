#pragma once
// The user's drawings on a chart window: turning a finished mouse gesture into a record,
// drawing the stored records into the chart layer (with the pieces the mouse can hit), the
// XOR preview while the mouse is dragged, and the drawing-tool commands of the view's menus.
// Everything works over a host (geometry, panes, tool state) and the chart document (the
// drawings map, per symbol); the view owns the hit pieces of its last chart layer and calls
// these from its paint, input and command handlers.
//
// Names kept once here: hitSegments of the host -> the view's DrawingSegments; the horizontal
// grid colour of the chart -> CChartHost::DrawingColor; drawTool / toolAnchor / toolEnd /
// selectedDrawing / preDayLineShown -> DrawTool, ToolAnchor, ToolEnd, SelectedDrawing,
// PreDayLineShown of CChartHost; a record's pane id is its pane's study record id.
// The Fibonacci defaults a new record takes are g_FibonacciDefaults and g_FibonacciWidth
// (ChartIniSettings.h), read from [CHART] by LoadChartIniSettings.
//
// Threading: the user-interface thread; the functions that walk panes take PaneLock.
#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "charts/ChartDrawObjInfo.h"
#include "charts/ChartHost.h"
#include "charts/ChartViewDoc.h"
#include "platform/gdi/DC.h"

class CChartPane;
class IChartViewOps;
namespace pf {
class Wnd;
}

// One drawn piece of a drawing, in client pixels, x1 <= x2.
struct DrawingSegment {
    int drawingIndex = -1;  // into the current symbol's drawing list
    int mode = 0;           // the drawing's mode
    int x1 = 0;
    int x2 = 0;
    int y1 = 0;
    int y2 = 0;
};
using DrawingSegments = std::vector<DrawingSegment>;

// Tools (CChartHost::DrawTool).
enum ChartDrawTool : int {
    kDrawToolNone = 0,
    kDrawToolSegment = 1,
    kDrawToolExtendLeft = 2,
    kDrawToolExtendRight = 3,
    kDrawToolExtendBoth = 4,
    kDrawToolFibRetracement = 5,
    kDrawToolFibArcs = 6,
    kDrawToolFibFan = 7,
    kDrawToolFibTimeZones = 8,
};

// Command ids of the tool entries, index = tool.
inline constexpr std::array<int, 9> kDrawingToolCommands = {33141, 33142, 33143, 33144, 33145,
                                                            33249, 33200, 33201, 33250};
// The other drawing commands of the view's menus.
enum : int {
    kCmdDeleteAllDrawings = 33139,      // "全てのアイテムを削除" / "線削除"
    kCmdDeleteSelectedDrawing = 33188,  // "このアイテムを削除"
    kCmdDrawingColour = 33187,          // "色変更"
    kCmdFibonacciLevels = 33232,        // "レベル設定"
    kCmdSupportLine = 33149,            // "サポート/レジスタンス線"
    kCmdPreDayOpen = 33195,             // ..33198: open, high, low, close
    kCmdPreDayClose = 33198,
};
// Context menus for a selected drawing.
enum : int { kDrawingMenu = 321, kFibonacciDrawingMenu = 462 };

inline constexpr std::array<double, 3> kFibonacciRatios = {0.382, 0.5, 0.618};
inline constexpr std::array<int, 19> kTimeZoneSteps = {0,  1,  1,   2,   3,   5,   8,   13,   21,  34,
                                                       55, 89, 144, 233, 377, 610, 987, 1597, 2584};

// ---- Tool state -------------------------------------------------------------------------
// The tool of a command id; -1 for any other id.
int DrawingToolForCommand(int commandId);
// A tool command: DrawTool := its tool (an unknown id changes nothing). True when handled.
bool OnDrawingToolCommand(CChartHost& host, int commandId);
// The update handler's check: the entry whose tool is DrawTool.
bool IsDrawingToolChecked(const CChartHost& host, int commandId);
// periodCode + 100 x barMinutes.
int ChartPeriodKey(const CChartHost& host);

// ---- Geometry ---------------------------------------------------------------------------
// Moves the left of the two points to the plot's left edge along their line (stopping at the
// pane's top or bottom), in the pane holding p1 (else p2; else nothing). Equal x: p1 goes to
// the pane's top. False when no pane holds either point.
bool ExtendLeft(CChartHost& host, pf::POINT& p1, pf::POINT& p2);
// The mirror image: the right point to the plot's right edge; equal x: p2 to the bottom.
bool ExtendRight(CChartHost& host, pf::POINT& p1, pf::POINT& p2);
// Clips the segment to the rectangle (edges inside); false when nothing of it is inside.
bool ClipSegment(int& x1, int& y1, int& x2, int& y2, const pf::RECT& rc);
// radius = distance x ratio (returned); out = (centre x + truncated radius, centre y).
double ExtendToCircle(pf::POINT centre, pf::POINT point, double ratio, pf::POINT& out);

// ---- Gesture ----------------------------------------------------------------------------
// The record a drag from `anchor` to `end` with the host's tool makes, or null: no data, no
// tool, anchor in no pane, or a gesture too small for the tool. Takes PaneLock.
std::shared_ptr<CChartDrawObjInfo> MakeDrawingFromDrag(CChartHost& host, pf::POINT anchor, pf::POINT end);
// AddDrawingFromDrag: appends that record to the symbol's list in the document, selects it
// and resets the tool points to (-1, -1). Answers its index, or -1 (nothing changed).
int AddDrawingFromDrag(CChartHost& host, ChartViewDocData& doc, pf::POINT anchor, pf::POINT end);

// ---- Paint and hit test -----------------------------------------------------------------
// Draws one record (index `index` in its list) and appends its pieces to `segments`.
void DrawDrawing(CChartHost& host, pf::DC& dc, const CChartDrawObjInfo& drawing, int index,
                 DrawingSegments& segments);
// The chart layer's drawings pass, after the series: clears PreDayLineShown and `segments`,
// then draws every drawing of the host's symbol in stored order (none: nothing).
void DrawAllDrawings(CChartHost& host, pf::DC& dc, const ChartViewDocData& doc, DrawingSegments& segments);
// Index of the first drawing with a piece within 2 px of the point; -1 when none.
int DrawingAt(const DrawingSegments& segments, pf::POINT p);
// The XOR preview of the host's tool from `anchor` to `end` in `colour` (call once to draw,
// again with the same points to erase). Nothing unless the anchor lies in a pane and end.x
// is not -1.
void DrawRubberBand(CChartHost& host, pf::DC& dc, pf::POINT anchor, pf::POINT end, pf::COLORREF colour);

// ---- Commands ---------------------------------------------------------------------------
// The host's symbol's drawings, or null when it has none (nothing is created).
const ChartDrawingList* FindDrawings(const CChartHost& host, const ChartViewDocData& doc);
ChartDrawingList* FindDrawings(const CChartHost& host, ChartViewDocData& doc);
// The selected record when SelectedDrawing lies inside the symbol's list; else null.
CChartDrawObjInfo* SelectedDrawingRecord(const CChartHost& host, ChartViewDocData& doc);
// The context menu for the selected drawing: 462 for a retracement, 321 for any other, 0
// when no drawing of the list is selected.
int DrawingContextMenu(const CChartHost& host, ChartViewDocData& doc);
// Index of the study child of kind 51 in the main study record, or -1 (the menu's check).
int FindSupportStudy(const CChartPara& mainStudy);

// A horizontal line at the price in the colour for the current period (pane id 0); its index.
int AddSupportLine(CChartHost& host, ChartViewDocData& doc, double price, pf::COLORREF colour);
// The support-line dialog's first price: the middle of the price pane's value range.
double SupportLineInitialPrice(CChartHost& host);
// OnSupportLine: opens CSupportLineDlg (modal; each "引く" calls view.AddSupportLine) while
// data is loaded. False when it did not open.
bool OnSupportLine(CChartHost& host, IChartViewOps& view, pf::Wnd* parent);
// The same for a window that is no IChartViewOps: each "引く" adds the line to the document
// and calls `redraw`.
bool OnSupportLine(CChartHost& host, ChartViewDocData& doc, pf::Wnd* parent, std::function<void()> redraw);
// OnPreviousDayLine (which 0 open .. 3 close): flips PreDayLineShown[which]; set adds the
// line, clear deletes the first such line. Anything outside 0..3 does nothing.
void OnPreviousDayLine(CChartHost& host, ChartViewDocData& doc, int which);
// OnDeleteSelectedDrawing: deletes the selected record (clearing its pre-day flag); false
// when none was selected.
bool OnDeleteSelectedDrawing(CChartHost& host, ChartViewDocData& doc);
// OnDeleteAllDrawings: deletes what the chart shows in its period: the price lines (kinds 0
// and 2..5, which every period shows) and the straight lines and Fibonacci figures of the
// current period key; those of other periods stay. Answers how many went.
int OnDeleteAllDrawings(CChartHost& host, ChartViewDocData& doc);
// The selected record takes the colour; false without a valid selection.
bool SetSelectedDrawingColour(CChartHost& host, ChartViewDocData& doc, pf::COLORREF colour);
// OnDrawingColour: the colour dialog (solid colours, starting black), then the above.
bool OnDrawingColour(CChartHost& host, ChartViewDocData& doc, pf::Wnd* parent);
// OnFibonacciLevels: CFibonacciDlg on a selected retracement; on OK its levels and width
// are stored in the record and the selection is cleared. False otherwise.
bool OnFibonacciLevels(CChartHost& host, ChartViewDocData& doc, pf::Wnd* parent);
