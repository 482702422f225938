// Resource table: ChartTickDialogs (the dual-axis, ticker-list and tick-chart configuration
// dialogs of the chart windows).
#include "platform/ui/Resource.h"
#include "platform/ui/WndTypes.h"
#include "res/DialogBuilder.h"
#include "res/Resources.h"
#include "res/ids/ChartTickDialogs.h"

namespace res {
namespace {

using namespace res::tpl;

// Builds three small chart dialogs and registers them. Each goes through SansSerif, which sets the
// same font on a template made by Dlg or Template before the controls are added.
constexpr uint32_t kCloseBoxDialog = 0x80C80000;   // pop-up, caption, system menu (close box)

// Takes the template by value, changes the copy and returns it, so it can wrap the builder call
// directly and replaces whatever font was set there.
pf::DialogTemplate SansSerif(pf::DialogTemplate d) {
    d.fontFace = "MS Sans Serif";
    d.pointSize = 8;
    return d;
}

pf::DialogTemplate DualAxisDialog() {
    pf::DialogTemplate d = SansSerif(Dlg(IDD_CHART_DUAL_AXIS, "２軸チャート ", 220, 76));
    Group(d, pf::IDC_STATIC, "比較", {5, 2, 209, 45});
    Label(d, pf::IDC_STATIC, "ティッカー:", {11, 23, 43, 9});
    Edit(d, IDC_CDA_TICKER1, {55, 21, 43, 14});
    Label(d, pf::IDC_STATIC, "VS.  ティッカー:", {102, 23, 58, 9});
    Edit(d, IDC_CDA_TICKER2, {161, 21, 48, 14});
    DefButton(d, pf::IDOK, "OK", {56, 54, 47, 14});
    Button(d, pf::IDCANCEL, "キャンセル", {124, 54, 47, 14});
    return d;
}

pf::DialogTemplate TickerListDialog() {
    // Template takes the window style directly. This one lacks the modal frame bit 0x80 that the
    // book dialogs use.
    pf::DialogTemplate d = SansSerif(Template(IDD_CHART_TICKER_LIST, "ティッカーリスト", 84, 153, kCloseBoxDialog));
    // The template has only this frame and no OK or cancel button, so the title bar's close box is
    // the way out that it offers.
    Group(d, IDC_CTL_GROUP, "", {1, 0, 81, 150});
    return d;
}

pf::DialogTemplate TickConfigDialog() {
    pf::DialogTemplate d = SansSerif(Dlg(IDD_CHART_TICK_CONFIG, "ティックチャートコンフィギュア...", 204, 54));
    Group(d, pf::IDC_STATIC, "", {1, 2, 143, 45});
    Label(d, pf::IDC_STATIC, "ローソク足毎ティック:", {7, 20, 83, 9});
    Edit(d, IDC_CTC_TICKS, {91, 18, 47, 14});
    DefButton(d, pf::IDOK, "OK", {148, 9, 47, 14});
    Button(d, pf::IDCANCEL, "キャンセル", {148, 28, 47, 14});
    return d;
}

}  // namespace

void RegisterChartTickDialogs() {
    pf::RegisterDialog(DualAxisDialog());
    pf::RegisterDialog(TickerListDialog());
    pf::RegisterDialog(TickConfigDialog());
}

}  // namespace res
