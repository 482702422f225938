// Resource table: BasketSend.
#include "platform/ui/Resource.h"
#include "res/ResourceIds.h"
#include "res/Resources.h"

namespace res {
namespace {

// Supplies the error texts for basket orders, such as a bad exchange, side or trade type, looked
// up by string id. It registers strings alone and keeps no state of its own.
constexpr pf::StringEntry kStrings[] = {
    {IDS_BASKET_CBOT_NO_STOP_LIMIT, "CBOTではストップリミットオーダーが利用できません"},
    {IDS_BASKET_BAD_EXCHANGE, "無効なExchange"},
    {IDS_BASKET_BAD_SIDE, "無効な注文サイド"},
    {IDS_BASKET_NO_MAINTENANCE, "メインテナンス価格が0です"},
    {IDS_BASKET_BAD_TRADE_TYPE, "無効なトレード種類"},
    {IDS_BASKET_BAD_CONDITION, "無効なトレードコンディション"},
    {IDS_BASKET_BAD_SOURCE, "無効な注文ソース"},
    {IDS_BASKET_BAD_COUNTRY, "ターゲット価格を入力してください"},
};

}  // namespace

void RegisterBasketSend() { pf::RegisterStrings(kStrings); }

}  // namespace res
