// The alert records: trigger prices, the set and delete requests, the readers of the server's
// stored alerts and the event texts of fired alerts.
#include "trading/AlertRecords.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/base/Codepage.h"

namespace {

using namespace std::string_literals;

// The kind picks the base price from last trade 25, bid 20 and ask 30, and the condition gives the
// direction. 'P' moves the base by the value itself, 25 + 1 = 26, and '%' by a share of it, 25 +
// 10% = 27.5. With "equals" the value already is the price, so the unit plays no part: 30 stays 30
// even with '%'.
TEST(AlertRecords, TriggerPriceFollowsKindConditionAndUnit) {
    struct Case {
        int kind, condition;
        double value;
        char unit;
        double expected;
    } cases[] = {
        {kAlertLastTrade, kAlertIncreasesBy, 1.0, 'P', 26.0},
        {kAlertLastTrade, kAlertIncreasesBy, 10.0, '%', 27.5},
        {kAlertLastTrade, kAlertDecreasesBy, 1.0, 'P', 24.0},
        {kAlertLastTrade, kAlertDecreasesBy, 10.0, '%', 22.5},
        {kAlertLastTrade, kAlertEquals, 30.0, '%', 30.0},
        {kAlertBid, kAlertIncreasesBy, 1.0, 'P', 21.0},
        {kAlertAsk, kAlertDecreasesBy, 1.0, 'P', 29.0},
        {kAlertSharePnl, kAlertGains, 5.0, 'P', 7.0},   // P&L kinds keep the previous price
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(DeriveTriggerPrice(c.kind, c.condition, c.value, c.unit, 25.0, 20.0, 30.0, 7.0), c.expected)
            << c.kind << "/" << c.condition << "/" << c.unit;
}

TEST(AlertRecords, GeneralSetRequestCarriesEveryFieldInOrder) {
    CAlertDefinition d;
    d.SetName("Gappers");
    d.SetFilterMode('0');
    d.SetNyse(1);
    // Flags go out as 'T' or 'F' and amounts with four decimals, and fields never set are sent
    // with their start values, so the number of fields does not change. The comparison covers the
    // whole frame, because the position is all that tells one field from another.
    EXPECT_EQ(ComposeGeneralAlertSet(d, "ACC1", "0", "0"),
              "\x01W,g,ACC1,Gappers,F,F,F,F,0,0.0000,P,0.0000,P,T,0,0,0,T,F,F,F\x03"s);
    EXPECT_EQ(ComposeGeneralAlertDelete("ACC1", "Gappers"), "\x01W,d,g,ACC1,Gappers\x03"s);
    // A separator in a text would shift the server's fields: refused.
    d.SetName("a,b");
    // A refusal is an empty result, not a frame with the text altered. The ETX in the next check
    // is refused in the same way, as it would end the frame early.
    EXPECT_FALSE(ComposeGeneralAlertSet(d, "ACC1", "0", "0"));
    EXPECT_FALSE(ComposeGeneralAlertDelete("ACC1", "x\x03y"));
}

TEST(AlertRecords, SpecificSetRequestKeepsEmptyOrderFieldsInPlace) {
    CPriceAlert a;
    a.SetName("msft up");
    a.SetSymbol("USMSFT");
    a.SetPriceKind(kAlertLastTrade);
    a.SetCondition(kAlertIncreasesBy);
    a.SetValue(1.0);
    a.SetTriggerPrice(26.0);
    a.SetSide('B');
    // Route, order type and the last field are empty but keep their commas, and the unset time in
    // force is sent as a blank. Without them, the side 'B' would slide into an earlier place.
    EXPECT_EQ(ComposePriceAlertSet(a, "ACC1"),
              "\x01W,s,ACC1,msft up,USMSFT,F,F,F,0,0,26.0000,1.0000,P,0,,, ,B,F,F,\x03"s);
    a.SetPriceKind(kAlertSharePnl);
    a.SetCondition(kAlertGains);
    a.SetTriggerPrice(0.0);
    // A profit kind goes out in the same layout, with its trigger price as 0.0000.
    EXPECT_NE(ComposePriceAlertSet(a, "ACC1")->find(",3,3,0.0000,"), std::string::npos);
    EXPECT_EQ(ComposePriceAlertDelete("ACC1", "msft up"), "\x01W,d,s,ACC1,msft up\x03"s);
    // Split because the 'C' after the escape is a hex digit and would be read as part of it.
    a.SetRoute("AR\x01" "CA");
    EXPECT_FALSE(ComposePriceAlertSet(a, "ACC1"));
}

// Mixes good and odd fields on purpose: an 'x' and a lower-case 't' where a flag belongs, and
// empty fields at the end. The server's rows begin with a small 'w', the requests with a capital
// 'W'.
const std::string kGeneralRow = "\x01w,g,ACC1,Gappers,T,F,x,T,5000,1.5000,%,2.0000,P,T,1,12.5,3,F,T,t,,\x03"s;

TEST(AlertRecords, GeneralRowFillsTheDefinition) {
    auto d = ReadGeneralAlertRow(kGeneralRow.data(), static_cast<int>(kGeneralRow.size()), "ACC1");
    ASSERT_TRUE(d);
    EXPECT_STREQ(d->GetName(), "Gappers");
    EXPECT_EQ(d->GetCrossed(), 1);
    EXPECT_EQ(d->GetLocked(), 0);
    EXPECT_EQ(d->GetIntradayHigh(), 0);   // 'x' leaves the start value
    EXPECT_EQ(d->GetIntradayLow(), 1);
    EXPECT_EQ(d->GetVolume(), 5000);
    EXPECT_DOUBLE_EQ(d->GetUpAmount(), 1.5);
    EXPECT_EQ(d->GetUpUnit(), '%');
    EXPECT_DOUBLE_EQ(d->GetDownAmount(), 2.0);
    EXPECT_EQ(d->GetDownUnit(), 'P');
    // The filter mode stays a character, while the two bounds after it are read as numbers.
    EXPECT_EQ(d->GetFilterMode(), '1');
    EXPECT_DOUBLE_EQ(d->GetFirstBound(), 12.5);
    EXPECT_DOUBLE_EQ(d->GetSecondBound(), 3.0);
    EXPECT_EQ(d->GetNyse(), 0);
    EXPECT_EQ(d->GetNnm(), 1);
    EXPECT_EQ(d->GetSmallCap(), 0);   // lower-case t
    EXPECT_EQ(d->GetOtcbb(), 0);      // empty
    EXPECT_EQ(d->GetFixedFlag(), 'T');
}

TEST(AlertRecords, RowsOfAnotherAccountOrWithAnOverlongNameAreRefused) {
    const int n = static_cast<int>(kGeneralRow.size());
    EXPECT_FALSE(ReadGeneralAlertRow(kGeneralRow.data(), n, "ACC2"));
    // An empty account matches no row, so it cannot be used to read the rows of whichever account
    // is sent.
    EXPECT_FALSE(ReadGeneralAlertRow(kGeneralRow.data(), n, ""));
    const std::string longName = "\x01w,g,ACC1," + std::string(52, 'N') + ",T\x03";
    EXPECT_FALSE(ReadGeneralAlertRow(longName.data(), static_cast<int>(longName.size()), "ACC1"));
    // 51 characters is the longest general name. One flag after the name is enough for a row, as
    // missing fields do not cause a refusal.
    const std::string fits = "\x01w,g,ACC1," + std::string(51, 'N') + ",T\x03";
    EXPECT_TRUE(ReadGeneralAlertRow(fits.data(), static_cast<int>(fits.size()), "ACC1"));
    // The specific record holds one character less, 50, so the same 51 that just passed are too
    // many here.
    const std::string spec = "\x01w,s,ACC1," + std::string(51, 'N') + ",USMSFT\x03";
    EXPECT_FALSE(ReadSpecificAlertRow(spec.data(), static_cast<int>(spec.size()), "ACC1"));
}

TEST(AlertRecords, SpecificRowFillsTheAlertAndKeepsStartLettersForMissingFields) {
    const std::string row = "\x01w,s,ACC1,dip,USIBM,T,T,T,1,1,99.5000,0.5000,P,300,ARCA,LMT,I,S,F,T,AON\x03"s;
    auto r = ReadSpecificAlertRow(row.data(), static_cast<int>(row.size()), "ACC1");
    ASSERT_TRUE(r);
    const CPriceAlert& a = r->alert;
    EXPECT_STREQ(a.GetName(), "dip");
    EXPECT_STREQ(a.GetSymbol(), "USIBM");
    EXPECT_EQ(a.GetSoundFlag(), 'T');
    EXPECT_EQ(a.GetAutoOrderFlag(), 'T');
    // Kind and condition are both sent as 1 but read from separate lists: bid for the one,
    // "decreases by" for the other.
    EXPECT_EQ(a.GetPriceKind(), kAlertBid);
    EXPECT_EQ(a.GetCondition(), kAlertDecreasesBy);
    EXPECT_DOUBLE_EQ(a.GetTriggerPrice(), 99.5);
    EXPECT_EQ(a.GetQuantity(), 300);
    EXPECT_STREQ(a.GetRoute(), "ARCA");
    EXPECT_STREQ(a.GetOrderType(), "LMT");
    EXPECT_EQ(a.GetTif(), 'I');
    EXPECT_EQ(a.GetSide(), 'S');
    EXPECT_EQ(a.GetSendOrderFlag(), 'T');
    EXPECT_STREQ(a.GetQualifier(), "AON");
    // The row carries neither a currency nor a reference, so both keep their start values.
    EXPECT_STREQ(a.GetCurrency(), "USD");
    EXPECT_STREQ(a.GetRefId(), "");
    // Quantity and trigger price are also kept as the text that was sent, which preserves the four
    // decimals that the number 99.5 no longer shows.
    EXPECT_EQ(r->quantityText, "300");
    EXPECT_EQ(r->triggerPriceText, "99.5000");

    const std::string shortRow = "\x01w,s,ACC1,bare,USIBM\x03"s;
    auto s = ReadSpecificAlertRow(shortRow.data(), static_cast<int>(shortRow.size()), "ACC1");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->alert.GetSoundFlag(), 'F');
    // Missing letters read as a blank, 'F' or 'P', values the set request can write out again.
    EXPECT_EQ(s->alert.GetTif(), ' ');
    EXPECT_EQ(s->alert.GetValueUnit(), 'P');
    // ... so it can be sent back as it is.
    EXPECT_TRUE(ComposePriceAlertSet(s->alert, "ACC1"));
}

TEST(AlertRecords, NamesTravelInTheWireCodePageAndComeBackAsTyped) {
    const std::string name = "急騰アラーム";
    const std::string wire = pf::Utf8ToCp932(name);
    // Makes sure the conversion really changes the bytes. If both forms were equal, the checks
    // below would pass without a conversion.
    ASSERT_NE(wire, name);

    CAlertDefinition d;
    d.SetName(name);
    d.SetFilterMode('0');
    const std::string set = ComposeGeneralAlertSet(d, "ACC1", "0", "0").value();
    // The 10 is the length of the SOH plus "W,g,ACC1,", and the 1 is the comma after the name.
    EXPECT_EQ(set.substr(0, 10 + wire.size() + 1), "\x01W,g,ACC1," + wire + ",");
    // Drops the SOH and the capital 'W' and puts the small 'w' in their place, which turns the
    // request into a row.
    const std::string row = "\x01w" + set.substr(2);   // the server's list entry of it
    auto back = ReadGeneralAlertRow(row.data(), static_cast<int>(row.size()), "ACC1");
    ASSERT_TRUE(back);
    EXPECT_EQ(std::string(back->GetName()), name);
    EXPECT_EQ(ComposeGeneralAlertDelete("ACC1", name), "\x01W,d,g,ACC1," + wire + "\x03");

    CPriceAlert a;
    a.SetName(name);
    a.SetSymbol("USMSFT");
    a.SetSide('B');
    const std::string specific = ComposePriceAlertSet(a, "ACC1").value();
    const std::string specificRow = "\x01w" + specific.substr(2);
    auto received = ReadSpecificAlertRow(specificRow.data(), static_cast<int>(specificRow.size()), "ACC1");
    ASSERT_TRUE(received);
    EXPECT_EQ(std::string(received->alert.GetName()), name);
    EXPECT_EQ(ComposePriceAlertDelete("ACC1", name), "\x01W,d,s,ACC1," + wire + "\x03");

    // What the code page cannot carry is refused, never sent as something else.
    a.SetName("up\xF0\x9F\x98\x80");
    // A character beyond the code page makes the whole request fail, for setting as well as for
    // deleting.
    EXPECT_FALSE(ComposePriceAlertSet(a, "ACC1"));
    EXPECT_FALSE(ComposeGeneralAlertDelete("ACC1", "up\xF0\x9F\x98\x80"));
    // A row whose name is no text of the code page could never be deleted again: refused.
    const std::string garbled = "\x01w,s,ACC1,\x81,USMSFT\x03"s;
    EXPECT_FALSE(ReadSpecificAlertRow(garbled.data(), static_cast<int>(garbled.size()), "ACC1"));
}

TEST(AlertRecords, NameWidthsCountTheWireBytes) {
    // 25 full-width characters take the specific record's 50 bytes on the wire.
    const std::string full25 = "急騰アラーム急騰アラーム急騰アラーム急騰アラーム急";
    struct Case {
        std::string given, kept;
    } cases[] = {
        {full25, full25},
        {full25 + "騰", full25},                                      // cut at a whole character
        {std::string(49, 'a') + "急", std::string(49, 'a')},          // no half character
        {std::string(60, 'n'), std::string(50, 'n')},
    };
    // In the third case 49 letters and a two-byte character need 51 bytes. The character goes as a
    // whole, which leaves 49 and not 50.
    for (const Case& c : cases) {
        CPriceAlert a;
        a.SetName(c.given);
        EXPECT_EQ(std::string(a.GetName()), c.kept) << c.given;
    }
    const std::string wire = pf::Utf8ToCp932(full25);
    ASSERT_EQ(wire.size(), 50u);
    const std::string row = "\x01w,s,ACC1," + wire + ",USMSFT\x03";
    // The reader accepts the full 50 bytes too, so a name that SetName keeps whole can also be
    // read back.
    auto r = ReadSpecificAlertRow(row.data(), static_cast<int>(row.size()), "ACC1");
    ASSERT_TRUE(r);
    EXPECT_EQ(std::string(r->alert.GetName()), full25);
}

TEST(AlertRecords, EventTextsNameThePriceOrTheProfit) {
    CPriceAlert a;
    a.SetSymbol("USMSFT");
    a.SetPriceKind(kAlertAsk);
    a.SetCondition(kAlertIncreasesBy);
    a.SetValue(1.0);
    a.SetTriggerPrice(26.0);
    // The symbol loses its "US" in the text. The number at the end goes with the condition: 0 for
    // "increases by" here, 2 for "equals" below.
    EXPECT_EQ(FormatPriceAlertEvent(a),
              "\x01w,e,\x04,MSFT Ask Increases by 1.0000 Dollars to a price of 26.0000,0,\x03"s);
    a.SetPriceKind(kAlertLastTrade);
    a.SetCondition(kAlertEquals);
    a.SetValueUnit('%');
    EXPECT_EQ(FormatPriceAlertEvent(a),
              "\x01w,e,\x04,MSFT Last Trade Equals to 1.0000 % to a price of 26.0000,2,\x03"s);
    a.SetPriceKind(kAlertTradePnl);
    a.SetCondition(kAlertLoses);
    // The amount shown is the profit passed in, not the alert's own value, and there is neither a
    // trigger price nor a number at the end.
    EXPECT_EQ(FormatPnlAlertEvent(a, -75.5), "\x01w,e,\x04,MSFT Trade P&L Loses -75.5000\x03"s);
}

}  // namespace
