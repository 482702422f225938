// Resource table: Orders (order status and server reason texts).
#include "platform/ui/Resource.h"
#include "res/ResourceIds.h"
#include "res/Resources.h"

namespace res {
namespace {

// Supplies the Japanese and a few English texts for order states and for the reasons an order or
// cancel was turned down, keyed by the ids from the resource header. The status rows come first
// and the reason rows follow, but each text is tied to its id and not to its place. The tail
// "(サーバー許否)" is part of the stored text of many reason rows, so code that shows a reason must not
// add it again. No row holds a format placeholder, so the texts can be shown as they are. The
// array is private to this unit and leaves it only through RegisterOrders.
constexpr pf::StringEntry kStrings[] = {
    {IDS_STATUS_CANCEL_SENT, "キャンセル送信"},
    {IDS_STATUS_CANCEL_CONFIRMED, "キャンセル確認"},
    {IDS_STATUS_CANCEL_REJECTED, "キャンセル許否"},
    {IDS_STATUS_CANCEL_EXPIRED, "キャンセル期限切れ"},
    {IDS_STATUS_EXECUTED, "約定"},
    {IDS_STATUS_PARTIAL, "部分的に約定"},
    {IDS_STATUS_PENDING_CANCEL, "保留キャンセル"},
    {IDS_STATUS_REJECTED, "許否"},
    {IDS_STATUS_CANCELLED, "キャンセル済み"},
    {IDS_STATUS_CONFIRMED, "確認済み"},
    {IDS_STATUS_STOP, "ストップ"},
    {IDS_STATUS_PENDING, "保留"},
    {IDS_STATUS_PREVIEW, "プレビュー"},
    {IDS_STATUS_EXPIRED, "期限切れ"},
    {IDS_STATUS_SENT, "送信済み"},
    {IDS_STATUS_BUSTED, "BUSTED TRADE"},
    {IDS_STATUS_CORRECT_PRICE, "CORRECT PRICE"},
    {IDS_STATUS_REPLACE_SENT, "キャンセル置換送信"},
    {IDS_STATUS_MARKET_CANCEL, "マーケットにてキャンセル"},
    {IDS_STATUS_REPLACE_CONFIRMED, "キャンセル置換確認"},
    {IDS_STATUS_REPLACE_PENDING, "キャンセル置換保留"},
    {IDS_STATUS_REPLACE_DONE, "CANCEL REPLACE DONE"},
    {IDS_STATUS_TRADE_ENDED, "トレード終了"},
    {IDS_STATUS_REPLACE_REJECTED, "置換拒否"},

    {IDS_REASON_CORRECTED, "修正"},
    {IDS_REASON_DATA_FORMAT, "データフォーマットエラー(サーバー許否)"},
    {IDS_REASON_ORDER_FORMAT, "オーダーフォーマットエラー(サーバー許否)"},
    {IDS_REASON_TRADE_NOT_ALLOWED, "トレードが許可されていません(サーバー許否)"},
    {IDS_REASON_CLOSING_ONLY, "終了済み取引のみ(サーバー許否)"},
    {IDS_REASON_OVER_LIMIT, "リミットを越えています(サーバー許否)"},
    {IDS_REASON_OVER_DAY_POWER, "デイトレード購買力を超えています(サーバー許否)"},
    {IDS_REASON_OVER_CASH_LONGS, "ロングキャッシュポジション数を越えています (サーバー許否)"},
    {IDS_REASON_OVER_LONGS, "ロングポジション数を越えています(サーバー許否)"},
    {IDS_REASON_SHORT_SHORTAGE, "ショートポジションが不足しています(サーバー許否)"},
    {IDS_REASON_NO_OPTIONS, "オプショントレードは許可されていません"},
    {IDS_REASON_OVER_OPTIONS, "オプションポジション数を越えています (サーバー許否)"},
    {IDS_REASON_COVER_SHORTAGE, "カバーするための株数が不足しています (サーバー許否)."},
    {IDS_REASON_CLIENT_ID, "クライアントIDエラーを保存(サーバー許否)"},
    {IDS_REASON_DATABASE_OFFLINE, "データベースオフライン(サーバー許否)"},
    {IDS_REASON_BAD_CONDITION, "間違ったトレードコンディション(サーバー許否)"},
    {IDS_REASON_BAD_SIZE, "無効な注文サイズ"},
    {IDS_REASON_CANCELLED_AT_MARKET, "オーダーはマーケットでキャンセルされました！(サーバー許否)"},
    {IDS_REASON_CANCEL_TIMEOUT, "キャンセル時間切れ (サーバー許否)"},
    {IDS_REASON_ALREADY_FILLED, "注文は約定されました: キャンセルはできません!(サーバー許否)"},
    {IDS_REASON_CANCEL_PENDING, "このオーダーに対するキャンセルオーダー保留中！(サーバー許否)"},
    {IDS_REASON_CANCEL_LATER, "まだキャンセルできません。後ほど試してみてください。(サーバー許否)"},
    {IDS_REASON_MARKET_OFFLINE, "マーケットコネクションオフライン(サーバー許否)"},
    {IDS_REASON_NOT_LOGGED_IN, "ログインされていません(サーバー許否)"},
    {IDS_REASON_CLOSE_LONGS_FIRST, "最初にロングポジションを処分してください！(サーバー許否)"},
    {IDS_REASON_TRADE_ID_UNKNOWN, "トレードIDが見つかりません(サーバー許否)"},
    {IDS_REASON_NO_BALANCE, "利用できる残高がありません(サーバー許否)"},
    {IDS_REASON_NETWORK, "インターナルネットワーク障害(サーバー許否)"},
    {IDS_REASON_ORDER_SERVER, "オーダーサーバー接続エラー(サーバー許否)"},
    {IDS_REASON_OVER_BULLETS, "ブレットポジション数を超えています(サーバー許否)"},
    {IDS_REASON_DATABASE_ERROR, "データベースエラー(サーバー許否)"},
    {IDS_REASON_DATABASE_NOT_READY, "データベースの準備が整っていないため、口座にログインできません。"},
    {IDS_REASON_STOP_SERVER, "ストップサーバーにより接続が切断"},
    {IDS_REASON_REPLACE_COUNT, "キャンセル置換数が正しくありません"},
    {IDS_REASON_STOP_TIMEOUT, "ストップオーダートレードの時間切れd"},
    {IDS_REASON_NOT_SHORTABLE, "この銘柄はショートできません."},
};

}  // namespace

// Hands over the whole array without a count, so a new row needs no second edit here. Nothing is
// registered during static initialisation: the texts become known to the platform when this
// function runs, so it has to be called before code asks for a status or reason text by id.
void RegisterOrders() { pf::RegisterStrings(kStrings); }

}  // namespace res
