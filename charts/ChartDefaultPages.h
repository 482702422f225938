#pragma once
// The "Chart Default" sheet (command "既定に設定..." of the chart, tick chart and compare chart
// windows): display switches, the two chart fonts and the chart colours. Every page keeps a
// copy of its values: the owner fills them before the sheet shows, a visited page reads its
// controls back when its window goes, and the owner reads the copies after OK. A page never
// visited hands back what it was given.
//
// RunChartDefaultSheet builds the sheet for one of the three windows, runs it and, on OK,
// leaves the new values in the caller's record (or in the host), so callers do not repeat the
// set-up.
//
// Threading: user-interface thread.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/gdi/DC.h"
#include "platform/ui/controls/ComboBox.h"
#include "platform/ui/dlg/PropertySheet.h"
#include "res/ids/ChartPages.h"
#include "shell/controls/ColorEdit.h"
#include "shell/controls/FontNameCombo.h"

class CChartHost;

// The general page: where prices show, candle fill, grid, border and extended hours.
class CChartDefaultGeneral : public pf::PropertyPage {
public:
    enum { IDD = IDD_CHART_DEFAULT_GENERAL };
    CChartDefaultGeneral();

    void SetSwitches(int fillCandles, int grid, int border);
    void HideExtendedHours() { m_hideExtendedHours = 1; }
    void HideCandleFill() { m_hideCandleFill = 1; }
    void HideBorder() { m_hideBorder = 1; }

    int32_t m_priceDisplay = 0;   // 0 at the top of the chart, 1 on the price axis
    int32_t m_fillCandles = 0;
    int32_t m_grid = 0;
    int32_t m_border = 0;
    int32_t m_extendedHours = 0;
    int32_t m_hideExtendedHours = 0;
    int32_t m_hideCandleFill = 0;
    int32_t m_hideBorder = 0;

protected:
    bool OnInitDialog() override;
    void OnDestroy() override;
};

// One chart font as the font pages edit it.
struct ChartFontSetting {
    static constexpr size_t kFaceMax = 63;   // char[64]
    std::string face;
    int size = 10;     // 5..34 in the size list; any other value is kept as given
    int weight = 400;  // 400 or 700
    int italic = 0;
};

// The font page (dialog 261); the compare chart's CChartDefaultFont2 (dialog 310) is the same.
class CChartDefaultFontPage : public pf::PropertyPage {
public:
    enum { IDD = IDD_CHART_DEFAULT_FONT };
    static constexpr int kMinSize = 5;
    static constexpr int kMaxSize = 34;

    CChartDefaultFontPage();

    void SetFonts(std::string_view messageFace, int messageSize, int messageWeight, int messageItalic,
                  std::string_view scaleFace, int scaleSize, int scaleWeight, int scaleItalic);

    // Style list index (0 "Regular", 1 "Italic", 2 "Bold", 3 "Bold Italic") of a weight and
    // italic flag, and back (-1: none selected, taken as "Regular").
    static int StyleIndex(int weight, int italic);
    static void StyleFromIndex(int index, int& weight, int& italic);

    ChartFontSetting m_messageFont;
    ChartFontSetting m_scaleFont;

protected:
    explicit CChartDefaultFontPage(pf::UINT templateId);
    void DoDataExchange(pf::DataExchange* pDX) override;
    bool OnInitDialog() override;
    void OnDestroy() override;

private:
    struct Row {
        CFontNameCombo face;
        pf::ComboBox style;
        pf::ComboBox size;
    };
    void ShowFont(Row& row, const ChartFontSetting& font);
    void ReadFont(Row& row, ChartFontSetting& font);
    Row m_message;
    Row m_scale;
};

class CChartDefaultFont2 : public CChartDefaultFontPage {
public:
    enum { IDD = IDD_CHART_DEFAULT_FONT2 };
    CChartDefaultFont2();
};

// A colour page's swatch: the shared swatch, which also asks its page for the control colours
// when it paints, so that a presenter drawing its own edit shows the colour too.
class CChartColorSwatch : public CColorEdit {
protected:
    void Paint(pf::DC& dc) override;
};

// The colour pages: a button per colour opening the colour dialog, a swatch beside it, and a
// button that puts in the defaults. Colours are current as soon as they are chosen.
class CChartColorPageBase : public pf::PropertyPage {
public:
    struct Entry {
        pf::UINT button;
        pf::UINT swatch;
        int index;   // into the page's colours and defaults
    };

protected:
    CChartColorPageBase(pf::UINT templateId, const Entry* entries, int count, const pf::COLORREF* defaults);
    // The derived page's colour array (bound once its member exists).
    void BindColors(pf::COLORREF* colors) { colors_ = colors; }
    void DoDataExchange(pf::DataExchange* pDX) override;
    bool OnInitDialog() override;
    bool OnCommand(pf::WPARAM wParam, pf::LPARAM lParam) override;
    // The swatches also answer the control-colour question, for painters that ask it.
    const pf::Brush* OnCtlColor(pf::DC* dc, pf::Wnd* wnd, pf::UINT ctlColor) override;
    void ChooseColor(int index);
    void UseDefaults();
    void ShowColor(int index);
    // Hidden entries (button and swatch) stay hidden.
    virtual bool IsHidden(int) const { return false; }

private:
    const Entry* entries_;
    int count_;
    pf::COLORREF* colors_ = nullptr;
    const pf::COLORREF* defaults_;
    std::array<CChartColorSwatch, 11> swatches_;
    std::array<pf::Brush, 11> brushes_;
};

// Dialog 262: eleven colours.
class CChartDefaultColorPage : public CChartColorPageBase {
public:
    enum { IDD = IDD_CHART_DEFAULT_COLOR };
    // Positions in m_colors: the order of SetColors.
    enum : int { kDown, kUp, kUpWick, kDownWick, kBack, kDrawing, kFrame, kScale, kGrid, kDateGrid, kOutline, kCount };
    static const std::array<pf::COLORREF, kCount>& Defaults();

    CChartDefaultColorPage();
    void SetColors(pf::COLORREF down, pf::COLORREF up, pf::COLORREF upWick, pf::COLORREF downWick, pf::COLORREF back,
                   pf::COLORREF drawing, pf::COLORREF frame, pf::COLORREF scale, pf::COLORREF grid,
                   pf::COLORREF dateGrid, pf::COLORREF outline);
    void HideDrawingColor() { m_hideDrawingColor = 1; }

    std::array<pf::COLORREF, kCount> m_colors{};
    int32_t m_hideDrawingColor = 0;

protected:
    bool IsHidden(int index) const override { return index == kDrawing && m_hideDrawingColor != 0; }
};

// Dialog 311: the compare chart's five colours.
class CChartDefaultColor2 : public CChartColorPageBase {
public:
    enum { IDD = IDD_CHART_DEFAULT_COLOR2 };
    enum : int { kBack, kFrame, kScale, kGrid, kDateGrid, kCount };
    static const std::array<pf::COLORREF, kCount>& Defaults();

    CChartDefaultColor2();
    void SetColors(pf::COLORREF back, pf::COLORREF frame, pf::COLORREF scale, pf::COLORREF grid,
                   pf::COLORREF dateGrid);

    std::array<pf::COLORREF, kCount> m_colors{};
};

// ---- the sheet ----------------------------------------------------------------------------------

enum class ChartDefaultVariant { Chart, TickChart, Compare };

// Everything the sheet edits, for any of the three windows. The compare chart uses the back,
// frame, scale, grid and date-grid colours only; its candle fill and border are passed as 1.
struct ChartDefaultValues {
    int32_t priceDisplay = 0;
    int32_t fillCandles = 1;
    int32_t grid = 1;
    int32_t border = 0;
    int32_t extendedHours = 0;
    ChartFontSetting messageFont{"Arial", 12, 400, 0};
    ChartFontSetting scaleFont{"Arial", 11, 400, 0};
    // CChartDefaultColorPage order: down, up, up wick, down wick, background, drawing colour,
    // frame, scale, grid, date grid, outline.
    std::array<pf::COLORREF, CChartDefaultColorPage::kCount> colors = CChartDefaultColorPage::Defaults();
};

// Runs the sheet "Chart Default" (no Apply button) modally over `parent`; on OK stores the
// pages' values in `values` and returns true; Cancel leaves `values` alone.
bool RunChartDefaultSheet(ChartDefaultValues& values, ChartDefaultVariant variant, pf::Wnd* parent = nullptr);

// The host's side: its switches, fonts (size = |height|, the height's sign kept) and colours.
ChartDefaultValues ChartDefaultValuesFromHost(const CChartHost& host, int extendedHours = 0);
void ApplyChartDefaultValues(const ChartDefaultValues& values, CChartHost& host);
// Fills the sheet from the host, runs it and, on OK, stores the values in the host (and the
// extended-hours switch in `extendedHours` when given). True on OK.
bool RunChartDefaultSheet(CChartHost& host, ChartDefaultVariant variant, pf::Wnd* parent = nullptr,
                          int* extendedHours = nullptr);
