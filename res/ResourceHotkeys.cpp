// Resource table: Hotkeys (hotkey commands, order confirmation and the cancel-replace).
#include "platform/ui/Resource.h"
#include "res/ResourceIds.h"
#include "res/Resources.h"

namespace res {
namespace {

// Three texts take exactly one string each: the refused route, the refused order and the hotkey
// already in use. A caller must format those before showing them; the rest go out unchanged. The
// confirmation head and tail are separate so that the order's details can stand between them.
constexpr pf::StringEntry kStrings[] = {
    {IDS_HOTKEY_IN_USE, "このホットキーは既に作用しています "},
    {IDS_ORDER_CONFIRM_HEAD, "オーダーを送信します, オーダーは:"},
    {IDS_ORDER_CONFIRM_TAIL, "オーダー送信の最終確認です."},
    {IDS_SERVER_LOCKED, "サーバーロック"},
    {IDS_CONDITION_NO_REPLACE, "トレードコンディションはキャンセル置換をサポートしていません"},
    {IDS_REPLACE_ROUTE_REFUSED, "Route %s does not support Cancel Replace Function."},
    {IDS_REPLACE_QUANTITY_REFUSED, "新しい数量が約定済みの数量を下回っています。"},
    {IDS_REPLACE_ORDER_REFUSED, "変更した注文を送信できません: %s。"},
    {IDS_REPLACE_NOT_QUEUED, "変更した注文をサーバーへの送信キューに入れられませんでした。注文は元のままです。"},
    {IDS_HOTKEY_SCRIPT_USES_KEY, "HotKey:%s has been used!"},
};

}  // namespace

void RegisterHotkeys() { pf::RegisterStrings(kStrings); }

}  // namespace res
