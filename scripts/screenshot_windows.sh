#!/usr/bin/env bash
# Pictures of the quote and account windows with live data from the simulated servers, in
# build/artifacts: ticker.png, time_and_sales.png, position_monitor.png, top_lists.png (two
# panes), vwap_result.png, rate_table.png, axe.png (two tables), info_bar.png,
# account_manager.png, account_history.png, trade_manager.png, order_history.png,
# trade_manager_panes.png (a working order in the open orders pane), trade_manager_futures.png
# (futures and a foreign stock valued live), futures_dome_decimal.png and futures_dome_32nds.png
# (the futures DOM on ES and on ZB, each with a working order on its ladder), option_chain_msft.png
# (MSFT's live option chain) and option_box_live.png (an option box live: both montage sides,
# the position line in its title), futures_box_decimal.png and futures_box_32nds.png (the
# futures order box on ES and on ZB, an order resting), euro_box_euronext.png and
# euro_box_xetra.png (the European order boxes on FR:XYZ and DE:BAY: Level I, both book sides,
# a filled order in the message line, the position text), basket_window.png (the demo baskets,
# a basket's lines priced by their live quotes, "送信済み" after a send), bullet_window.png (a
# filled and an open bullet order, the grants, the exposure), alert_setup.png (general and
# specific alerts added through their dialogs), triggered_alerts.png (the server's general events
# live, a fired specific alert below) and outside_alerts.png (the outside alert window's symbol
# lists). Each window
# is opened from its menu and used as a person does it (symbols typed, lists picked, tables
# added, a day queried) by the
# GUI end-to-end suite's tests under their own Xvfb against the simulator; each picture is the
# whole screen at the test's named step.
#
#   scripts/screenshot_windows.sh [--from-tests] [build-dir]
#       (default build: build/release; KV_BUILD_DIR also works)
#
# --from-tests takes the pictures the suite's last run saved (the test command, right after its
# tests) and runs a test only when its picture is missing. Without Xvfb or the built suite the
# script says so and exits 0 (skipped); a window that does not fill is skipped with one line
# saying why.
set -uo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
reuse=0
if [ "${1:-}" = "--from-tests" ]; then reuse=1; shift; fi
build=${1:-${KV_BUILD_DIR:-$here/build/release}}
case "$build" in /*) ;; *) build="$here/$build" ;; esac
suite="$build/tests/gui_e2e/test_gui_e2e"
out="$here/build/artifacts"

skip() { echo "screenshot skipped: $*"; exit 0; }
command -v Xvfb >/dev/null || skip "Xvfb is not installed"
[ -x "$suite" ] || skip "$suite is not built"

log=$(mktemp)
trap 'rm -f "$log"' EXIT
mkdir -p "$out"
# The child's font and bus libraries keep process-wide caches: not our leaks.
export LSAN_OPTIONS="suppressions=$here/tests/gui/qt/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
tests=$("$suite" --gtest_list_tests 2>/dev/null)

shot_of() { ls "$build/artifacts/gui/$1"/*_"$2".png 2>/dev/null | head -n 1; }

# picture <name> <test> <shots folder> <step>
picture() {
  local name=$1 test=$2 folder=$3 step=$4 pic
  rm -f "$out/$name.png"
  if ! grep -q "^  ${test#*.}\$" <<<"$tests"; then
    echo "screenshot of $name skipped: the window is not built yet (no test $test)"
    return
  fi
  : >"$log"
  pic=
  [ "$reuse" = 1 ] && pic=$(shot_of "$folder" "$step")
  if [ -z "$pic" ]; then
    rm -rf "$build/artifacts/gui/$folder"
    "$suite" --gtest_filter="$test" >"$log" 2>&1
    pic=$(shot_of "$folder" "$step")
  fi
  if [ -n "$pic" ]; then
    cp "$pic" "$out/$name.png"
    echo "screenshot: $out/$name.png"
  else
    local why
    why=$(grep -m 1 -o 'FAIL [^:]*: .*' "$log" | cut -c1-200)
    echo "screenshot of $name skipped: its rows did not fill (${why:-see the $test test})"
  fi
}

picture ticker TapeGuiE2e.TickerFromTheMenuTakesItsSymbolsFromTheListDialog ticker ticker_live
picture time_and_sales TapeGuiE2e.TimeAndSalesFromTheMenuShowsHistoryThenLivePrints time_and_sales time_and_sales_live
picture position_monitor TapeGuiE2e.PositionMonitorFromTheMenuShowsTheAccountsSymbolsLive position_monitor position_monitor_live
picture top_lists TopListGuiE2e.TwoPanesFromTheMenuFillFromTheTopListCycles top_lists top_lists_live
picture vwap_result VwapGuiE2e.VwapFromTheMenuShowsTheChartServersValue vwap vwap_result
picture rate_table RatesGuiE2e.RateTableConverterAndNewsFromTheMenu rate_windows rate_table
picture axe AxeGuiE2e.TwoTablesFromTheMenuFillAndRefresh axe axe_tables
picture info_bar InfoBarGuiE2e.InfoBarFromTheMenuShowsMovingIndicesAndTheAccountsFigures info_bar info_bar_live
picture account_manager AccountManagerGuiE2e.AccountManagerFromTheMenuShowsTheAccountsFigures account_manager account_manager_live
picture account_history AccountHistoryGuiE2e.APastDaysFiguresShowOnTheHistoryTab account_history account_history
picture trade_manager TradeManagerGuiE2e.TradeManagerFromTheMenuShowsTheDaysOrdersAndThePositions trade_manager trade_manager_live
picture order_history OrderHistoryGuiE2e.ASearchFromTheHistoryTabListsTheServersRows order_history order_history
picture trade_manager_panes OpenOrdersGuiE2e.ABuyFromTheStockBoxIsCancelledFromTheOpenOrdersPane open_orders trade_manager_panes
picture trade_manager_futures TradeManagerIntakeGuiE2e.FuturesAndForeignStockPositionsAreValuedFromTheirLevelOne trade_manager_intake trade_manager_futures_live
picture hotkey_config HotkeyConfigGuiE2e.AKeyAddedInTheDialogIsWrittenWithItsTemplate hotkey_config config_filled
picture hotkey_maker HotkeyMakerGuiE2e.AScriptBoundInTheMakerBuysInTheStockBox hotkey_maker maker_script
picture hotkey_dictionary HotkeyMakerGuiE2e.AScriptBoundInTheMakerBuysInTheStockBox hotkey_maker dictionary
picture compare_chart_mode2 CompareChartGuiE2e.TwoSymbolsAlignedThenTypedAndLinked compare_chart compare_linked
picture compare_chart_mode1 CompareChartGuiE2e.TwoSymbolsAlignedThenTypedAndLinked compare_chart compare_mode1
picture chart_view_daily ChartViewGuiE2e.FromTheMenuDailyAndZoom chart_view chart_view_daily
picture chart_view_live_msft ChartViewGuiE2e.PreparedChartLiveThenRestoredByLayout chart_view_live chart_view_live_msft
picture chart_lines_marks_pivots ChartStudiesGuiE2e.LinesMarksPivotsTipsSpreadAndPointAndFigure chart_studies_shots studies_lines_marks_pivots
picture chart_point_figure ChartStudiesGuiE2e.LinesMarksPivotsTipsSpreadAndPointAndFigure chart_studies_shots studies_point_figure
picture chart_spread ChartStudiesGuiE2e.LinesMarksPivotsTipsSpreadAndPointAndFigure chart_studies_shots studies_spread
picture chart_crosshair_value_tip ChartStudiesGuiE2e.LinesMarksPivotsTipsSpreadAndPointAndFigure chart_studies_shots studies_value_tip
picture tick_chart_msft_candles TickChartGuiE2e.OpenedFromAChartCandlesStudiesAndLayout tick_chart tick_msft_candles_shot
picture tick_chart_futures_32nds TickChartGuiE2e.The32ndsContractTypedOverATickChart tick_chart_futures tick_futures_line_shot
picture futures_dome_decimal FuturesDomeGuiE2e.TypedDecimalContractOrdersRestAreDraggedAndCancelled futures_dome_typed_ESZ6 dome_typed_working
picture futures_dome_32nds FuturesDomeGuiE2e.Typed32ndsContractOrdersRestAreDraggedAndCancelled futures_dome_typed_ZBZ6 dome_typed_working
picture futures_box_decimal FuturesBoxGuiE2e.TypedDecimalContractBuysRestAndAreCancelled futures_box_typed_ESZ6 fbox_first_resting
picture futures_box_32nds FuturesBoxGuiE2e.Typed32ndsContractBuysRestAndAreCancelled futures_box_typed_ZBZ6 fbox_first_resting
picture option_chain_msft OptionGuiE2e.ChainScrolledClickedAndDoubleClickedIntoABoxThatBuysAndCancels option_chain_box option_chain_msft
picture option_box_live OptionGuiE2e.ChainScrolledClickedAndDoubleClickedIntoABoxThatBuysAndCancels option_chain_box option_box_live
picture euro_box_euronext EuroBoxGuiE2e.EuronextBoxFromItsFileBuysAndSellsAtTheBook euro_box_euronext euro_box_euronext
picture euro_box_xetra EuroBoxGuiE2e.XetraBoxFromTheDefaultLayoutBuysAtTheBook euro_box_xetra euro_box_xetra
picture basket_window BasketsGuiE2e.DemoBasketsListedAndABasketEditedInTheGridIsSentAndFilled baskets basket_window
picture bullet_window BasketsGuiE2e.BulletWindowFromItsFileSendsBulletOrders bullet bullet_window
picture alert_setup AlertsGuiE2e.SetupWindowFromTheMenuAddsGeneralAndSpecificAlerts alert_setup alert_setup
picture triggered_alerts AlertsGuiE2e.TriggeredAlertsShowLiveEventsAndAFiredSpecificAlert triggered_alerts triggered_alerts
picture outside_alerts AlertsGuiE2e.OutsideAlertsListSymbolsAndSendAPickedOneToALinkedWindow outside_alerts outside_alerts
# option_chart_plot.png: the option chart dialog with its default plot, from its presenter test
# (offscreen; the chart view that opens the dialog comes later).
optchart="$build/tests/gui/qt/charts/test_gui_qt_charts"
optpic="$build/artifacts/gui/option_chart/option_chart.png"
rm -f "$out/option_chart_plot.png"
if [ ! -x "$optchart" ]; then
  echo "screenshot of option_chart_plot skipped: $optchart is not built"
else
  if [ "$reuse" != 1 ] || [ ! -f "$optpic" ]; then
    QT_QPA_PLATFORM=offscreen "$optchart" --gtest_filter="OptionChartPresenter.*" >"$log" 2>&1
  fi
  if [ -f "$optpic" ]; then
    cp "$optpic" "$out/option_chart_plot.png"
    echo "screenshot: $out/option_chart_plot.png"
  else
    echo "screenshot of option_chart_plot skipped: see the OptionChartPresenter.ShowsThePlot test"
  fi
fi
exit 0
