#pragma once
// What the chart window (CChartView2) and the tick chart window (CChartTickView) do alike over
// their CChartHost. Each view passes what the host does not hold (its scroll strip, symbol
// edit, scroll maximum) and its own steps where the two differ.
//
// Threading: the user-interface thread.
#include <functional>
#include <vector>

#include "chartdata/ChartPara.h"
#include "charts/ChartHost.h"
#include "charts/ChartScrollStrip.h"
#include "charts/ChartViewOps.h"
#include "platform/ui/Wnd.h"

class CFormViewUpdateWnd;
class CSymbolEdit;

// The reads of IChartViewOps, alike for both windows; each view adds its operations.
class CChartHostOps : public IChartViewOps {
public:
    explicit CChartHostOps(CChartHost& host) : host_(host) {}
    CChartHost& GetHost() override { return host_; }
    std::vector<CChartPara> GetOverlayRecords() override;
    std::vector<CChartPara> GetStudyPaneRecords() override;
    bool IsChartValid() override { return host_.IsValid != 0; }

private:
    CChartHost& host_;
};

// Drops the main study's overlay record of the kind (the first one).
void RemoveFromMainStudy(CChartPara& mainStudy, int kind);
// The study is still the pane or one of its tabs or overlays (a dialog may have run since).
bool StudyStillThere(const CChartHost& host, int paneIndex, const CChartPane* study);

// A study pane after the last for each of a document's records (under PaneLock, at most
// kMaxPanes in all), with its shown tabs; records `isPriceKind` names belong to the price pane.
void AddStudyPanesFromRecords(CChartHost& host, const CChartPara::Children& records, bool (*isPriceKind)(int));

// The bar gap of a spacing: 0 below 4, 1 below 7, 2 below 11, 3 below 20, else half.
int ChartBarGap(int spacing);

// What a resize lays out: the chart and plot rectangles of the client area (the strip's room
// below unless in fit mode, the plot `plotTopInset` below the top), the strip shown exactly when
// it has room, the symbol edit at the plot's corner, then the layout and the panes.
void LayoutChartClient(CFormViewUpdateWnd& view, CChartHost& host, CChartScrollStrip& strip, CSymbolEdit& symbolEdit,
                       const pf::RECT& client, int scrollBarHeight, int plotTopInset);

// The strip's range over `bars` bars of pages of `page`: its thumb's last position puts the
// newest bar at the right edge (bars - page), so no position shows a page past the data.
void SetChartStripRange(CChartScrollStrip& strip, int scrollMin, int bars, int page, int first);

// The scroll reset of `bars` bars: in fit mode every bar in the width (spacing up to
// `maxSpacing`) with the strip hidden; otherwise the newest page, the newest bar at the right
// edge and the thumb at the strip's right end (scrollMax := bars), with the strip shown.
// `updateBarMetrics` sets gap and page from the spacing.
void ResetChartScroll(CFormViewUpdateWnd& view, CChartHost& host, CChartScrollStrip& strip, int& scrollMax,
                      const pf::RECT& client, int bars, int maxSpacing, int scrollBarHeight,
                      const std::function<void()>& updateBarMetrics);

// Pane `index` (not the price pane) goes, with a drag or a right-clicked study of it; the
// ratios are reset, the layout made again and the studies saved. False for 0 or past the last.
bool RemoveChartPane(CFormViewUpdateWnd& view, CChartHost& host, int index, const std::function<void()>& save);

// A button down on a divider below the first pane starts its drag. False elsewhere.
bool BeginSplitterDrag(CFormViewUpdateWnd& view, CChartHost& host, pf::POINT pt, int& cursorShape, int sizeCursor);
// A button down on a study's legend entry starts the study's drag. False elsewhere.
bool BeginStudyDrag(CChartHost& host, pf::POINT pt, int& cursorShape, int studyCursor);

// A key before the view handles it. Pass: the base class's; Taken: done (a letter, "." or "\"
// started the symbol entry with it, or the key-up of a key the chart takes); Key: a key down for
// the view's own keys. Everything passes while the symbol entry is open.
enum class ChartKeyStep { Pass, Taken, Key };
ChartKeyStep PreTranslateChartKey(CChartHost& host, CSymbolEdit& symbolEdit, const pf::MSG& msg);

// Button up after a splitter or study drag: the splitter applied, or the study's tab selected
// (released over its own pane) or moved to the pane under the point. False when no drag was on.
// `scroll` runs after a move of a loaded chart; `save` writes the studies into the document.
bool FinishPaneDrag(CFormViewUpdateWnd& view, CChartHost& host, pf::POINT pt, int& cursorShape,
                    const std::function<void()>& scroll, const std::function<void()>& save);
