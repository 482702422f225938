// Resource table: FuturesOrders.
#include "platform/ui/Resource.h"
#include "res/ResourceIds.h"
#include "res/Resources.h"

namespace res {
namespace {

// Each id is paired with a finished sentence. None holds a format placeholder, so the texts can be
// shown without any arguments.
constexpr pf::StringEntry kStrings[] = {
    {IDS_CME_NO_STOP_MARKET, "CMEではストップマーケットオーダーが利用できません."},
    {IDS_FUTURES_NO_MARGINS, "この限月の証拠金データがまだ届いていません。後ほど試してみてください"},
    {IDS_FUTURES_BAD_PRICE_TEXT, "価格は数字で入力してください"},
};

}  // namespace

void RegisterFuturesOrders() { pf::RegisterStrings(kStrings); }

}  // namespace res
