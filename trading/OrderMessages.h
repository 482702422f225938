#pragma once
// The order messages of the main server and the order texts the windows show.
//
// New order (REQ_ORDER): SOH, comma fields, optional "?NN=value" tags (the last always ?19, the
// currency), ETX. Stock and bullet prices go out with four decimals, option and futures prices
// with seven. Cancel (REQ_CANCEL): "\x01C,<id>,,,,\x03", or the option form with contract,
// strike, right and open/close code. Cancel-replace (REQ_CANCEL_REPLACE): "\x01L," and the new
// order message from its kind letter on.
//
// Nothing in a frame is escaped, so a ticket whose texts would shift the server's fields is
// refused here, before any byte is queued: a comma, SOH, ETX or other control byte in any field,
// a '|' in the symbol or its suffix, an '@' in the contract text, a letter field that is not a
// printable character. A priced order at 0 or below, a price that is not a finite number and a
// frame that does not fit the message buffer are refused too.
//
// Threading: pure functions of the ticket; the ticket's composers write its own buffer.
#include <string>
#include <string_view>

class COrderTicket;

enum class OrderRefusal {
    None,
    UnknownKind,    // the ticket's kind has no message format (or the cancel kind is not 0 or 1)
    UnsafeField,    // a field holds a separator of the message
    BadPrice,       // a priced order at 0 or below
    BadNumber,      // a price that is not a finite number
    TooLong,        // the frame does not fit the message buffer
};

struct OrderFrame {
    std::string text;                 // SOH..ETX; empty when refused
    OrderRefusal refusal = OrderRefusal::None;
    const char* field = "";           // the field that was refused ("" when none)

    bool Ok() const { return refusal == OrderRefusal::None; }
};

// The new-order message of `ticket` for `account`. `sessionFlag` 1: route NYSE goes as SIAC and
// NYS+ as SIA+ (only for plain stock orders, see the variants in the source).
OrderFrame BuildOrderFrame(const COrderTicket& ticket, std::string_view account, int sessionFlag);
// The cancel message, kind 0 (stocks, futures, bullets) or 1 (options).
OrderFrame BuildCancelFrame(const COrderTicket& ticket, int kind);
// "\x01L," and the new-order message of `ticket` without its SOH.
OrderFrame BuildCancelReplaceFrame(const COrderTicket& ticket, std::string_view account, int sessionFlag);

// Trade conditions that carry no limit price (every other order is priced and must be above 0).
bool IsUnpricedCondition(std::string_view condition);

// The symbol as the descriptions show it: "US" keys without their code, others "XX:SYM".
std::string DescriptionSymbolText(std::string_view symbolKey);
// The liquidity letter of the descriptions: 'T' -> 'A', 'F' -> 'R', 'X' -> 'X', else a blank.
char DescriptionLiquidityLetter(char liquidity);
// Human words for the refusal, for status lines and logs.
std::string OrderRefusalText(OrderRefusal refusal);
