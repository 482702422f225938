// Resource table: Session — the main frame's menu and title, the log-in dialog and the messages
// of the log-in, the session replies and the connection state machine.
#include <algorithm>

#include "platform/ui/Resource.h"
#include "platform/ui/WndTypes.h"
#include "platform/ui/doc/DocIds.h"
#include "res/ResourceIds.h"
#include "res/Resources.h"

namespace res {
namespace {

using pf::ControlKind;

// Builds the main frame's menu, the log-in and about dialogs and the session's message texts, and
// hands them to the pf resource registry. RegisterSession is the way in: it passes on the string
// table, then the templates that MainMenu, LoginDialog and AboutDialog return. SharedMenuPopups
// feeds both MainMenu and DataWindowMenu, so the main frame and the data windows offer the same
// commands. It stands outside the unnamed namespaces with DataWindowMenu and LayoutFileItems,
// because other resource tables build their menus through them. Each builder returns a fresh value
// and keeps no state, so a caller may move items out of the result.
constexpr uint32_t kTabStop = 0x00010000;
constexpr uint32_t kPassword = 0x20;  // the edit's password style

// Several texts are printf-style formats, so a translation must keep the number, order and type of
// the placeholders: both position-mismatch texts take two strings and then an integer, and differ
// only in the counting word, 株 for shares and 枚 for contracts. In the tool-bar entries the first
// \n divides the status-bar prompt from the tip, so neither half may contain a line break of its
// own.
constexpr pf::StringEntry kStrings[] = {
    {IDR_MAINFRAME, "Kestrelvane PRO"},
    {IDS_SOCKETS_INIT_FAILED, "Windows sockets initialization failed."},
    {IDS_MAIN_SERVER_UNREACHABLE,
     "サーバーに接続できません。ネットワークの設定を確認してください。システムを終了します。"},
    {IDS_BAD_PASSWORD, "ユーザーネームかパスワードが間違っているか口座が正しく設定されていません "},
    {IDS_TOO_MANY_LOGIN_FAILURES, "6回以上ログインに失敗しているため、サーバーから接続を拒否されました"},
    {IDS_USER_SETUP_FAILED, "サーバーでのユーザー設定が失敗しました. もう一度試してみてください"},
    {IDS_ALREADY_LOGGED_IN, "口座は既にログイン済みです"},
    {IDS_PASSWORD_LOCKED, "6回以上ログインに失敗したためパスワードがロックされています"},
    {IDS_PASSWORD_CHANGED, "パスワード変更に成功しました"},
    {IDS_PASSWORD_NOT_CHANGED,
     "ユーザーIDか口座番号、前のパスワードが間違っているため、パスワードが変更できません"},
    {IDS_PASSWORD_DB_ERROR, "データベースにエラーが生じたため、パスワードが変更できません "},
    {IDS_PASSWORD_EXPIRED, "パスワードの期限が切れました"},
    {IDS_QUOTES_NOT_PERMITTED, "ログインが許否されました。%sのクォート許可に記入してください"},
    {IDS_ACCOUNT_LOCKED,
     "バックオフィスのアドミニストレーターによってこの口座はロックされています.\r\n"
     "トレードサポートにお問い合わせください."},
    {IDS_ACCESS_RESTRICTED, "バックオフィスによってアクセスが制限されています."},
    {IDS_WRONG_CLIENT_VERSION, "アクセスが許否されました. Please use correct front end version."},
    {IDS_NOTICE_MAIN_LOST, "サーバー接続エラー ..."},
    {IDS_NOTICE_OPTION_LOST, "オプションサーバー接続エラー..."},
    {IDS_NOTICE_CHART_LOST, "チャート1 サーバー接続エラー ..."},
    {IDS_NOTICE_MAIN_OK, "サーバー接続OK."},
    {IDS_NOTICE_OPTION_OK, "オプションサーバー接続OK."},
    {IDS_NOTICE_CHART_OK, "チャート1 サーバー接続OK."},
    {IDS_POSITION_MISMATCH, "ポジション不一致: %s の%s%d 株をポジションに反映できませんでした。"},
    {IDS_POSITION_MISMATCH_CONTRACTS, "ポジション不一致: %s の%s%d 枚をポジションに反映できませんでした。"},
    {IDS_CONFIRM_EXIT, "終了しますか?"},
    {IDS_SAVE_LAYOUT, "レイアウト変更を保存 ?"},
    {IDS_LOGIN_REFUSED_BY_ORDER_SERVER, "オーダーサーバーによってログインが拒否されました。後ほど試してみてください"},
    {IDS_PASSWORD_EXPIRES_IN, "あなたのパスワードは %s で期限切れとなります"},
    {IDS_ENTER_ID_AND_PASSWORD, "IDとパスワードを入力してください"},
    {IDS_LAYOUT_PANE, "現在のレイアウト: 01234567891012345"},
    // The tool bars' buttons: the status bar's prompt, then the button's tip.
    {ID_MF_OPEN_MARKET_VIEW, "マーケットビューを開きます\nマーケットビュー"},
    {ID_MF_OPEN_TIME_SALES, "タイム＆セールを開きます\nタイム＆セール"},
    {ID_MF_OPEN_POSITION_MONITOR, "ポジションモニターを開きます\nポジションモニター"},
    {ID_MF_OPEN_CHART, "チャートを開きます\nチャート"},
    {ID_MF_OPEN_NEWS, "ニュースを開きます\nニュース"},
    {ID_MF_OPEN_AXE, "Axe を開きます\nAxe"},
    {ID_MF_OPEN_TICKER, "ティッカーを開きます\nティッカー"},
    {ID_MF_OPEN_TOP_LIST, "トップリストを開きます\nトップリスト"},
    {ID_MF_OPEN_INFO_BAR, "情報バーを開きます\n情報バー"},
    {ID_MF_HOTKEY_CONFIG, "ホットキーの設定を開きます\nホットキーコンフィギュレーション"},
    {ID_MF_OPEN_TRADE_IDEAS, "トレードアイディアアラームを開きます\nトレードアイディアアラーム"},
    {ID_MF_OPEN_INET, "INET ブックを開きます\nINET"},
    {ID_MF_OPEN_ARCA, "ARCA ブックを開きます\nARCA"},
    {ID_MF_OPEN_NYSE, "NYSE ブックを開きます\nNYSE"},
    {ID_MF_OPEN_ADAP, "Nasdaq ADAP を開きます\nNasdaq ADAP"},
    {ID_MF_OPEN_BASKETS, "バスケットを開きます\nバスケット"},
    {ID_MF_OPEN_TRADE_MANAGER, "トレードマネージャーを開きます\nトレードマネージャー"},
    {ID_MF_OPEN_ACCOUNT_MANAGER, "アカウントマネージャーを開きます\nアカウントマネージャー"},
    {ID_MF_SYMBOL_LOOKUP, "シンボル検索のページを開きます\nシンボル検索"},
    {ID_MF_OPEN_STOCKS, "証券の注文ボックスを開きます\n証券"},
    {ID_MF_OPEN_OPTION_CHAIN, "オプションチェーンを開きます\nオプションチェーン"},
    {ID_MF_OPEN_OPTIONS, "オプションの注文ボックスを開きます\nオプション"},
    {ID_MF_OPEN_FUTURES, "先物の注文ボックスを開きます\n先物"},
    {ID_MF_OPEN_FUTURES_DOME, "先物ドームを開きます\n先物ドーム"},
    {ID_MF_OPEN_FOREX, "Forex の注文ボックスを開きます\nForex"},
    {ID_MF_OPEN_LSE, "LSE の注文ボックスを開きます\nLSE"},
    {ID_MF_OPEN_XETRA, "XETRA の注文ボックスを開きます\nXETRA"},
    {ID_MF_OPEN_TSE, "TSE の注文ボックスを開きます\nTSE"},
    {ID_MF_OPEN_EURONEXT, "Euronext の注文ボックスを開きます\nEuronext"},
};

}  // namespace

// Returns the four layout commands without a separator, since the caller decides what stands
// around them. MainMenu writes the same four out by hand, so a changed label or a new command has
// to go into both places.
std::vector<pf::MenuItemTemplate> LayoutFileItems() {
    using pf::MenuItem;
    return {MenuItem(ID_MF_OPEN_DEFAULT_LAYOUT, "既定レイアウトを開く"), MenuItem(ID_MF_OPEN_LAYOUT, "レイアウトを開く..."),
            MenuItem(ID_MF_SAVE_LAYOUT, "レイアウトを保存"), MenuItem(ID_MF_SAVE_LAYOUT_AS, "名前をつけてレイアウトを保存...")};
}

// Puts the bar together in a fixed order: the file pop-up, then the window's own pop-ups, then the
// shared ones. A ticker that passes one pop-up named "ティッカー" gets 1 + 1 + 7 = 9 pop-ups, as no
// shared one has that name. Both ownPopups and options come by value, which is why their items can
// be moved out below without touching the caller's data.
pf::MenuTemplate DataWindowMenu(uint32_t id, std::vector<pf::MenuItemTemplate> ownPopups,
                                DataWindowMenuOptions options) {
    std::vector<pf::MenuItemTemplate> file;
    // The save pair brings its own separator, so without saveItems the menu starts directly with
    // the layout commands and not with a stray line.
    if (options.saveItems) {
        file = {pf::MenuItem(pf::ID_FILE_SAVE, "保存"), pf::MenuItem(pf::ID_FILE_SAVE_AS, "名前をつけて保存..."),
                pf::MenuSeparator()};
    }
    // The range-for keeps the returned temporary alive until the loop ends, so moving its items
    // out one by one is valid.
    for (auto& item : LayoutFileItems()) file.push_back(std::move(item));
    file.push_back(pf::MenuSeparator());
    // The separator is added only together with the extras; otherwise an empty list would leave
    // two separators in a row above the close command.
    if (!options.fileExtras.empty()) {
        for (auto& item : options.fileExtras) file.push_back(std::move(item));
        file.push_back(pf::MenuSeparator());
    }
    file.push_back(pf::MenuItem(pf::ID_FILE_CLOSE, "閉じる"));
    file.push_back(pf::MenuItem(ID_MF_APP_EXIT, "終了"));
    // From here on the vector `file` is moved from and must not be used again. The &F marks the
    // mnemonic letter and is part of the text, so this name differs from the main menu's "ファイル".
    pf::MenuTemplate menu{id, {pf::MenuPopup("ファイル(&F)", std::move(file))}};
    // A private copy for this one menu: commands joined to it below do not show up in the main
    // frame's menu or in another window's.
    std::vector<pf::MenuItemTemplate> shared = SharedMenuPopups();
    // The shared pop-ups have to stay out of menu.items until this loop is done, because it still
    // adds commands to them. The loop never adds to or removes from `shared` itself, only from the
    // items inside, so the iterator it finds stays valid.
    for (auto& popup : ownPopups) {
        // A pop-up of a shared pop-up's name joins it: the bar never shows one name twice.
        auto same = std::find_if(shared.begin(), shared.end(), [&](const pf::MenuItemTemplate& s) { return s.text == popup.text; });
        // No shared pop-up has this name, so the whole pop-up goes on the bar now, which places it
        // after the file menu and before the shared ones. Only the top level of `shared` is
        // searched; a name that occurs deeper, inside another pop-up, does not count as a match.
        if (same == shared.end()) {
            menu.items.push_back(std::move(popup));
            continue;
        }
        // The joined commands go below the shared ones, behind a separator. Only the items move
        // over; the window's pop-up itself is dropped, as its name is already on the bar.
        same->items.push_back(pf::MenuSeparator());
        for (auto& item : popup.items) same->items.push_back(std::move(item));
    }
    for (auto& popup : shared) {
        // The close-all command is added here and not in SharedMenuPopups because its id differs
        // from one kind of window to the next. The pop-up is found by its text, so renaming
        // "ウィンドウ" in SharedMenuPopups without changing this line would drop the command silently.
        // As the joins are finished by now, it comes last in its pop-up.
        if (popup.text == "ウィンドウ") {
            popup.items.push_back(pf::MenuSeparator());
            popup.items.push_back(pf::MenuItem(options.closeAllId, "全ての窓を閉じる"));
        }
        menu.items.push_back(std::move(popup));
    }
    return menu;
}

// The order of the entries is the order on the bar. The top-level texts also serve as keys:
// DataWindowMenu compares them with a window's own pop-ups and looks for "ウィンドウ", so they are more
// than labels. A pop-up added here appears in the main frame and in every menu made by
// DataWindowMenu.
std::vector<pf::MenuItemTemplate> SharedMenuPopups() {
    using pf::MenuItem;
    using pf::MenuPopup;
    using pf::MenuSeparator;
    // Entries with MF_GRAYED start out disabled. In the run of markets from Forex to TSE that is
    // each of the six; Euronext, the next one, has no flag and starts enabled.
    return {
                MenuPopup("トレードツール",
                  {
                      MenuPopup("注文ボックス", {MenuItem(ID_MF_OPEN_STOCKS, "証券"),
                                                 MenuItem(ID_MF_OPEN_OPTION_CHAIN, "オプションチェーン"),
                                                 MenuItem(ID_MF_OPEN_OPTIONS, "オプション"),
                                                 MenuItem(ID_MF_OPEN_FUTURES, "先物"),
                                                 MenuItem(ID_MF_OPEN_FUTURES_DOME, "先物ドーム")}),
                      MenuItem(ID_MF_OPEN_FOREX, "Forex", pf::MF_GRAYED),
                      MenuItem(ID_MF_OPEN_MUTUAL_FUND, "投資信託", pf::MF_GRAYED),
                      MenuItem(ID_MF_OPEN_LSE, "LSE", pf::MF_GRAYED),
                      MenuItem(ID_MF_OPEN_XETRA, "XETRA", pf::MF_GRAYED),
                      MenuItem(ID_MF_OPEN_HKE, "HKE", pf::MF_GRAYED),
                      MenuItem(ID_MF_OPEN_TSE, "TSE", pf::MF_GRAYED),
                      MenuItem(ID_MF_OPEN_EURONEXT, "Euronext"),
                      MenuSeparator(),
                      MenuItem(ID_MF_OPEN_BASKETS, "バスケット"),
                      MenuItem(ID_MF_OPEN_MARKET_VIEW, "マーケットビュー"),
                      MenuItem(ID_MF_OPEN_TIME_SALES, "タイム＆セール"),
                      MenuItem(ID_MF_OPEN_CHART, "チャート"),
                      MenuPopup("アラーム", {MenuItem(ID_MF_OPEN_TRADE_IDEAS, "トレードアイディアアラーム"),
                                                 MenuItem(ID_MF_OPEN_ALERT_SETUP, "アラーム設定")}),
                      MenuItem(ID_MF_OPEN_AXE, "Axe"),
                      MenuItem(ID_MF_OPEN_TICKER, "ティッカー"),
                      MenuItem(ID_MF_OPEN_TOP_LIST, "トップリスト"),
                      MenuItem(ID_MF_OPEN_NEWS, "ニュース"),
                      MenuSeparator(),
                      MenuPopup("ホットキー", {MenuItem(ID_MF_HOTKEYS_ENABLE, "有功")}),
                      MenuItem(ID_MF_HOTKEY_CONFIG, "ホットキーコンフィギュレーション"),
                      MenuItem(ID_MF_HOTKEY_MAKER, "ホットキーメーカー"),
                      MenuSeparator(),
                      MenuPopup("ブック", {MenuItem(ID_MF_OPEN_ARCA, "ARCA"), MenuItem(ID_MF_OPEN_INET, "INET")}),
                      MenuItem(ID_MF_OPEN_NYSE, "NYSE"),
                      MenuItem(ID_MF_OPEN_ADAP, "Nasdaq ADAP"),
                      MenuItem(ID_MF_OPEN_POSITION_MONITOR, "ポジションモニター"),
                      MenuItem(ID_MF_OPEN_VWAP, "VWAP 計算表"),
                      MenuItem(ID_MF_OPEN_INFO_BAR, "情報バー"),
                      MenuItem(ID_MF_OPEN_RATE_TABLE, "為替レートテーブル"),
                      MenuItem(ID_MF_OPEN_RATE_CONVERTER, "為替レート変換"),
                  }),
        MenuPopup("口座管理", {MenuItem(ID_MF_OPEN_TRADE_MANAGER, "トレードマネージャー"),
                               MenuItem(ID_MF_OPEN_ACCOUNT_MANAGER, "アカウントマネージャー"),
                               MenuItem(ID_MF_ACCOUNT_SWITCH, "口座切り替え")}),
        MenuPopup("通信", {MenuItem(ID_MF_TRADE_EVALUATION, "トレード評価 "),
                           MenuItem(ID_MF_OPEN_CONNECTION_STATUS, "接続")}),
        MenuPopup("コンフィギュレーション",
                  {MenuItem(ID_MF_CHANGE_PASSWORD, "パスワード変更"),
                   MenuItem(ID_MF_MARKET_HOURS, "マーケット時間"),
                   MenuItem(ID_MF_LINK_SETTINGS, "リンク設定"),
                   MenuItem(ID_MF_FLOATING_NEXT, "次のログインは浮動ウィンドウを使って"),
                   MenuItem(ID_MF_ALWAYS_ON_TOP, "常に上部に"),
                   MenuItem(ID_MF_CONFIRM_ORDERS, "注文確認ボックスを表示")}),
        MenuPopup("ビュー", {MenuItem(ID_MF_VIEW_MAIN_TOOLBAR, "メインツールバー"),
                             MenuItem(ID_MF_VIEW_ORDERBOX_TOOLBAR, "注文ボックスツールバー"),
                             MenuItem(ID_MF_VIEW_STATUS_BAR, "ステータスバー")}),
        MenuPopup("ウィンドウ", {MenuItem(ID_MF_WINDOW_CASCADE, "カスケード"),
                                 MenuItem(ID_MF_WINDOW_TILE, "タイリング")}),
        MenuPopup("ヘルプ", {MenuItem(ID_MF_SYMBOL_LOOKUP, "シンボル検索 "),
                             MenuItem(ID_MF_CONTACT, "連絡先"), MenuSeparator(),
                             MenuItem(ID_MF_ABOUT, "ケストレルベーンプロについて...")}),
    };
}

namespace {

// Differs from a data window's menu in its first pop-up, which adds opening, printing, export and
// the recent-file entry, and in having no close-all command, since only DataWindowMenu appends
// that one.
pf::MenuTemplate MainMenu() {
    using pf::MenuItem;
    using pf::MenuPopup;
    using pf::MenuSeparator;
    // IDR_MAINFRAME is also the key of the title in kStrings. Strings and menus are registered
    // through separate calls, so the one id names both.
    pf::MenuTemplate t{IDR_MAINFRAME,
                       {
                MenuPopup("ファイル",
                          {
                              MenuItem(ID_MF_FILE_OPEN, "開く"),
                              MenuItem(ID_MF_OPEN_DEFAULT_LAYOUT, "既定レイアウトを開く"),
                              MenuItem(ID_MF_OPEN_LAYOUT, "レイアウトを開く..."),
                              MenuItem(ID_MF_SAVE_LAYOUT, "レイアウトを保存"),
                              MenuItem(ID_MF_SAVE_LAYOUT_AS, "名前をつけてレイアウトを保存..."),
                              MenuSeparator(),
                              MenuItem(ID_MF_PRINT_SETUP, "印刷設定..."),
                              MenuItem(ID_MF_PRINT_LAYOUTS, "全てのレイアウトを印刷"),
                              MenuItem(ID_MF_PRINT_CHART, "チャートを印刷"),
                              MenuPopup("エクスポート", {MenuItem(ID_MF_EXPORT_CHART, "チャート"),
                                                         MenuItem(ID_MF_EXPORT_SHEET, "表計算")}),
                              MenuSeparator(),
                              MenuItem(ID_MF_RECENT_FILE, "最近使用したファイル", pf::MF_GRAYED),
                              MenuSeparator(),
                              MenuItem(ID_MF_APP_EXIT, "終了"),
                          }),
                       }};
    // The shared pop-ups are appended after the file pop-up, which therefore stays first on the
    // bar.
    for (auto& popup : SharedMenuPopups()) t.items.push_back(std::move(popup));
    return t;
}

// The version and build lines are empty in the template, so whoever opens the dialog has to fill
// them through their ids. The OK button is centred: 75 + 50 = 125 leaves 75 of the width of 200 on
// its right.
pf::DialogTemplate AboutDialog() {
    pf::DialogTemplate d;
    d.id = IDD_ABOUTBOX;
    // Made of 0x80000000 (pop-up), 0x00C00000 (caption) and 0x00080000 (system menu). LoginDialog
    // uses the same value.
    d.style = 0x80C80000;
    d.caption = "ケストレルベーンプロについて";
    d.fontFace = "ＭＳ Ｐゴシック";
    d.pointSize = 9;
    d.rect = {0, 0, 200, 62};
    d.controls = {
        {IDC_ABOUT_VERSION, ControlKind::Static, "", {12, 10, 176, 10}, 0, 0, {}},
        {IDC_ABOUT_BUILD, ControlKind::Static, "", {12, 24, 176, 10}, 0, 0, {}},
        {pf::IDOK, ControlKind::DefPushButton, "OK", {75, 40, 50, 14}, kTabStop, 0, {}},
    };
    return d;
}

// The status line and the progress bar start without text and without the tab-stop bit: they
// report on the log-in and take no input. The buttons have ids of their own, where AboutDialog
// uses pf::IDOK, so the dialog's code must handle IDC_LOGIN_OK and IDC_LOGIN_CANCEL.
pf::DialogTemplate LoginDialog() {
    pf::DialogTemplate d;
    d.id = IDD_LOGIN;
    d.style = 0x80C80000;  // pop-up, caption, system menu; the caption is set when it opens
    d.fontFace = "ＭＳ Ｐゴシック";
    d.pointSize = 9;
    d.rect = {0, 0, 186, 100};
    // Rectangles are x, y, width, height. The edits end at 64 + 110 = 174 and the status line and
    // progress bar at 10 + 164 = 174, so the right edges line up; widen them together. Labels sit
    // 2 units lower than their edits to bring the text level with the input.
    d.controls = {
        {pf::IDC_STATIC, ControlKind::Static, "ユーザー名:", {10, 12, 50, 8}, 0, 0, {}},
        {IDC_LOGIN_USER, ControlKind::Edit, "", {64, 10, 110, 13}, kTabStop, 0, {}},
        {pf::IDC_STATIC, ControlKind::Static, "パスワード:", {10, 31, 50, 8}, 0, 0, {}},
        {IDC_LOGIN_PASSWORD, ControlKind::Edit, "", {64, 29, 110, 13}, kTabStop | kPassword, 0, {}},
        {IDC_LOGIN_STATUS, ControlKind::Static, "", {10, 50, 164, 10}, 0, 0, {}},
        {IDC_LOGIN_PROGRESS, ControlKind::Progress, "", {10, 63, 164, 6}, 0, 0, {}},
        {IDC_LOGIN_OK, ControlKind::DefPushButton, "OK", {40, 78, 50, 14}, kTabStop, 0, {}},
        {IDC_LOGIN_CANCEL, ControlKind::PushButton, "キャンセル", {100, 78, 50, 14}, kTabStop, 0, {}},
    };
    return d;
}

}  // namespace

// The templates are temporaries that end with each statement, while kStrings has static storage
// and lasts for the whole run.
void RegisterSession() {
    pf::RegisterStrings(kStrings);
    pf::RegisterMenu(MainMenu());
    pf::RegisterDialog(LoginDialog());
    pf::RegisterDialog(AboutDialog());
}

}  // namespace res
