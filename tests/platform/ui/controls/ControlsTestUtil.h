/*
 * Lets a test see what a control tells its parent. WindowProc records commands, notifications and
 * scrolls as Note entries in order of arrival, then lets refuse, onNotify or onOther decide the
 * answer. Tests create controls under parent_ with Make(), drive them with in_ and read the
 * results through notes, Codes() and Count().
 */
#pragma once
// A parent window that records its controls' notifications, and the fixture that owns it.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <vector>

#include "../WndTestUtil.h"
#include "platform/ui/controls/ControlTypes.h"

namespace ctltest {

struct Note {
    pf::UINT message;   // WM_COMMAND, WM_NOTIFY, WM_HSCROLL, WM_VSCROLL
    pf::UINT id;
    pf::UINT code;      // notification code, or the scroll code
    int pos = 0;        // scroll position
};

class Parent : public pf::Wnd {
public:
    std::vector<Note> notes;
    std::set<pf::UINT> refuse;                                 // WM_NOTIFY codes answered 1
    std::function<pf::LRESULT(pf::NMHDR*)> onNotify;           // answers when set (after recording)
    std::function<pf::LRESULT(pf::UINT, pf::WPARAM, pf::LPARAM)> onOther;   // other messages; -1 passes

    pf::LRESULT WindowProc(pf::UINT m, pf::WPARAM w, pf::LPARAM l) override {
        // A control sends its handle in lParam; zero marks a menu or accelerator command, which is
        // not recorded.
        if (m == pf::WM_COMMAND && l != 0) notes.push_back({m, pf::LOWORD(w), pf::HIWORD(w)});
        // The position is a signed 16-bit half, so 0xFFFF is recorded as -1; id is left at 0.
        if (m == pf::WM_HSCROLL || m == pf::WM_VSCROLL)
            notes.push_back({m, 0, pf::LOWORD(w), static_cast<int16_t>(pf::HIWORD(w))});
        if (m == pf::WM_NOTIFY) {
            auto* hdr = reinterpret_cast<pf::NMHDR*>(l);
            notes.push_back({m, static_cast<pf::UINT>(hdr->idFrom), hdr->code});
            // A refused code is answered before onNotify is asked, but it is already in notes.
            if (refuse.count(hdr->code)) return 1;
            if (onNotify) return onNotify(hdr);
            return pf::Wnd::WindowProc(m, w, l);
        }
        // Scroll messages come here too, after being recorded. Since -1 means pass it on, the hook
        // cannot give -1 as its own answer.
        if (onOther && m != pf::WM_COMMAND && m != pf::WM_NOTIFY) {
            const pf::LRESULT r = onOther(m, w, l);
            if (r != -1) return r;
        }
        return pf::Wnd::WindowProc(m, w, l);
    }
    std::vector<pf::UINT> Codes(pf::UINT message) const {
        std::vector<pf::UINT> out;
        for (const auto& n : notes)
            if (n.message == message) out.push_back(n.code);
        return out;
    }
    int Count(pf::UINT message, pf::UINT code) const {
        int c = 0;
        for (const auto& n : notes)
            if (n.message == message && n.code == code) ++c;
        return c;
    }
};

class ControlsTest : public wndtest::WndTest {
protected:
    void SetUp() override {
        wndtest::WndTest::SetUp();
        // A failed assertion in SetUp() keeps the test body from running without a parent window.
        ASSERT_TRUE(MakeTop(parent_));
        parent_.SetActiveWindow();
    }
    void TearDown() override {
        parent_.DestroyWindow();
        wndtest::WndTest::TearDown();
    }
    // Creates a control as a visible child of the parent.
    template <class C>
    static bool Make(C& c, Parent& parent, pf::RECT r, pf::UINT id, pf::DWORD style, const char* text = "") {
        return c.Create(&parent, r, id, pf::WS_CHILD | pf::WS_VISIBLE | style, text);
    }
    Parent parent_;
    pf::InputInjector in_;
};

}  // namespace ctltest
