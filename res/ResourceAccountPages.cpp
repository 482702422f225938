// Resource table: AccountPages (the account manager's tabs and the sheets they host).
#include "platform/ui/Resource.h"
#include "res/ResourceIds.h"
#include "res/Resources.h"

namespace res {
namespace {

using pf::ControlKind;

// Builds the pages of the account manager and registers them. Page makes a bare template, Figure
// and Column append label and value pairs on a row grid, and the page functions choose the
// figures. HostPage makes the larger outer tabs, 420 by 262 units, while the nested sheets are 392
// by 200. Some value ids, such as IDC_AP_MARGIN_RISK, occur on more than one page, so an id
// identifies a control only together with its page.
constexpr uint32_t kTabStop = 0x00010000;   // WS_TABSTOP
constexpr uint32_t kGroup = 0x00020000;     // WS_GROUP
constexpr uint32_t kVScroll = 0x00200000;   // WS_VSCROLL
// 0x40C00000 is WS_CHILD (0x40000000) plus WS_CAPTION (0x00C00000). A property sheet takes the
// tab's text from the page caption, which is why a child page carries one.
constexpr uint32_t kPageStyle = 0x40C00000;   // child with a caption (the tab text)
constexpr uint32_t kSsRight = 0x2;          // SS_RIGHT
constexpr uint32_t kSsSunken = 0x1000;      // SS_SUNKEN
// Right alignment lines up the last digits of figures standing under one another.
constexpr uint32_t kValue = kSsRight | kSsSunken;
// WS_GROUP on the date lists makes each of them its own group, so they are not joined into one
// arrow key group.
constexpr uint32_t kList = kTabStop | kVScroll | kGroup;

// Two columns of label and value; a row is 14 units high.
constexpr int kRow = 16;
constexpr int kTop = 8;
constexpr int kLabelW = 112;
constexpr int kValueW = 70;
constexpr int kLeftX = 7;
// A column is 112 + 2 + 70 = 184 units wide. The left one covers 7 to 191 and the right one 203 to
// 387, which just fits the 392 unit page; widening a label or value means moving this start and
// checking kNestedW.
constexpr int kRightX = 203;
constexpr int kNestedW = 392;
constexpr int kNestedH = 200;   // the account information's thirteen rows, each value box a line high
constexpr int kOuterW = 420;
constexpr int kOuterH = 262;

// The same three texts are also captions of outer tabs, written out again in the page code below.
// A renamed tab has to be changed in both places.
constexpr pf::StringEntry kStrings[] = {
    {IDS_ACCOUNT_DETAIL_SHEET, "口座明細"},
    {IDS_TRADE_DETAIL_SHEET, "トレード明細"},
    {IDS_HISTORICAL_ACCOUNT_SHEET, "過去のトレード"},
};

// Returns a page with no controls yet; callers append theirs. Font and point size are set here
// because dialog units scale with the font, so a different font would resize the whole grid.
pf::DialogTemplate Page(uint32_t id, const char* caption, int cx, int cy) {
  pf::DialogTemplate d;
  d.id = id;
  d.caption = caption;
  d.style = kPageStyle;
  d.fontFace = "ＭＳ Ｐゴシック";
  d.pointSize = 9;
  d.rect = {0, 0, cx, cy};
  return d;
}

// A label and its value at row `row` of the column starting at x (y0: the first row's top).
void Figure(pf::DialogTemplate& d, const char* label, uint32_t id, int x, int row, int y0 = kTop) {
  // With the default y0 of 8, row 3 starts at 8 + 3 * 16 = 56. The label goes to 59 and is 8 high,
  // which centres it in the 14 unit value box with 3 units above and below.
  const int y = y0 + row * kRow;
  // Labels share IDC_STATIC and so cannot be looked up one by one; the value box gets the id
  // through which its text is set.
  d.controls.push_back({pf::IDC_STATIC, ControlKind::Static, label, {x, y + 3, kLabelW, 8}, 0, 0, {}});
  d.controls.push_back({id, ControlKind::Static, "", {x + kLabelW + 2, y, kValueW, 14}, kValue, 0, {}});
}

// A figure the page keeps but never shows (hidden by the page).
void HiddenFigure(pf::DialogTemplate& d, uint32_t id) {
  // The style carries no hidden flag, so the 1 by 1 box in the corner relies on the page code to
  // hide it.
  d.controls.push_back({id, ControlKind::Static, "", {0, 0, 1, 1}, 0, 0, {}});
}

// Holds a plain pointer and does not own the label. The callers here pass string literals, which
// outlive it.
struct Item {
  const char* label;
  uint32_t id;
};

// An item's place in the list decides its row, so inserting one moves those after it down by 16
// units. Nothing checks the page height, and an empty list adds nothing.
void Column(pf::DialogTemplate& d, std::initializer_list<Item> items, int x, int y0 = kTop) {
  int row = 0;
  for (const Item& i : items) Figure(d, i.label, i.id, x, row++, y0);
}

// ---- account details -------------------------------------------------------------------------

pf::DialogTemplate BuyingPowerPage() {
  pf::DialogTemplate d = Page(IDD_ACCOUNT_DETAILS1, "購買力", kNestedW, kNestedH);
  // Eight rows on the left, the last from 120 to 134, and seven on the right, well inside the 200
  // unit page.
  Column(d, {{"マージンリスク", IDC_AP_MARGIN_RISK}, {"%マージンリスク", IDC_AP_MARGIN_RISK_PCT},
             {"CASH EXPOSURE", IDC_AP_CASH_EXPOSURE}, {"ショートリスク", IDC_AP_SHORT_RISK},
             {"総リスク額", IDC_AP_TOTAL_RISK}, {"オプションマーケット価値", IDC_AP_OPTION_MARKET_VALUE},
             {"ショートオプション価値", IDC_AP_SHORT_OPTION_VALUE}, {"総負債", IDC_AP_TOTAL_LIABILITIES}},
         kLeftX);
  Column(d, {{"マーケット価値統計", IDC_AP_MARKET_VALUE_TOTAL}, {"デイトレーディング購買力", IDC_AP_DAY_BUYING_POWER},
             {"オーバーナイト購買力", IDC_AP_OVERNIGHT_BUYING_POWER}, {"メインテナンスコール", IDC_AP_MAINTENANCE_CALL},
             {"デイコール", IDC_AP_DAY_CALL}, {"FEDコール", IDC_AP_FED_CALL}, {"現金残高", IDC_AP_CASH_BALANCE}},
         kRightX);
  // These ids have no visible box on this page. The account history page shows the first three of
  // them as ordinary figures.
  HiddenFigure(d, IDC_AP_AVAILABLE_FUNDS);
  HiddenFigure(d, IDC_AP_MAINTENANCE_EXCESS);
  HiddenFigure(d, IDC_AP_PROFIT);
  HiddenFigure(d, IDC_AP_LOSS);
  return d;
}

pf::DialogTemplate AccountInformationPage() {
  pf::DialogTemplate d = Page(IDD_ACCOUNT_DETAILS2, "口座情報", kNestedW, kNestedH);
  // Column is not used here because its value boxes are 70 units wide, too narrow for these texts.
  // The order of the entries is the order on screen.
  const Item items[] = {{"口座番号", IDC_AP_ACCOUNT_NUMBER}, {"名前 ", IDC_AP_NAME}, {"住所 ", IDC_AP_ADDRESS},
                        {"ソーシャルセキュリティ番号", IDC_AP_SSN}, {"電話番号 ", IDC_AP_PHONE},
                        {"Eメール", IDC_AP_EMAIL}, {"基本通貨", IDC_AP_BASE_CURRENCY},
                        {"口座開設日", IDC_AP_OPEN_DATE}, {"最終入金日", IDC_AP_LAST_DEPOSIT},
                        {"最終出金日", IDC_AP_LAST_WITHDRAWAL}, {"トランスファー保留", IDC_AP_TRANSFER},
                        {"ACAT", IDC_AP_ACAT}, {"DTC保留", IDC_AP_DTC}};
  int row = 0;
  // One wide column (addresses and e-mails are long); a value's framed box holds a line of the
  // screen font whole, descenders included ("gui@example.com" lost its bottom in 12 units).
  for (const Item& i : items) {
    // The increment comes after the use, so the first row is at 4 and the thirteenth at 4 + 12 *
    // 15 = 184. Its box ends at 198, two units above the page's lower edge; a fourteenth row would
    // need a larger kNestedH or a smaller step.
    const int y = 4 + row++ * 15;
    d.controls.push_back({pf::IDC_STATIC, ControlKind::Static, i.label, {kLeftX, y + 3, 110, 8}, 0, 0, {}});
    // The box starts at 7 + 114 = 121 and ends at 391, one unit inside the page width.
    d.controls.push_back({i.id, ControlKind::Static, "", {kLeftX + 114, y, 270, 14}, kSsSunken, 0, {}});
  }
  return d;
}

// ---- trade details ---------------------------------------------------------------------------

pf::DialogTemplate TradeTotalsPage(uint32_t id, bool historical) {
  pf::DialogTemplate d = Page(id, "取引明細", kNestedW, kNestedH);
  // The flag changes the wording and also the rows: the historical page has four figures, while
  // the current one adds the commission as a fifth. Code filling the historical page finds no
  // IDC_AP_COMMISSION control.
  if (historical) {
    Column(d, {{"トレード数:", IDC_AP_TRADES}, {"総損益:", IDC_AP_TOTAL_PL}, {"損益率:", IDC_AP_PL_RATIO},
               {"平均トレード損益:", IDC_AP_AVERAGE_PL}},
           kLeftX);
  } else {
    Column(d, {{"取引回数(往復)", IDC_AP_TRADES}, {"総損益 (約定済み注文)", IDC_AP_TOTAL_PL},
               {"損益率", IDC_AP_PL_RATIO}, {"平均損益", IDC_AP_AVERAGE_PL}, {"手数料 ", IDC_AP_COMMISSION}},
           kLeftX);
  }
  // The frame runs from 199 to 391 across and from 4 to 70 down. Its three rows start at kTop + 12
  // = 20 to clear the title, and the last ends at 52 + 14 = 66, inside the frame.
  d.controls.push_back({pf::IDC_STATIC, ControlKind::GroupBox, historical ? "最良/最悪トレードを除いた:" : "最良/最悪を除く",
                        {kRightX - 4, 4, kLabelW + kValueW + 10, 3 * kRow + 18}, 0, 0, {}});
  Column(d, {{historical ? "トレード数:" : "取引回数 (往復)", IDC_AP_TRADES_EXCL},
             {historical ? "総損益:" : "総損益 (約定済み注文)", IDC_AP_PL_EXCL},
             {historical ? "平均トレード損益:" : "平均損益", IDC_AP_AVERAGE_EXCL}},
         kRightX, kTop + 12);
  return d;
}

pf::DialogTemplate StatisticsPage(uint32_t id, bool historical) {
  pf::DialogTemplate d = Page(id, "統計情報", kNestedW, kNestedH);
  // Here the flag alters label texts alone; ids and positions are the same for both page ids.
  Column(d, {{historical ? "勝ちトレード数:" : "勝ちトレード数", IDC_AP_WINNERS}, {"勝ちトレード価値:", IDC_AP_WINNERS_VALUE},
             {"最良トレード:", IDC_AP_BEST_TRADE},
             {historical ? "勝ちトレード毎の利益:" : "勝ちトレード毎の平均利益:", IDC_AP_AVERAGE_WIN},
             {historical ? "勝ちトレード率:" : "勝率:", IDC_AP_WIN_RATE}},
         kLeftX);
  Column(d, {{"負けトレード数:", IDC_AP_LOSERS}, {"負けトレード価値:", IDC_AP_LOSERS_VALUE},
             {"最悪トレード:", IDC_AP_WORST_TRADE},
             {historical ? "負けトレード毎の平均損失:" : "勝ちトレード毎の平均損失:", IDC_AP_AVERAGE_LOSS},
             {historical ? "負けトレード率" : "負率", IDC_AP_LOSS_RATE}},
         kRightX);
  return d;
}

pf::DialogTemplate FundsPage() {
  pf::DialogTemplate d = Page(IDD_TRADE_DETAIL3, "収支", kNestedW, kNestedH);
  Column(d, {{"開始資金:", IDC_AP_STARTING_FUNDS}, {"保有ポジション数: ", IDC_AP_POSITIONS_HELD},
             {"現在の資金", IDC_AP_CURRENT_FUNDS}, {"ポジション評価額", IDC_AP_POSITION_VALUE}},
         kLeftX);
  return d;
}

pf::DialogTemplate LongShortPage(uint32_t id, bool historical) {
  pf::DialogTemplate d = Page(id, "ロング/ショート", kNestedW, kNestedH);
  // As on the statistics page, both variants carry the same ids in the same places, three figures
  // to a column.
  Column(d, {{historical ? "ロングトレード数:" : "ロングトレード数", IDC_AP_LONG_TRADES},
             {"勝ちロングトレード数:", IDC_AP_WINNING_LONGS}, {"ロング毎の平均損益:", IDC_AP_AVERAGE_LONG}},
         kLeftX);
  Column(d, {{"ショートトレード数:", IDC_AP_SHORT_TRADES},
             {historical ? "勝ちショートトレード数:" : "勝ちショートトレード数", IDC_AP_WINNING_SHORTS},
             {"ショート毎の平均損益", IDC_AP_AVERAGE_SHORT}},
         kRightX);
  return d;
}

pf::DialogTemplate FuturesPage() {
  pf::DialogTemplate d = Page(IDD_TRADE_DETAIL5, "先物取引明細", kNestedW, kNestedH);
  // IDC_AP_TOTAL_PL is also the id of the total on the trade totals page, so a lookup has to go
  // through the page that is meant.
  Column(d, {{"取引数(往復)", IDC_AP_FUTURES_TRADES}, {"平均トレード損益", IDC_AP_FUTURES_AVERAGE},
             {"今日の総損益", IDC_AP_TOTAL_PL}},
         kLeftX);
  return d;
}

// ---- the four tabs ---------------------------------------------------------------------------

pf::DialogTemplate HostPage(uint32_t id, const char* caption) { return Page(id, caption, kOuterW, kOuterH); }

// Day, month and year pickers, the query button and the print button along the top.
void DateRow(pf::DialogTemplate& d, uint32_t day, uint32_t month, uint32_t year, const char* query) {
  // Must stay a reference: with a plain auto the controls would go into a copy and be lost.
  auto& c = d.controls;
  c.push_back({pf::IDC_STATIC, ControlKind::Static, "日", {7, 9, 12, 8}, 0, 0, {}});
  // For a drop-down list the height of 150 includes the opened list; the closed box is one line
  // high. Cutting it down would shorten the list the user picks from.
  c.push_back({day, ControlKind::ComboDropList, "", {20, 7, 32, 150}, kList, 0, {}});
  c.push_back({pf::IDC_STATIC, ControlKind::Static, "月", {58, 9, 12, 8}, 0, 0, {}});
  c.push_back({month, ControlKind::ComboDropList, "", {71, 7, 40, 150}, kList, 0, {}});
  c.push_back({pf::IDC_STATIC, ControlKind::Static, "年", {117, 9, 12, 8}, 0, 0, {}});
  c.push_back({year, ControlKind::ComboDropList, "", {130, 7, 44, 150}, kList, 0, {}});
  // The query and print ids are fixed and so are the same on both pages that call this, whereas
  // the date ids come in as arguments. Handlers must tell the pages apart by window, not by button
  // id.
  c.push_back({IDC_AH_QUERY, ControlKind::PushButton, query, {184, 6, 56, 14}, kTabStop | kGroup, 0, {}});
  c.push_back({IDC_AH_PRINT, ControlKind::PushButton, "印刷", {246, 6, 44, 14}, kTabStop, 0, {}});
}

pf::DialogTemplate AccountHistoryPage() {
  pf::DialogTemplate d = HostPage(IDD_ACCTMGR_PAGE3, "口座履歴");
  DateRow(d, IDC_AH_DAY, IDC_AH_MONTH, IDC_AH_YEAR, "口座照会");
  // The doubled ampersand shows as a single one; alone it would underline the next character as an
  // access key. The frame covers 30 to 196, and nine rows from 46 end at 46 + 8 * 16 + 14 = 188.
  d.controls.push_back(
      {pf::IDC_STATIC, ControlKind::GroupBox, "リスク && 購買力", {4, 30, kOuterW - 8, 9 * kRow + 22}, 0, 0, {}});
  const int y0 = 46;
  Column(d, {{"マージンリスク", IDC_AP_MARGIN_RISK}, {"%マージンリスク", IDC_AP_MARGIN_RISK_PCT},
             {"CASH EXPOSURE", IDC_AP_CASH_EXPOSURE}, {"ショートリスク", IDC_AP_SHORT_RISK},
             {"総リスク額", IDC_AP_TOTAL_RISK}, {"オプションマーケット価値", IDC_AP_OPTION_MARKET_VALUE},
             {"ショートオプション価値", IDC_AP_SHORT_OPTION_VALUE}, {"利益", IDC_AP_PROFIT},
             {"総負債", IDC_AP_TOTAL_LIABILITIES}},
         kLeftX + 4, y0);
  // Starting at 203 + 8 = 211, this column ends at 395, which fits the 420 unit tab but would
  // overrun a nested sheet.
  Column(d, {{"現金残高:", IDC_AP_CASH_BALANCE}, {"維持費超過額", IDC_AP_MAINTENANCE_EXCESS},
             {"メインテナンスコール", IDC_AP_MAINTENANCE_CALL}, {"デイコール", IDC_AP_DAY_CALL},
             {"FEDコール", IDC_AP_FED_CALL}, {"マーケット価値統計", IDC_AP_MARKET_VALUE_TOTAL},
             {"オーバーナイト購買力", IDC_AP_OVERNIGHT_BUYING_POWER},
             {"デイトレーディング購買力", IDC_AP_DAY_BUYING_POWER}, {"利用できる資金額", IDC_AP_AVAILABLE_FUNDS}},
         kRightX + 8, y0);
  return d;
}

pf::DialogTemplate PastTradesPage() {
  pf::DialogTemplate d = HostPage(IDD_ACCTMGR_PAGE4, "過去のトレード");
  // The template places nothing below the date row, so the rest of the tab is free for a nested
  // sheet.
  DateRow(d, IDC_PT_DAY, IDC_PT_MONTH, IDC_PT_YEAR, "照会");
  return d;
}

}  // namespace

void RegisterAccountPages() {
  pf::RegisterStrings(kStrings);
  // The first two tabs are bare hosts without controls, so they need no function of their own.
  pf::RegisterDialog(HostPage(IDD_ACCTMGR_PAGE1, "口座明細"));
  pf::RegisterDialog(HostPage(IDD_ACCTMGR_PAGE2, "トレード明細"));
  pf::RegisterDialog(AccountHistoryPage());
  pf::RegisterDialog(PastTradesPage());
  pf::RegisterDialog(BuyingPowerPage());
  pf::RegisterDialog(AccountInformationPage());
  // The id and the flag must agree: false goes with the IDD_TRADE_DETAIL ids and true with the
  // IDD_HISTORICAL_ACCOUNT ids further down. A mix-up compiles but gives the page the other
  // wording and rows.
  pf::RegisterDialog(TradeTotalsPage(IDD_TRADE_DETAIL1, false));
  pf::RegisterDialog(StatisticsPage(IDD_TRADE_DETAIL2, false));
  pf::RegisterDialog(FundsPage());
  pf::RegisterDialog(LongShortPage(IDD_TRADE_DETAIL4, false));
  pf::RegisterDialog(FuturesPage());
  pf::RegisterDialog(TradeTotalsPage(IDD_HISTORICAL_ACCOUNT1, true));
  pf::RegisterDialog(StatisticsPage(IDD_HISTORICAL_ACCOUNT2, true));
  pf::RegisterDialog(LongShortPage(IDD_HISTORICAL_ACCOUNT3, true));
}

}  // namespace res
