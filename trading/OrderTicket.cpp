/*
 * Gives a ticket its start values and books fills against its open quantity.
 */
#include "trading/OrderTicket.h"

// The constructor relies on this: number and letter members have no initializer in the class, so a
// new one must be set here or it starts indeterminate.
void COrderTicket::Reset() {
    m_replacePending = 0;
    m_listed = 1;
    m_strike = 0;
    m_orderId[0] = m_serverText[0] = m_userName[0] = m_account[0] = '\0';
    m_symbol[0] = m_underlying[0] = '\0';
    m_kind = m_status = m_side = ' ';
    m_price = m_entryPrice = 0;
    m_quantity = m_previousQuantity = m_unfilled = m_lastFill = 0;
    m_tif = m_previousTif = ' ';
    m_tifPeriod = m_previousTifPeriod = 0;
    m_tradeType = ' ';
    m_mmid[0] = m_condition[0] = m_previousCondition[0] = m_route[0] = '\0';
    m_qualifier[0] = m_previousQualifier[0] = m_openClose[0] = '\0';
    m_marketReference[0] = m_execId[0] = m_statusTime[0] = m_contractText[0] = '\0';
    m_trailAmount = m_stopPrice = m_previousPrice = 0;
    m_trailMode = m_optionRight = ' ';
    m_sellCloseFlag = m_buyCloseFlag = 0;
    m_realizedPnl = m_closedCost = m_secondPrice = 0;
    m_symbolSuffix[0] = m_euroText[0] = '\0';
    m_trailLastBid = m_trailLastAsk = m_tickValue = m_tickSize = 0;
    m_bullet = 0;
    m_displayFlag = 'N';
    m_message[0] = m_origin[0] = m_sendTime[0] = '\0';
    m_liquidity = ' ';
    m_displayType = 0;
    m_dropCopyAccount[0] = '\0';
    m_ocoPrice = 0;
    m_ocoText[0] = '\0';
    m_ocoSecondPrice = 0;
    m_previousStopPrice = 0;
    CopyText(m_currency, sizeof(m_currency), "USD");
}

// A volume of 0 or below still becomes the last fill but leaves the open quantity alone.
void COrderTicket::RecordFill(int volume) {
    m_lastFill = volume;
    if (volume <= 0) return;
    // Comparing before subtracting stops an overfill at 0: with 100 open, 30 leaves 70 and 120
    // leaves 0.
    m_unfilled = volume >= m_unfilled ? 0 : m_unfilled - volume;
}
