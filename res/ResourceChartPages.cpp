// Resource table: ChartPages (the "Chart Default" pages and the "Parameter" pages of the chart
// windows).
#include "platform/ui/Resource.h"
#include "res/DialogBuilder.h"
#include "res/ResourceIds.h"
#include "res/Resources.h"

namespace res {
namespace {

using namespace res::tpl;

// Builds the property pages for the chart defaults and the chart parameters and registers them
// with one message string. Each builder starts from Page, appends controls through the res::tpl
// helpers and returns the template. FontPage and the ColorPage overload with arguments serve two
// pages each, and several pages reuse the same control ids. A control must therefore be looked up
// through its own page window, because its id alone does not tell which page it belongs to.
constexpr pf::StringEntry kStrings[] = {
    {IDS_CHART_BOX_NOT_POSITIVE, "ボックスサイズと反転価格には 0 より大きい値を入力してください。"},
};

// ---- "Chart Default" ----------------------------------------------------------------------------

pf::DialogTemplate GeneralPage() {
  pf::DialogTemplate d = Page(IDD_CHART_DEFAULT_GENERAL, "一般", 230, 150);
  Group(d, pf::IDC_STATIC, "価格を表示 ", {7, 7, 216, 40});
  // The first button opens the radio group with kGroup and the second joins it, so exactly these
  // two exclude each other.
  Add(d, IDC_CDG_PRICE_TOP, ControlKind::AutoRadioButton, "チャート上部に表示", {16, 19, 190, 10}, kTabStop | kGroup);
  Add(d, IDC_CDG_PRICE_AXIS, ControlKind::AutoRadioButton, "Y軸上に表示", {16, 32, 190, 10});
  Group(d, pf::IDC_STATIC, "グラフィック", {7, 52, 216, 52});
  Check(d, IDC_CDG_FILL_CANDLES, "ローソク足に色を付ける", {16, 64, 190, 10});
  Check(d, IDC_CDG_GRID, "グリッド", {16, 77, 190, 10});
  Check(d, IDC_CDG_BORDER, "ふち", {16, 90, 190, 10});
  Group(d, IDC_CDG_DATA_GROUP, "データ", {7, 109, 216, 28});
  Check(d, IDC_CDG_EXTENDED_HOURS, "通常取引時間外データを表示", {16, 121, 190, 10});
  return d;
}

// Both font pages come from this builder and differ only in the page id, so a change to the layout
// or to a control id affects both.
pf::DialogTemplate FontPage(uint32_t id) {
  pf::DialogTemplate d = Page(id, "フォント", 250, 120);
  const auto row = [&](const char* title, int y, uint32_t face, uint32_t style, uint32_t size) {
    Group(d, pf::IDC_STATIC, title, {7, y, 236, 44});
    // The face combo accepts typed text, while the style and size combos only let the user pick
    // from their lists. Code that reads the face must therefore cope with a name that is not in
    // the list.
    Add(d, face, ControlKind::ComboDropDown, "", {14, y + 17, 110, 120}, kList | kGroup);
    Add(d, style, ControlKind::ComboDropList, "", {130, y + 17, 62, 80}, kList);
    Add(d, size, ControlKind::ComboDropList, "", {198, y + 17, 38, 120}, kList);
  };
  row("メッセージフォント", 7, IDC_CDF_MESSAGE_FACE, IDC_CDF_MESSAGE_STYLE, IDC_CDF_MESSAGE_SIZE);
  row("スケールフォント", 60, IDC_CDF_SCALE_FACE, IDC_CDF_SCALE_STYLE, IDC_CDF_SCALE_SIZE);
  return d;
}

// Ties a colour button to the swatch that belongs to it, so the two cannot drift apart as parallel
// arrays could.
struct ColorRow {
  uint32_t button;
  const char* text;
  uint32_t swatch;
};

// Places the rows in the order given, filling a column of six before starting the next. The page
// height is fixed at 8 + 6 * 18 + 24 = 140, however many rows are passed.
pf::DialogTemplate ColorPage(uint32_t id, const char* caption, std::initializer_list<ColorRow> rows,
                             const char* defaultsText) {
  const int perColumn = 6;
  pf::DialogTemplate d = Page(id, caption, 280, 8 + perColumn * 18 + 24);
  int i = 0;
  for (const ColorRow& r : rows) {
    // Row index 5 lies at x 7, y 97 and index 6 at x 143, y 7. Two columns fit the width of 280,
    // which allows 12 rows; a thirteenth would start at x 279.
    const int x = 7 + (i / perColumn) * 136;
    const int y = 7 + (i % perColumn) * 18;
    Add(d, r.button, ControlKind::PushButton, r.text, {x, y, 90, 14}, kTabStop);
    Add(d, r.swatch, ControlKind::Edit, "", {x + 94, y, 32, 14}, kReadOnly);
    ++i;
  }
  // The defaults button sits below the tallest possible column, at y 8 + 108 = 116, so it stays in
  // place when there are fewer rows.
  Add(d, IDC_CDC_DEFAULTS, ControlKind::PushButton, defaultsText, {7, 8 + perColumn * 18, 90, 14}, kTabStop);
  return d;
}

// Passes eleven rows, which gives a full first column and five rows in the second. The order of
// the list is the order on the page.
pf::DialogTemplate ColorPage() {
  return ColorPage(IDD_CHART_DEFAULT_COLOR, "色の設定",
                   {{IDC_CDC_UP, "アップトレンド/開く", IDC_CDC_UP_SWATCH},
                    {IDC_CDC_DOWN, "ダウントレンド/開く", IDC_CDC_DOWN_SWATCH},
                    {IDC_CDC_UP_WICK, "上昇ローソク/銅線", IDC_CDC_UP_WICK_SWATCH},
                    {IDC_CDC_DOWN_WICK, "下降ローソク/銅線", IDC_CDC_DOWN_WICK_SWATCH},
                    {IDC_CDC_BACK, "背景", IDC_CDC_BACK_SWATCH},
                    {IDC_CDC_OUTLINE, "ローソク足の外枠", IDC_CDC_OUTLINE_SWATCH},
                    {IDC_CDC_FRAME, "水平スケール", IDC_CDC_FRAME_SWATCH},
                    {IDC_CDC_SCALE, "垂直スケール", IDC_CDC_SCALE_SWATCH},
                    {IDC_CDC_GRID, "目標を表記", IDC_CDC_GRID_SWATCH},
                    {IDC_CDC_DATE_GRID, "垂直グリッドライン", IDC_CDC_DATE_GRID_SWATCH},
                    {IDC_CDC_DRAWING, "水平グリッドライン", IDC_CDC_DRAWING_SWATCH}},
                   "初期使用");
}

// Its five rows fit into one column. It reuses button and swatch ids of the other colour page, so
// a handler can serve both as long as it works on the right page window.
pf::DialogTemplate Color2Page() {
  return ColorPage(IDD_CHART_DEFAULT_COLOR2, "色",
                   {{IDC_CDC_BACK, "背景", IDC_CDC_BACK_SWATCH},
                    {IDC_CDC_FRAME, "水平スケール", IDC_CDC_FRAME_SWATCH},
                    {IDC_CDC_SCALE, "垂直スケール", IDC_CDC_SCALE_SWATCH},
                    {IDC_CDC_GRID, "水平グリッドライン", IDC_CDC_GRID_SWATCH},
                    {IDC_CDC_DATE_GRID, "垂直グリッドライン", IDC_CDC_DATE_GRID_SWATCH}},
                   "デフォルト使用");
}

// ---- "Parameter" --------------------------------------------------------------------------------

pf::DialogTemplate ESmaPage() {
  pf::DialogTemplate d = Page(IDD_CHART_PARA_ESMA, "SMA&&EMA", 290, 150);
  // One row consists of a check box, a period edit and a colour sample, in the order of the ids in
  // the tables below.
  struct Row {
    uint32_t check, edit, sample;
  };
  const auto group = [&](const char* title, int x, uint32_t combo, std::initializer_list<Row> rows) {
    Group(d, pf::IDC_STATIC, title, {x, 7, 136, 136});
    Label(d, pf::IDC_STATIC, "データ種類:", {x + 7, 21, 44, 8});
    Add(d, combo, ControlKind::ComboDropList, "", {x + 54, 19, 74, 90}, kList | kGroup);
    int n = 0;
    for (const Row& r : rows) {
      // Rows are 17 apart: the first is at 37 and the sixth at 37 + 5 * 17 = 122, ending at 135
      // inside the frame that ends at 143.
      const int y = 37 + n * 17;
      // There are six captions, so a group can have at most six rows; a seventh would read past
      // the end of the array.
      static const char* const kTexts[] = {"ピリオド 1", "ピリオド 2", "ピリオド 3",
                                           "ピリオド 4", "ピリオド 5", "ピリオド 6"};
      Check(d, r.check, kTexts[n], {x + 6, y + 2, 53, 10});
      Add(d, r.edit, ControlKind::Edit, "", {x + 60, y, 26, 13}, kEdit);
      Sample(d, r.sample, {x + 89, y + 2, 41, 9});
      ++n;
    }
  };
  // The ids do not run in step with the rows: the first SMA edit is 1866 and the second 1154. Take
  // them from the table, never by adding the row number to the first id.
  group("SMA", 7, IDC_CPE_SMA_PRICE,
        {{1858, 1866, 1579}, {1859, 1154, 1580}, {1860, 1155, 1581}, {1861, 1156, 1582}, {1862, 1157, 1583},
         {1863, 1158, 1584}});
  group("EMA", 147, IDC_CPE_EMA_PRICE,
        {{1864, 1867, 1852}, {1865, 1159, 1853}, {1750, 1160, 1854}, {1751, 1161, 1855}, {1752, 1162, 1856},
         {1753, 1163, 1857}});
  return d;
}

pf::DialogTemplate StrsPage() {
  pf::DialogTemplate d = Page(IDD_CHART_PARA_121, "STRS", 230, 130);
  Group(d, pf::IDC_STATIC, "短期反転シグナル", {7, 7, 216, 116});
  // These rows use the same IDC_CPC_ ids as the candle pattern page, with other meanings.
  // IDC_CPC_DARK_CLOUD is the CPR signal here and the dark cloud cover there, so stored settings
  // must not be matched by id alone.
  const struct {
    uint32_t check;
    const char* text;
    uint32_t sample;
  } rows[] = {{IDC_CPC_DARK_CLOUD, "CPR買い/CPR売り", IDC_CPC_SAMPLE1}, {IDC_CPC_DOJI, "OCR買い/OCR売り", IDC_CPC_SAMPLE2},
              {IDC_CPC_ENGULFING, "PPR買い/PPR売りl", IDC_CPC_SAMPLE3}, {IDC_CPC_EVENING_STAR, "KR買い/KR売り", IDC_CPC_SAMPLE4},
              {IDC_CPC_HARAMI, "HR買い/HR売り", IDC_CPC_SAMPLE5}, {IDC_CPC_LONG_BLACK, "IR買い/IR売り", IDC_CPC_SAMPLE6}};
  int n = 0;
  for (const auto& r : rows) {
    // The post-increment uses the old n for this row, giving 21, 37 and so on up to 101 for the
    // sixth.
    const int y = 21 + n++ * 16;
    Check(d, r.check, r.text, {16, y, 110, 10});
    Sample(d, r.sample, {134, y + 1, 80, 9});
  }
  return d;
}

pf::DialogTemplate CpdPage() {
  pf::DialogTemplate d = Page(IDD_CHART_PARA_CPD, "CPD", 260, 170);
  Group(d, pf::IDC_STATIC, "ローソク足パターン探索", {7, 7, 246, 156});
  const struct {
    uint32_t id;
    const char* text;
  } boxes[] = {{IDC_CPC_DARK_CLOUD, "ダーククラウドカバー(R)"}, {IDC_CPC_DOJI, "ドージ(I)"},
               {IDC_CPC_ENGULFING, "抱き線(R)"}, {IDC_CPC_EVENING_STAR, "宵の明星(R)"},
               {IDC_CPC_HARAMI, "はらみ(R)"}, {IDC_CPC_LONG_BLACK, "大陰線(C)"},
               {IDC_CPC_LONG_WHITE, "大陽線(C)"}, {IDC_CPC_MORNING_STAR, "明けの明星(R)"},
               {IDC_CPC_PIERCING, "切り込み線(R)"}, {IDC_CPC_LONG_LEGGED_DOJI, "足長同時(I)"},
               {IDC_CPC_SHOOTING_STAR, "流れ星(R)"}};
  int n = 0;
  for (const auto& b : boxes) {
    // Boxes run left to right in two columns: index 3 goes to x 134, y 34. The eleventh, index 10,
    // stands alone at x 16, y 90 and ends at 100, just above the sample rows.
    Check(d, b.id, b.text, {16 + (n % 2) * 118, 20 + (n / 2) * 14, 110, 10});
    ++n;
  }
  const struct {
    const char* label;
    uint32_t sample;
  } rows[] = {{"弱気:", IDC_CPC_SAMPLE1}, {"強気:", IDC_CPC_SAMPLE2}, {"優柔不断:", IDC_CPC_SAMPLE3}};
  // The counter is reused for the second table; without the reset the sample rows would start far
  // down the page.
  n = 0;
  for (const auto& r : rows) {
    const int y = 108 + n++ * 16;
    Label(d, pf::IDC_STATIC, r.label, {16, y + 1, 44, 8});
    Sample(d, r.sample, {64, y, 90, 9});
  }
  return d;
}

pf::DialogTemplate OthersPage() {
  pf::DialogTemplate d = Page(IDD_CHART_PARA_BBKC, "Others", 250, 160);
  // Builds one frame with two edits on the left and three colour samples on the right. Positions
  // are relative to y: the last sample ends at y + 48, inside the 52 high frame. The frames start
  // at 7 and 64, leaving 5 units between them.
  const auto band = [&](const char* title, int y, uint32_t period, uint32_t width, uint32_t c0, uint32_t c1,
                        uint32_t c2) {
    Group(d, pf::IDC_STATIC, title, {7, y, 236, 52});
    Label(d, pf::IDC_STATIC, "ピリオド", {16, y + 15, 34, 8});
    Add(d, period, ControlKind::Edit, "", {52, y + 13, 30, 13}, kEdit | kGroup);
    Label(d, pf::IDC_STATIC, "n", {16, y + 33, 34, 8});
    Add(d, width, ControlKind::Edit, "", {52, y + 31, 30, 13}, kEdit);
    Sample(d, c0, {96, y + 13, 60, 9});
    Sample(d, c1, {96, y + 26, 60, 9});
    Sample(d, c2, {96, y + 39, 60, 9});
  };
  band("ボリンジャーバンド", 7, IDC_CPB_BB_PERIOD, IDC_CPB_BB_WIDTH, IDC_CPB_BB_COLOR0, IDC_CPB_BB_COLOR1,
       IDC_CPB_BB_COLOR2);
  band("ケルトナーチャンネル", 64, IDC_CPB_KC_PERIOD, IDC_CPB_KC_WIDTH, IDC_CPB_KC_COLOR0, IDC_CPB_KC_COLOR1,
       IDC_CPB_KC_COLOR2);
  Group(d, pf::IDC_STATIC, "VWAP（出来高加重平均価格）", {7, 121, 236, 30});
  Sample(d, IDC_CPB_VWAP_COLOR, {16, 135, 90, 9});
  return d;
}

pf::DialogTemplate MainPage() {
  pf::DialogTemplate d = Page(IDD_CHART_PARA_MAIN, "Main", 290, 190);
  Group(d, pf::IDC_STATIC, "チャート高さ", {7, 7, 276, 44});
  Check(d, IDC_CPM_LIMIT_SWITCH, "初期設定 高値/安値", {16, 19, 100, 10});
  Label(d, pf::IDC_STATIC, "高値:", {124, 20, 22, 8});
  Add(d, IDC_CPM_HIGH_LIMIT, ControlKind::Edit, "", {148, 18, 50, 13}, kEdit);
  Label(d, pf::IDC_STATIC, "安値:", {124, 35, 22, 8});
  Add(d, IDC_CPM_LOW_LIMIT, ControlKind::Edit, "", {148, 33, 50, 13}, kEdit);

  // A doubled ampersand shows as a single one; a lone one would be taken as a shortcut mark.
  Group(d, IDC_CPM_BOX_GROUP, "ポイント && フィギュアチャート", {7, 56, 276, 32});
  // The labels from here on have ids of their own instead of pf::IDC_STATIC, so they can be shown
  // or hidden together with the fields they describe.
  Label(d, IDC_CPM_BOX_LABEL, "ボックスサイズ:", {16, 70, 60, 8});
  Add(d, IDC_CPM_BOX_SIZE, ControlKind::Edit, "", {78, 68, 50, 13}, kEdit);
  Label(d, IDC_CPM_REVERSAL_LABEL, "反転価格:", {140, 70, 40, 8});
  Add(d, IDC_CPM_REVERSAL, ControlKind::Edit, "", {182, 68, 40, 13}, kEdit);

  // The spread group and the compare group share this place; at most one shows.
  Group(d, IDC_CPM_SPREAD_GROUP, "スプレッドチャート", {7, 94, 276, 88});
  Label(d, IDC_CPM_BASIS_LABEL, "価格種類:", {16, 108, 50, 8});
  Add(d, IDC_CPM_BASIS, ControlKind::ComboDropList, "", {70, 106, 80, 70}, kList);
  Label(d, IDC_CPM_TICKER_A_LABEL, "ティッカー A:", {16, 126, 50, 8});
  Add(d, IDC_CPM_TICKER_A, ControlKind::Edit, "", {70, 124, 60, 13}, kEdit);
  Label(d, IDC_CPM_TICKER_B_LABEL, "ティッカー B:", {16, 144, 50, 8});
  Add(d, IDC_CPM_TICKER_B, ControlKind::Edit, "", {70, 142, 60, 13}, kEdit);
  Label(d, IDC_CPM_MULT_A_LABEL, "乗数 A:", {146, 126, 40, 8});
  Add(d, IDC_CPM_MULT_A, ControlKind::Edit, "", {188, 124, 50, 13}, kEdit);
  Label(d, IDC_CPM_MULT_B_LABEL, "乗数 B:", {146, 144, 40, 8});
  Add(d, IDC_CPM_MULT_B, ControlKind::Edit, "", {188, 142, 50, 13}, kEdit);

  // The frame has exactly the rectangle of the spread frame, and the ticker edit below covers the
  // place of ticker A. When switching, hide the whole of one set, labels included, before showing
  // the other.
  Group(d, IDC_CPM_COMPARE_GROUP, "比較", {7, 94, 276, 88});
  Check(d, IDC_CPM_COMPARE, "２つ目のシンボル", {16, 108, 100, 10});
  Label(d, IDC_CPM_COMPARE_TICKER_LABEL, "ティッカー:", {16, 126, 50, 8});
  Add(d, IDC_CPM_COMPARE_TICKER, ControlKind::Edit, "", {70, 124, 60, 13}, kEdit);
  Label(d, IDC_CPM_COMPARE_MULT_LABEL, "乗数:", {146, 126, 40, 8});
  Add(d, IDC_CPM_COMPARE_MULT, ControlKind::Edit, "", {188, 124, 50, 13}, kEdit);
  Sample(d, IDC_CPM_COMPARE_SAMPLE, {70, 146, 90, 9});
  return d;
}

}  // namespace

// FontPage runs twice with different page ids, and the empty ColorPage() call picks the overload
// that supplies its own rows.
void RegisterChartPages() {
  pf::RegisterStrings(kStrings);
  pf::RegisterDialog(GeneralPage());
  pf::RegisterDialog(FontPage(IDD_CHART_DEFAULT_FONT));
  pf::RegisterDialog(FontPage(IDD_CHART_DEFAULT_FONT2));
  pf::RegisterDialog(ColorPage());
  pf::RegisterDialog(Color2Page());
  pf::RegisterDialog(ESmaPage());
  pf::RegisterDialog(StrsPage());
  pf::RegisterDialog(CpdPage());
  pf::RegisterDialog(OthersPage());
  pf::RegisterDialog(MainPage());
}

}  // namespace res
