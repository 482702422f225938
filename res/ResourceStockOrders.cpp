// Resource table: StockOrders (the stock box's order-entry refusals).
#include "platform/ui/Resource.h"
#include "res/ResourceIds.h"
#include "res/Resources.h"

namespace res {
namespace {

// Holds the texts shown when an order, a cancel, a change or an alert request does not go out, and
// registers them in one call. The four stop and target texts are printf-style formats with two
// %.4f each: first the stop or target price, then the best bid or ask. Both are floating-point, so
// swapped arguments would go unnoticed; 10.5 prints as 10.5000. IDS_ORDER_NOT_SENT ends in a colon
// and a space, leaving room for a reason such as "価格が 0 以下です" after it.
constexpr pf::StringEntry kStrings[] = {
    {IDS_LOGIN_DATA_PENDING, "ログインデータを初期化しています, 後ほど試してみてください. __ Client Reject"},
    {IDS_SYMBOL_NOT_ENTERED,
     "現在のシンボルとクオートは一致しません \n シンボルを入力して注文送信のためにENTERButtonを押してください"},
    {IDS_BUY_STOP_BELOW_BID,
     "買いストップオーダー価格は現在のマーケット価格以上の必要があります\n現在のストップ値は %.4f, best bidは %.4f."},
    {IDS_SELL_STOP_ABOVE_ASK,
     "売りストップオーダー価格は現在のマーケット価格以下の必要があります\n現在のストップ値は %.4f, best ask は %.4f."},
    {IDS_PRICE_ZERO, "価格欄が０です, 価格を入力してください."},
    {IDS_ORDER_QUEUE_FULL, "注文は送信されませんでした: 送信キューがいっぱいです。"},
    {IDS_ORDER_NOT_SENT_CONNECTION_LOST, "注文は送信されませんでした: 送信前にサーバーとの接続が切れました。"},
    {IDS_ORDER_NOT_SENT, "注文は送信されませんでした: "},
    {IDS_ORDER_REFUSED_UNKNOWN_KIND, "注文の種類に対応するメッセージ形式がありません"},
    {IDS_ORDER_REFUSED_UNSAFE_FIELD, "項目に注文メッセージの区切り文字が含まれています"},
    {IDS_ORDER_REFUSED_BAD_PRICE, "価格が 0 以下です"},
    {IDS_ORDER_REFUSED_BAD_NUMBER, "価格が数値ではありません"},
    {IDS_ORDER_REFUSED_TOO_LONG, "注文メッセージが長すぎます"},
    {IDS_ORDER_NOT_SENT_DECLINED, "注文は送信されませんでした: 確認で取り消し"},
    {IDS_CANCEL_NOT_SENT_CONNECTION_LOST,
     "取消は送信されませんでした: 送信前にサーバーとの接続が切れました。注文は有効のままです。"},
    {IDS_CHANGE_NOT_SENT_CONNECTION_LOST,
     "訂正は送信されませんでした: 送信前にサーバーとの接続が切れました。注文は元のままです。"},
    {IDS_ALERT_NOT_SENT_CONNECTION_LOST,
     "アラートの要求は送信されませんでした: 送信前にサーバーとの接続が切れました。アラートはサーバーにある通りです。"},
    {IDS_QUANTITY_ZERO, "Quantity欄が０です、数量を入力してください"},
    {IDS_SHORT_NOT_ALLOWED, "この口座はショートが許可されていません (Client Reject)."},
    {IDS_NOT_SHORTABLE, "このシンボルは信用取引ができません (Client Reject)."},
    {IDS_SHORT_ON_DOWNTICK, "ダウンティックでショートできません(Client Reject)."},
    {IDS_SELL_TARGET_BELOW_BID,
     "売りターゲット価格は現在のマーケット価格より高くなくてはいけません。\n現在のターゲット価格は%.4f, best bid は%.4f."},
    {IDS_BUY_TARGET_ABOVE_ASK,
     "買いターゲット価格は現在のマーケット価格より安くなくてはいけません。\n現在のターゲット価格は%.4f, best ask は %.4f."},
};

}  // namespace

// The table is constexpr with static storage, so it needs no set-up before this call and the
// entries stay valid for the whole run.
void RegisterStockOrders() { pf::RegisterStrings(kStrings); }

}  // namespace res
