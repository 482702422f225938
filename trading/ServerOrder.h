#pragma once
// The ticket of an order that the servers describe: a row of the log-in's order list, a drop
// copy of an order entered elsewhere, the echo of an order sent. Every such ticket is filled by
// FillServerOrder, so an order the engine learnt of from a server is changed and cancelled
// exactly like one sent from this session's windows.
//
// Threading: pure; reads the session's account and user.
#include <optional>
#include <string_view>

#include "trading/OrderTicket.h"

// What a server's record says of an order. An empty text or a blank letter is a term the record
// does not carry.
struct CServerOrder {
    char kind = 'S';
    std::string_view orderId;
    std::string_view symbol;
    std::string_view underlying;
    char side = ' ';
    char tradeType = ' ';
    std::string_view condition;
    std::string_view route;
    std::string_view qualifier;
    std::string_view mmid;
    std::string_view openClose;
    char tif = ' ';
    int tifPeriod = 0;
    double price = 0;
    std::optional<double> stopPrice;
    int quantity = 0;
    int open = 0;
    std::string_view statusTime;
    std::string_view account;   // empty: the selected account
    std::string_view user;      // empty: the session's user
};

// Fills `t`'s order terms from `r`. The price is also the entry price a change starts from and
// the previous price a refused replace goes back to; the account and the user a cancel-replace
// names are always set. The terms `r` leaves out are taken from `known`, the order's newest
// version, when the engine already follows the order; a time in force nobody named is DAY.
void FillServerOrder(COrderTicket& t, const CServerOrder& r, const COrderTicket* known = nullptr);
