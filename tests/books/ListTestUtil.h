#pragma once
// A parent window on the test thread for the book lists, so their rows are read the way the
// presenter reads them (texts and custom-draw colours).
#include <gtest/gtest.h>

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

}  // namespace bookstest
