#pragma once
// CancelReplaceOrder: changes a working order in place. It checks that the order's route and
// condition allow a cancel-replace, lets the user edit the order in the order change dialog,
// asks for confirmation, records the new version with the working orders (before the request
// leaves, so the server's answers build on it), sends "\x01L," and the new order message to the
// main server, writes its "TradeLog.txt" line and tells every open trade manager.
//
// The new version is checked as a frame before anything is recorded: a version the server
// could not take (a price of 0 or below, a separator in a text, a quantity below what is
// filled) is refused with a message and leaves the order as it was, and a request the send
// queue cannot take is not recorded either.
//
// Threading: user-interface thread (its callers are message handlers). The working orders are
// read through their list's own lock; the trade managers are called under their registry lock.
#include <functional>
#include <string>
#include <string_view>

#include "platform/ui/Types.h"

class COrderList;
class COrderTicket;

// What the order change dialog shows and gives back. The copies ("...Original") hold the
// values as filled, so the dialog can tell what the user changed.
struct COrderChangeValues {
    std::string side;
    std::string symbol;
    std::string route;
    std::string orderId;
    int filled = 0;
    std::string openQuantity;
    int quantity = 0, quantityOriginal = 0;
    int displaySize = 0, displaySizeOriginal = 0;
    std::string condition, conditionOriginal;
    double price = 0, priceOriginal = 0;
    double stop = 0, stopOriginal = 0;
    std::string qualifier, qualifierOriginal;
    std::string tif;
    char tifLetter = ' ';
    int minutes = 0, minutesOriginal = 0;
};

// The order change dialog as the cancel-replace runs it (the dialog of the order tools
// implements it; a test passes its own).
class IOrderChangeDialog {
public:
    virtual ~IOrderChangeDialog() = default;
    virtual COrderChangeValues& Values() = 0;
    // 1 (IDOK) when the user changed the order.
    virtual int RunModal(pf::HWND owner) = 0;
};

// Where the cancel-replace finds the working orders and whether it asks before sending; the
// trade engine and the application set them at start-up.
struct CCancelReplaceHooks {
    std::function<COrderList*()> workingOrders;
    std::function<bool()> confirmOrders;   // [ConfirmBox] Enable
};
void SetCancelReplaceHooks(CCancelReplaceHooks hooks);

enum class CancelReplaceResult {
    Sent,
    NotLoggedIn,       // the main server is down: the not-logged-in message
    ServerLocked,      // message 374
    NotFound,          // silently
    AlreadyPending,    // silently
    RouteRefused,      // "Route %s does not support Cancel Replace Function."
    ConditionRefused,  // "%s %s" of "STOP" or the condition and message 474
    DialogCancelled,
    Declined,          // the confirmation answered No
    OrderRefused,      // the new version cannot go on the wire
    Dropped,           // the send queue could not take it
};

// Whether the route and condition of `ticket` allow a cancel-replace; when not, *refusal gets
// the text the user is shown.
CancelReplaceResult CheckCancelReplaceAllowed(const COrderTicket& ticket, std::string* refusal);

// The dialog's values for `ticket`, and the new version they make of it.
void FillOrderChangeValues(const COrderTicket& ticket, COrderChangeValues& values);
COrderTicket MakeReplacedVersion(const COrderTicket& newest, const COrderChangeValues& values);
// The activity row ('Y') the trade managers get for a new version.
std::string FormatReplaceActivity(const COrderTicket& version);

CancelReplaceResult CancelReplaceOrder(pf::HWND owner, IOrderChangeDialog& dialog, std::string_view orderId);
