/*
 * Checks DDE table blocks, protocol lines and interned strings against known bytes and text, and
 * by round trips. Tables travel from cells to a byte block and back, or between cells and
 * tab-separated text. The wire test starts with token escaping, because the request lines after it
 * carry names escaped in that way. Malformed input has to come back as an empty optional, not as a
 * partly filled value.
 */
#include <gtest/gtest.h>

#include "platform/dde/DdeString.h"
#include "platform/dde/DdeTable.h"
#include "platform/dde/DdeWire.h"

namespace {

// Appends one byte at a time, so zero bytes stay in the string; the cast lets values up to 255 be
// written as plain numbers.
std::string Bytes(std::initializer_list<int> b) {
    std::string s;
    for (int x : b) s += static_cast<char>(x);
    return s;
}

TEST(DdeTable, OneTextCellHasTheSpreadsheetLayout) {
    // Numbers are 16-bit with the low byte first. Type 16 with length 4 holds the two dimensions,
    // 1 and 1; type 2 with length 2 holds a string length of 1 and the character itself.
    EXPECT_EQ(pf::EncodeTable(pf::Table::OneText("1")),
              Bytes({16, 0, 4, 0, 1, 0, 1, 0, 2, 0, 2, 0, 1, '1'}));
    // Cells are listed row by row: text, number and integer fill the first row, two blanks and a
    // boolean the second.
    pf::Table t{2, 3, {pf::TableCell::Text("x"), pf::TableCell::Number(-1.5), {pf::TableCell::Kind::Int, 7, {}},
                       pf::TableCell::Blank(), pf::TableCell::Blank(), {pf::TableCell::Kind::Bool, 1, {}}}};
    const auto back = pf::DecodeTable(pf::EncodeTable(t));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->cells, t.cells);
    EXPECT_EQ(pf::TableToText(*back), "x\t-1.5\t7\r\n\t\tTRUE");
    // A long string is cut at 255 bytes without splitting a character.
    const std::string longText = std::string(254, 'a') + "\xe6\xa0\xaa";
    // 254 letters plus a three-byte character make 257 bytes. A plain cut at 255 would keep one
    // byte of that character, so the whole character goes and 254 remain.
    EXPECT_EQ(pf::DecodeTable(pf::EncodeTable(pf::Table::OneText(longText)))->cells[0].text, std::string(254, 'a'));
}

TEST(DdeTable, MalformedBlocksAreRefused) {
    const std::string cases[] = {
        "",
        Bytes({16, 0, 4, 0, 1, 0, 1, 0}),                          // no cells
        Bytes({2, 0, 2, 0, 1, 'a'}),                               // no table record
        Bytes({16, 0, 4, 0, 1, 0, 1, 0, 2, 0, 5, 0, 1, 'a'}),      // record past the end
        Bytes({16, 0, 4, 0, 1, 0, 1, 0, 2, 0, 2, 0, 5, 'a'}),      // string past its record
        Bytes({16, 0, 4, 0, 1, 0, 1, 0, 2, 0, 4, 0, 1, 'a', 1, 'b'}),  // more cells than the table
        Bytes({16, 0, 4, 0, 1, 0, 1, 0, 9, 0, 2, 0, 1, 0}),        // unknown type
        Bytes({16, 0, 4, 0, 1, 0, 1, 0, 1, 0, 3, 0, 1, 2, 3}),     // float record not whole
        Bytes({16, 0, 4, 0, 255, 255, 255, 255, 5, 0, 2, 0, 255, 255}),  // billions of cells
        Bytes({16, 0, 4, 0, 1, 0, 1, 0, 16, 0, 4, 0, 1, 0, 1, 0}), // second table record
    };
    for (const std::string& c : cases) EXPECT_FALSE(pf::DecodeTable(c).has_value()) << testing::PrintToString(c);
}

TEST(DdeTable, TextBecomesRowsAndCells) {
    const pf::Table t = pf::TextToTable("a\tb\r\nc\r\n");
    EXPECT_EQ(t.rows, 2);
    EXPECT_EQ(t.cols, 2);
    // The final line break ends the second row without starting a third. That row is one cell
    // short, so a blank fills it and shows up as the trailing tab.
    EXPECT_EQ(pf::TableToText(t), "a\tb\r\nc\t");
}

TEST(DdeWire, TokensAndRequests) {
    EXPECT_EQ(pf::EncodeDdeToken("a b%\n"), "a%20b%25%0A");
    EXPECT_EQ(pf::DecodeDdeToken("a%20b%25%0A"), "a b%\n");
    for (const char* bad : {"%", "%4", "%zz", "a%00", "", "a\x01"}) EXPECT_FALSE(pf::DecodeDdeToken(bad)) << bad;

    std::string why;
    auto r = pf::ParseDdeRequest("advise USD%3AJPY table", &why);
    ASSERT_TRUE(r.has_value()) << why;
    EXPECT_EQ(r->verb, pf::DdeRequest::Verb::Advise);
    EXPECT_EQ(r->name, "USD:JPY");
    EXPECT_EQ(r->format, pf::DdeFormat::Table);
    EXPECT_EQ(pf::ParseDdeRequest(pf::FormatDdeRequest(*r).substr(0, pf::FormatDdeRequest(*r).size() - 1), &why)->name,
              "USD:JPY");
    for (const char* bad : {"", "PING", "CONNECT a", "CONNECT a b c", "REQUEST", "REQUEST a b c", "REQUEST a XML"})
        EXPECT_FALSE(pf::ParseDdeRequest(bad, &why)) << bad;
    EXPECT_FALSE(pf::ParseDdeRequest(std::string(2000, 'x'), &why));

    const auto push = pf::ParseDdeReply("PUSH bid TABLE 14");
    ASSERT_TRUE(push.has_value());
    EXPECT_EQ(push->size, 14u);
    // The line is well formed; it is refused for its size alone.
    EXPECT_FALSE(pf::ParseDdeReply("DATA bid TEXT 999999999"));
    EXPECT_EQ(pf::ParseDdeReply("ERR NOSERVICE no such service")->text, "no such service");
}

TEST(DdeString, InternedWithoutRegardToCase) {
    const auto a = pf::StringHandle::Create("Quote");
    const auto b = pf::StringHandle::Create("QUOTE");
    EXPECT_TRUE(a == b);
    // The spelling that was interned first is the one both handles return.
    EXPECT_EQ(b.Str(), "Quote");
    EXPECT_FALSE(a == pf::StringHandle::Create("quotes"));
    EXPECT_TRUE(a.Is("quote"));
}

}  // namespace
