#pragma once
// A parent window on the test thread for the book lists, so their rows are read the way the
// presenter reads them (texts and custom-draw colours).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/MessageLoop.h"
#include "platform/ui/Wnd.h"

namespace bookstest {

class ListWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(parent_.Create(nullptr, pf::MakeRect(0, 0, 600, 900), 0, pf::WS_OVERLAPPEDWINDOW | pf::WS_VISIBLE));
    }
    void TearDown() override { parent_.DestroyWindow(); }
    template <class List>
    void Make(List& list, int columns) {
        ASSERT_TRUE(list.Create(&parent_, pf::MakeRect(0, 0, 580, 880), 300, pf::WS_CHILD | pf::WS_VISIBLE | pf::LVS_REPORT));
        for (int c = 0; c < columns; ++c) list.InsertColumn(c, "c" + std::to_string(c), pf::LVCFMT_LEFT, c == 0 ? 0 : 60);
    }
    pf::MessageLoop loop_;
    pf::Wnd parent_;
};

// The invariant every operation on a book list keeps: filled rows sorted by `rank` (bids
// falling, asks rising); row 0 at level 0; equal ranks share a level and a new one takes the
// next level mod 7; colours follow levels; blank rows blank.
template <class Book>
void ExpectLevelsConsistent(const Book& b, char side, const std::function<double(int row)>& rank) {
    const int n = b.GetCount();
    ASSERT_GE(n, 0);
    ASSERT_LE(n, Book::kCapacity);
    for (int i = 0; i < n; ++i) {
        SCOPED_TRACE(i);
        const int level = b.GetRowLevel(i);
        ASSERT_GE(level, 0);
        EXPECT_EQ(b.GetRowColor(i), b.GetLevelColor(level));
        if (i == 0) {
            EXPECT_EQ(level, 0);
            continue;
        }
        const double above = rank(i - 1), here = rank(i);
        if (side == 'B') EXPECT_GE(above, here);
        else EXPECT_LE(above, here);
        EXPECT_EQ(level, above == here ? b.GetRowLevel(i - 1) : (b.GetRowLevel(i - 1) + 1) % 7);
    }
    for (int i = n; i < Book::kCapacity; ++i) {
        EXPECT_EQ(b.GetRowLevel(i), -1);
        EXPECT_EQ(b.GetRowColor(i), pf::CLR_DEFAULT);
        for (int c = 0; c < 4; ++c) EXPECT_EQ(b.GetRowText(i, c), "") << c;
    }
}

}  // namespace bookstest
