// The record comparators of list sorting and the column-width measure.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/ui/MessageLoop.h"
#include "platform/ui/Wnd.h"
#include "platform/ui/controls/ListCtrl.h"
#include "shell/controls/ListComparators.h"

namespace {

int Sign(int v) { return (v > 0) - (v < 0); }

// A record of `width` bytes: the text, zero-padded.
std::string Record(std::string_view text, size_t width) {
    std::string r(width, '\0');
    r.replace(0, std::min(text.size(), width), text.substr(0, width));
    return r;
}

TEST(ListComparators, TextComparesSignedBytesOverTheRecordWidth) {
    struct Case {
        std::string a, b;
        size_t width;
        int expected;   // sign of ascending(a, b)
    };
    const std::vector<Case> cases = {
        {"10.5000", "9.0000", 8, -1},     // byte by byte, not by value
        {"ABC", "ABD", 4, -1},
        {"ABC", "ABC", 4, 0},
        {"AB", "ABC", 4, -1},             // the padding NUL is below every letter
        {"ABCX", "ABCY", 3, 0},           // bytes past the width are not looked at
        {"\xE6" "A", "A", 2, -1},         // signed: a byte above 0x7F is negative
        {"", "", 0, 0},                   // no width: all equal
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << '"' << c.a << "\" vs \"" << c.b << "\" width " << c.width);
        const std::string a = Record(c.a, std::max<size_t>(c.width, 4)), b = Record(c.b, std::max<size_t>(c.width, 4));
        SetCompareRecordWidth(c.width);
        EXPECT_EQ(Sign(CompareTextAscending(a.data(), b.data())), c.expected);
        EXPECT_EQ(Sign(CompareTextDescending(a.data(), b.data())), -c.expected);
    }
    SetCompareRecordWidth(0);
}

TEST(ListComparators, NumbersCompareTheLeadingValue) {
    struct Case {
        const char* a;
        const char* b;
        int expected;
    };
    const Case cases[] = {
        {"9.0000", "10.5000", -1},
        {"-1.0000", "0.5", -1},
        {"", "0.0001", -1},             // no number reads as 0
        {"abc", "0", 0},
        {"  12", "+12.0", 0},           // leading blanks and a plus sign
        {"1e3", "999", 1},
        {"5.00x", "5", 0},              // anything after the number is ignored
        {"1,234.5", "2", -1},           // thousands separators end the number
        {"nan", "-1e308", -1},          // not a number sorts below every number
        {"nan", "NaN", 0},
        {"1e999", "1e308", 1},          // out of range keeps its direction
        {"-1e999", "-1e308", -1},
        {"1e-999", "0", 0},
    };
    SetCompareRecordWidth(16);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " vs " << c.b);
        const std::string a = Record(c.a, 16), b = Record(c.b, 16);
        EXPECT_EQ(Sign(CompareNumbersAscending(a.data(), b.data())), c.expected);
        EXPECT_EQ(Sign(CompareNumbersDescending(a.data(), b.data())), -c.expected);
    }
    SetCompareRecordWidth(0);
}

TEST(ListComparators, NumbersStayInsideTheRecordWidth) {
    // A record whose number fills the width without a terminator: the byte after it is not read.
    const std::string twoRecords = std::string("12345678") + "9";
    SetCompareRecordWidth(8);
    const std::string other = Record("12345678", 8);
    EXPECT_EQ(CompareNumbersAscending(twoRecords.data(), other.data()), 0);
    EXPECT_DOUBLE_EQ(ReadLeadingNumber(std::string_view("7.5\0" "9", 5)), 7.5);
    SetCompareRecordWidth(0);
}

TEST(ListComparators, SortsWithQsortAndTheWidthIsPerThread) {
    constexpr size_t kWidth = 6;
    std::string recs = Record("b", kWidth) + Record("c", kWidth) + Record("a", kWidth);
    SetCompareRecordWidth(kWidth);
    std::thread other([] { SetCompareRecordWidth(1); });
    other.join();
    EXPECT_EQ(GetCompareRecordWidth(), kWidth);
    std::qsort(recs.data(), 3, kWidth, CompareTextDescending);
    EXPECT_EQ(recs, Record("c", kWidth) + Record("b", kWidth) + Record("a", kWidth));
    std::string nums = Record("10", kWidth) + Record("-2", kWidth) + Record("3", kWidth);
    std::qsort(nums.data(), 3, kWidth, CompareNumbersAscending);
    EXPECT_EQ(nums, Record("-2", kWidth) + Record("3", kWidth) + Record("10", kWidth));
    SetCompareRecordWidth(0);
}

TEST(ListComparators, MaxColumnTextLengthMeasuresEveryItemWhole) {
    pf::MessageLoop loop;
    pf::Wnd parent;
    ASSERT_TRUE(parent.Create(nullptr, pf::MakeRect(0, 0, 300, 200), 0, pf::WS_OVERLAPPEDWINDOW));
    pf::ListCtrl list;
    ASSERT_TRUE(list.Create(&parent, pf::MakeRect(0, 0, 300, 200), 1, pf::WS_CHILD | pf::LVS_REPORT));
    list.InsertColumn(0, "a");
    list.InsertColumn(1, "b");
    EXPECT_EQ(GetMaxColumnTextLength(list, 0), 0);   // no items
    const char* texts[] = {"MSFT", "", "GOOGL", "A"};
    for (int i = 0; i < 4; ++i) {
        list.InsertItem(i, texts[i]);
        list.SetItemText(i, 1, std::string(static_cast<size_t>(i) * 100, 'x'));
    }
    EXPECT_EQ(GetMaxColumnTextLength(list, 0), 5);
    EXPECT_EQ(GetMaxColumnTextLength(list, 1), 300);
    EXPECT_EQ(GetMaxColumnTextLength(list, 2), 0);     // no such column
    EXPECT_EQ(GetMaxColumnTextLength(list, -1), 0);
    parent.DestroyWindow();
}

}  // namespace
