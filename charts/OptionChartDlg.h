#pragma once
// COptionChartDlg ("オプションチャート "): a modeless dialog with two independent halves. The
// calculator values one option (index or stock, European or American, put or call) with an
// option model and shows its value and sensitivities; "ボラティリティ" turns a market price
// into an implied volatility through CVolatilityCalcDlg. The plotter draws the Black-Scholes
// value or one sensitivity against one of six parameters varied from half to twice its value,
// 101 points, into an off-screen bitmap that later paints only copy.
//
// Choices kept where the older program went wrong:
// - every plotted value equal (or no finite value): the value scale is widened around it, so
//   the curve lies flat in the middle instead of dividing by zero;
// - a stock option passes the typed dividend amount and the days to the typed dividend date
//   ("mm/dd/yy") to the model; without a valid date no dividend is paid. At 0 days or fewer
//   the model shows the option's intrinsic value.
//
// It ends only through "閉じる" (or the title bar's close, the same cancel command): the
// window is destroyed and the owner's OnOptionChartClosed runs last, which may delete the
// object. Enter hides it, as the framework's OK does for a modeless dialog.
//
// Threading: the user-interface thread only.
#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "chartdata/OptionModels.h"
#include "platform/base/Clock.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/Objects.h"
#include "platform/ui/dlg/Dialog.h"

class COptionChartDlg;

// The chart view that opened the dialog: told when the user closed it; it deletes the dialog
// then and forgets it.
class IOptionChartOwner {
public:
    virtual ~IOptionChartOwner() = default;
    virtual void OnOptionChartClosed(COptionChartDlg* dlg) = 0;
};

class COptionChartDlg : public pf::Dialog {
public:
    enum { IDD = 257 };
    static constexpr int kPoints = 101;
    static constexpr int kValueLabelRoom = 66;
    static constexpr int kExpiryMonths = 25;

    explicit COptionChartDlg(pf::Wnd* parent = nullptr);
    ~COptionChartDlg() override;

    void SetOwner(IOptionChartOwner* owner) { m_owner = owner; }
    IOptionChartOwner* GetOwner() const { return m_owner; }

    // Days from `now` to the Saturday after the third Friday of `month` (1-12) of 2000 + `year2`:
    // 1 on that Friday, 0 after it or for a month already gone.
    static int DaysToExpiry(int month, int year2, const pf::LocalDateTime& now);
    // The same from the local time now.
    static int DaysToExpiry(int month, int year2);
    // The 25 entries of the expiry month list ("%02d%02d": month, two-digit year), starting
    // with this month while its expiry is still to come.
    static std::vector<std::string> ExpiryMonths(const pf::LocalDateTime& now);
    // Whole days from `now` to the date "mm/dd/yy" at 10:10:10 (20yy below 60, else 19yy);
    // false when the text is no such date.
    static bool DaysToDividendDate(std::string_view text, const pf::LocalDateTime& now, int& days);

    // The plot's 101 values of y choice `yChoice` (1 value .. 6 rho) against parameter
    // `xChoice` (1 price, 2 volatility, 3 rate, 4 maturity, 5 strike, 6 yield) of `params`
    // (in that order), varied from half to twice its value; call when `call`. Returns the
    // low and high ends.
    struct PlotRange {
        float low = 0, high = 0;
    };
    static PlotRange ComputePlot(const std::array<float, 6>& params, int xChoice, int yChoice,
                                 bool call, std::array<float, kPoints>& values);

    // The paint area in client coordinates, and with it the plot rectangle inside the bitmap
    // (7 pixels in, 50 to the right and 25 below for the labels). Drops the bitmap.
    void SetPlotArea(const pf::RECT& paintArea);
    // Takes a computed plot: its range and scale (a flat curve widened), plot valid. Drops the
    // bitmap; the caller invalidates.
    void SetPlot(const PlotRange& range, const std::array<float, kPoints>& values);

    // Draws the plot (background, frame, grid, labels, curve) into `dc`, origin at the
    // bitmap's corner. Nothing but the background and frame when the plot is not valid.
    void DrawPlot(pf::DC& dc) const;

    // Test and owner access.
    const COptionModel* Model() const { return m_model.get(); }
    const std::array<float, kPoints>& Values() const { return m_values; }
    int PlotValid() const { return m_plotValid; }
    float PlotMax() const { return m_max; }
    float PlotMin() const { return m_min; }
    float PlotLow() const { return m_low; }
    float PlotHigh() const { return m_high; }
    pf::RECT PaintArea() const { return m_paintArea; }
    pf::RECT PlotRect() const { return m_plotRect; }
    const pf::Bitmap& PlotBitmap() const { return m_bitmap; }

    // Fields exchanged with the controls (see DoDataExchange).
    float m_S = 90, m_K = 90, m_volatility = 20, m_rate = 5;
    int m_days = 0;
    float m_delta = 0, m_gamma = 0, m_theta = 0, m_vega = 0, m_rho = 0;
    float m_plotYield = 0, m_plotVolatility = 0.5f, m_plotRate = 0.2f;
    float m_plotPrice = 40, m_plotStrike = 45, m_plotMaturity = 1;
    float m_dividendAmount = 3;
    std::string m_dividendText = "1.61";
    float m_value = 0;
    int m_xChoice = 1, m_yChoice = 1;

    // Curve, background, frame and x labels, y labels, dotted y grid, x grid.
    std::array<pf::COLORREF, 6> m_colors{pf::RGB(255, 0, 0), pf::RGB(255, 255, 255), pf::RGB(0, 0, 0),
                                         pf::RGB(0, 0, 0), pf::RGB(192, 192, 192), pf::RGB(192, 192, 192)};

    void Recalculate();
    void OnPlot();

protected:
    bool OnInitDialog() override;
    void DoDataExchange(pf::DataExchange* pDX) override;
    bool OnCommand(pf::WPARAM wParam, pf::LPARAM lParam) override;
    void OnCancel() override;
    void OnPaint() override;

private:
    void FillExpiryMonths();
    void OnIndexOption();
    void OnStockOption();
    void SetDaysFromMonth();
    void OnImpliedVolatility();
    void ShowResults();
    void ShowItem(pf::UINT id, bool show);
    int YOf(double v) const;

    IOptionChartOwner* m_owner = nullptr;
    std::unique_ptr<COptionModel> m_model;
    int m_plotValid = 0;
    pf::RECT m_plotRect{};
    pf::RECT m_paintArea{};
    pf::Bitmap m_bitmap;
    float m_max = 0, m_min = 0, m_low = 0, m_high = 0;
    std::array<float, kPoints> m_values{};
};

// Command 33135 of a chart view: creates the dialog into `slot` when there is none (hidden,
// parent `parent`, owner `owner`), then shows and enables it. Returns it; null when the
// template cannot be created.
COptionChartDlg* ShowOptionChart(std::unique_ptr<COptionChartDlg>& slot, IOptionChartOwner* owner,
                                 pf::Wnd* parent);
