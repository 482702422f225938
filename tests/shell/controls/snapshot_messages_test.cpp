// Which messages a data window files as protected in its ring: the answers to its own requests.
#include <gtest/gtest.h>

#include <string>

#include "shell/controls/SnapshotMessages.h"

namespace {

TEST(SnapshotMessagesTest, AnswersToAWindowsRequestAreProtectedUpdatesKeepTheWindowsChoice) {
    struct Case {
        std::string message;
        bool answer;
    };
    const Case cases[] = {
        {"\x01" "6USMSFT,Q,1,2,3,4,5\x04\x03", true},   // the full Level I record
        {"\x01" "6USMSFT,Q,1,2,3,4,5\x04", true},       // without its ETX
        {"\x01" "6USMSFT,Q,1,2,3,4,5\x03", false},      // a partial record: an update
        {"\x01" "JBUSMSFT,MASH,10.01,300\x03", true},   // Level II snapshot rows and end
        {"\x01" "JBUSMSFT,@\x03", true},
        {"\x01" "GBUSMSFT,\x05,10.5,100\x03", true},    // ADAP
        {"\x01" "KBUSMSFT,r1,10.5,100\x03", true},      // ISLD, ARCA, INCA, NYSE books
        {"\x01" "NAUSMSFT,r1,10.5,100\x03", true},
        {"\x01" "OBUSMSFT,r1,10.5,100,x\x03", true},
        {"\x01" "HBUSIBM,r1,10.5,100\x03", true},
        {"\x01" "8BUSMSFT,x\x05,10.5,100\x03", false},  // ADAP level update
        {"\x01" "PUSMSFT,MASH,10.0,1,10.1,1\x03", false},
        {"\x01" "IUSMSFT,Q,abc,10.0,100\x03", false},   // prints history: the flood itself
        {"\x01" "IUSMSFT,@\x03", true},                 // ... and its end, which the window awaits
        {"\x01" "IUSMSFT,*\x03", true},
        {"\x01" "WESZ6,$\x03", true},
        {"\x01" "WESZ6,Qb,abc,10.0,,100\x03", false},
        {"\x01" "OAUSIBM,IBMAX,1,2\x03", true},         // option chain rows and their end
        {"\x01" "8\x06" "FRABC,0,1.5,100\x03", true},   // European book snapshot
        {"\x01" "8\x05" "FRABC,0,1.5,100\x03", false},  // ... and update
        {"\x01" "6USMSFT,$\x03", true},                 // Level I refused
        {"\x01" "hUSMSFT:a,b\x03", true},               // Axe tables, VWAP results
        {"\x01" "3USMSFT,Q,1,2,3,4\x03", false},
        {"\x01" "2" "1USMSFT,Q,10.0,100,abc\x03", false},
        {"6USMSFT,Q\x04\x03", false},                   // not framed
        {"\x01", false},
    };
    for (const Case& c : cases) {
        const int n = static_cast<int>(c.message.size());
        EXPECT_EQ(IsSnapshotAnswer(c.message.data(), n), c.answer) << c.message;
        EXPECT_EQ(WindowMessageClass(c.message.data(), n, MessageClass::MarketData),
                  c.answer ? MessageClass::Protected : MessageClass::MarketData)
            << c.message;
    }
}

}  // namespace
