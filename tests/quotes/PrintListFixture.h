#pragma once
// A print list (the ticker's, time and sales') made as its owner makes it, in a top-level
// parent that records the user messages the list posts, with a user-interface loop on the test
// thread, and one distinct colour per colour rule so that each rule shows which one coloured a
// row.
#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "platform/ui/Input.h"
#include "platform/ui/Keys.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/Wnd.h"
#include "platform/ui/controls/ControlTypes.h"
#include "platform/ui/controls/HeaderCtrl.h"

namespace quotestest {

class Parent : public pf::Wnd {
public:
    std::vector<pf::UINT> user;
    pf::LRESULT WindowProc(pf::UINT m, pf::WPARAM w, pf::LPARAM l) override {
        if (m >= pf::WM_USER && m < pf::WM_APP) user.push_back(m);
        return pf::Wnd::WindowProc(m, w, l);
    }
    int Count(pf::UINT m) const {
        int n = 0;
        for (pf::UINT u : user) n += u == m;
        return n;
    }
};

constexpr pf::COLORREF kBelowBid = pf::RGB(1, 0, 0);
constexpr pf::COLORREF kAtBid = pf::RGB(2, 0, 0);
constexpr pf::COLORREF kAtAsk = pf::RGB(3, 0, 0);
constexpr pf::COLORREF kAboveAsk = pf::RGB(4, 0, 0);
constexpr pf::COLORREF kBetween = pf::RGB(5, 0, 0);
constexpr pf::COLORREF kL1Bid = pf::RGB(6, 0, 0);
constexpr pf::COLORREF kL1Ask = pf::RGB(7, 0, 0);
constexpr pf::COLORREF kL2Bid = pf::RGB(8, 0, 0);
constexpr pf::COLORREF kL2Ask = pf::RGB(9, 0, 0);
constexpr pf::COLORREF kBack = pf::RGB(10, 20, 30);

template <class List>
class PrintListFixture : public ::testing::Test {
protected:
    // The parent, the list (listWidth wide, 360 high, with the control id) and its columns, 50
    // wide each. Call under ASSERT_NO_FATAL_FAILURE.
    void CreateList(int listWidth, int id, std::initializer_list<const char*> titles) {
        pf::ResetKeyboardState();
        ASSERT_TRUE(parent_.Create(nullptr, pf::MakeRect(100, 100, listWidth + 20, 400), 0,
                                   pf::WS_OVERLAPPEDWINDOW | pf::WS_VISIBLE));
        ASSERT_TRUE(list_.Create(&parent_, pf::MakeRect(0, 0, listWidth, 360), id, pf::WS_CHILD | pf::WS_VISIBLE));
        int c = 0;
        for (const char* title : titles) list_.InsertColumn(c++, title, pf::LVCFMT_LEFT, 50);
    }
    void TearDown() override {
        parent_.DestroyWindow();
        pf::ResetKeyboardState();
    }
    void UseDistinctColours() {
        list_.SetBelowBidColor(kBelowBid);
        list_.SetAtBidColor(kAtBid);
        list_.SetAtAskColor(kAtAsk);
        list_.SetAboveAskColor(kAboveAsk);
        list_.SetBetweenColor(kBetween);
        list_.SetLevel1BidColor(kL1Bid);
        list_.SetLevel1AskColor(kL1Ask);
        list_.SetLevel2BidColor(kL2Bid);
        list_.SetLevel2AskColor(kL2Ask);
    }
    // Drags the header divider at x 20 pixels right, the parent's user messages cleared first.
    void DragDivider(int x) {
        pf::HeaderCtrl* hdr = list_.GetHeaderCtrl();
        parent_.user.clear();
        in_.MouseDown(hdr, pf::POINT{x, 10});
        in_.MouseMove(hdr, pf::POINT{x + 20, 10});
        in_.MouseUp(hdr, pf::POINT{x + 20, 10});
        loop_.PumpPending();
    }

    pf::MessageLoop loop_;
    Parent parent_;
    List list_;
    pf::InputInjector in_;
};

}  // namespace quotestest
