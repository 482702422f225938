/*
 * Tests the smaller controls and the control factory from both sides: the program's calls and the
 * user's clicks and keys. The controls are children of parent_; in_ plays the input, and parent_
 * logs what it is told in notes, which Count and Codes read back. What parent_ answers is set by
 * refuse and onNotify, so a test can turn a change down or alter it. Notes and answers stay until
 * cleared, so a test clears them before checking the next stage. Keys go to the focused window,
 * which is why SetFocus comes before PressKey or TypeText.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <typeinfo>

#include "ControlsTestUtil.h"
#include "platform/gdi/DC.h"
#include "platform/ui/controls/ControlFactory.h"
#include "platform/ui/controls/CustomWnd.h"
#include "platform/ui/controls/DateTimeCtrl.h"
#include "platform/ui/controls/Edit.h"
#include "platform/ui/controls/ProgressCtrl.h"
#include "platform/ui/controls/SliderCtrl.h"
#include "platform/ui/controls/SpinButtonCtrl.h"
#include "platform/ui/controls/TabCtrl.h"

using namespace pf;
using ctltest::ControlsTest;

namespace {

class SmallControlsTest : public ControlsTest {};

// A click asks with TCN_SELCHANGING and, if allowed, reports with TCN_SELCHANGE; SetCurSel sends
// neither and returns the tab it leaves.
TEST_F(SmallControlsTest, TabSelectionIsRefusableAndTheProgramsIsSilent) {
    TabCtrl tab;
    ASSERT_TRUE(Make(tab, parent_, MakeRect(0, 0, 300, 200), 800, 0));
    tab.InsertItem(0, "気配", 10);
    tab.InsertItem(1, "歩み値", 11);
    tab.InsertItem(2, "チャート", 12);
    EXPECT_EQ(tab.GetCurSel(), 0);
    RECT r1;
    ASSERT_TRUE(tab.GetItemRect(1, &r1));
    parent_.refuse.insert(TCN_SELCHANGING);
    in_.Click(&tab, r1.CenterPoint());
    EXPECT_EQ(tab.GetCurSel(), 0);
    EXPECT_EQ(parent_.Count(WM_NOTIFY, TCN_SELCHANGE), 0);
    parent_.refuse.clear();
    // refuse is emptied but notes is not, so the codes below cover both clicks: a refused
    // question, then a question and its report.
    in_.Click(&tab, r1.CenterPoint());
    EXPECT_EQ(tab.GetCurSel(), 1);
    EXPECT_EQ(tab.GetItemData(tab.GetCurSel()), 11);
    EXPECT_EQ(parent_.Codes(WM_NOTIFY), (std::vector<UINT>{TCN_SELCHANGING, TCN_SELCHANGING, TCN_SELCHANGE}));
    tab.SetFocus();
    in_.PressKey(VK_RIGHT);
    EXPECT_EQ(tab.GetCurSel(), 2);
    parent_.notes.clear();
    EXPECT_EQ(tab.SetCurSel(0), 2);
    EXPECT_TRUE(parent_.notes.empty());
    RECT display = tab.GetClientRect();
    // false turns the window's rectangle into the page area below the tabs and true does the
    // reverse, so the two in turn must give the client rectangle again.
    tab.AdjustRect(false, &display);
    EXPECT_EQ(display.top, TabCtrl::kTabHeight + 2);
    RECT back = display;
    tab.AdjustRect(true, &back);
    EXPECT_EQ(back, tab.GetClientRect());
}

TEST_F(SmallControlsTest, SpinStepsAskTheParentAndWriteTheBuddy) {
    Edit buddy;
    SpinButtonCtrl spin;
    ASSERT_TRUE(Make(buddy, parent_, MakeRect(0, 0, 80, 20), 810, 0));
    ASSERT_TRUE(Make(spin, parent_, MakeRect(200, 50, 16, 20), 811,
                     UDS_SETBUDDYINT | UDS_AUTOBUDDY | UDS_ARROWKEYS | UDS_ALIGNRIGHT));
    // UDS_AUTOBUDDY takes the Edit, which therefore has to exist first. UDS_ALIGNRIGHT moves the
    // spin from (200, 50) to the buddy's right edge and cuts its width out of the buddy: 80 - 16 =
    // 64.
    EXPECT_EQ(spin.GetBuddy(), &buddy);
    EXPECT_EQ(spin.GetRectInParent(), MakeRect(64, 0, 16, 20));
    EXPECT_EQ(buddy.GetRectInParent(), MakeRect(0, 0, 64, 20));
    spin.SetRange32(0, 5000);
    // A single entry from second 0 on makes each click worth 100, so 950 goes to 1050.
    spin.SetAccel({UDACCEL{0, 100}});
    spin.SetPos32(950);
    EXPECT_EQ(buddy.GetWindowText(), "950");
    in_.Click(&spin, POINT{8, 3});   // the upper arrow
    EXPECT_EQ(spin.GetPos32(), 1050);
    EXPECT_EQ(buddy.GetWindowText(), "1,050");
    ASSERT_EQ(parent_.Count(WM_VSCROLL, SB_THUMBPOSITION), 1);

    // The handler may refuse or change the step.
    parent_.onNotify = [](NMHDR* h) -> LRESULT {
        // The header is the start of an NMUPDOWN. A nonzero answer refuses the step, and a new
        // iDelta replaces it, so the Up key below moves 1050 by 7 and not by 100.
        auto* ud = reinterpret_cast<NMUPDOWN*>(h);
        if (ud->iDelta < 0) return 1;
        ud->iDelta = 7;
        return 0;
    };
    in_.Click(&spin, POINT{8, 17});   // down: refused
    EXPECT_EQ(spin.GetPos32(), 1050);
    spin.SetFocus();
    in_.PressKey(VK_UP);
    EXPECT_EQ(spin.GetPos32(), 1057);
    // The user's own number in the buddy is what GetPos reads.
    buddy.SetWindowText("4,321");
    EXPECT_EQ(spin.GetPos32(), 4321);
    bool error = false;
    buddy.SetWindowText("abc");
    spin.GetPos32(&error);
    EXPECT_TRUE(error);
    // At the end it stops, or wraps with UDS_WRAP.
    parent_.onNotify = nullptr;
    // The handler is gone by now, or it would still set upward steps to 7. A step up from 5000 has
    // no room: it stays there without UDS_WRAP and goes to 0 with it.
    spin.SetPos32(5000);
    spin.Step(1);
    EXPECT_EQ(spin.GetPos32(), 5000);
    spin.ModifyStyle(0, UDS_WRAP);
    spin.Step(1);
    EXPECT_EQ(spin.GetPos32(), 0);
}

TEST_F(SmallControlsTest, ProgressStepsWrapAndSliderKeysReportCodes) {
    ProgressCtrl bar;
    ASSERT_TRUE(Make(bar, parent_, MakeRect(0, 0, 200, 16), 820, 0));
    bar.SetRange32(0, 100);
    bar.SetStep(40);
    bar.StepIt();
    bar.StepIt();
    EXPECT_EQ(bar.GetPos(), 80);
    // StepIt returns the position before the step. 80 + 40 = 120 is past the end and comes round
    // to 20, while SetPos cuts 500 to 100.
    EXPECT_EQ(bar.StepIt(), 80);
    EXPECT_EQ(bar.GetPos(), 20);
    EXPECT_EQ(bar.SetPos(500), 20);
    EXPECT_EQ(bar.GetPos(), 100);

    SliderCtrl slider;
    ASSERT_TRUE(Make(slider, parent_, MakeRect(0, 30, 216, 30), 821, TBS_AUTOTICKS));
    slider.SetRange(0, 50);
    slider.SetPageSize(10);
    slider.SetTicFreq(10);
    // The array holds the ticks between the ends; the count adds those at 0 and 50, which makes 6.
    EXPECT_EQ(slider.GetTicArray(), (std::vector<int>{10, 20, 30, 40}));
    EXPECT_EQ(slider.GetNumTics(), 6);
    slider.SetFocus();
    // Each key sends its own code and then TB_ENDTRACK, so notes[2] belongs to Page Down: 1 from
    // the Right key plus a page of 10 is 11.
    in_.PressKey(VK_RIGHT);
    in_.PressKey(VK_NEXT);
    in_.PressKey(VK_END);
    EXPECT_EQ(slider.GetPos(), 50);
    EXPECT_EQ(parent_.Codes(WM_HSCROLL), (std::vector<UINT>{TB_LINEDOWN, TB_ENDTRACK, TB_PAGEDOWN, TB_ENDTRACK,
                                                            TB_BOTTOM, TB_ENDTRACK}));
    EXPECT_EQ(parent_.notes[2].pos, 11);
    // Dragging the thumb to the middle of the channel.
    parent_.notes.clear();
    slider.SetPos(0);
    const int y = 15;
    // The press has to land on the thumb, so the position was set to 0 and PosToPixel gives the
    // point. The press sends no scroll code; the move sends TB_THUMBTRACK and the release the
    // other two.
    in_.MouseDown(&slider, POINT{slider.PosToPixel(0), y});
    in_.MouseMove(&slider, POINT{slider.PosToPixel(25), y});
    in_.MouseUp(&slider, POINT{slider.PosToPixel(25), y});
    EXPECT_EQ(slider.GetPos(), 25);
    EXPECT_EQ(parent_.Codes(WM_HSCROLL), (std::vector<UINT>{TB_THUMBTRACK, TB_THUMBPOSITION, TB_ENDTRACK}));
}

TEST_F(SmallControlsTest, DateTimeFormatsFieldsAndShowNone) {
    SYSTEMTIME st;
    st.wYear = 2024;
    st.wMonth = 1;
    st.wDay = 31;
    st.wHour = 9;
    st.wMinute = 5;
    st.wSecond = 0;
    // Days count from 0 for Sunday. st has no weekday set, so the ddd field below is worked out
    // from the date.
    EXPECT_EQ(DayOfWeek(2024, 1, 31), 3);   // a Wednesday
    EXPECT_EQ(FormatSystemTime(st, "yyyy/MM/dd (ddd) HH:mm"), "2024/01/31 (水) 09:05");
    EXPECT_EQ(FormatSystemTime(st, "yyyy'年'M'月'd'日' tt h:mm"), "2024年1月31日 午前 9:05");

    DateTimeCtrl date;
    ASSERT_TRUE(Make(date, parent_, MakeRect(0, 0, 150, 22), 830, DTS_SHORTDATEFORMAT | DTS_SHOWNONE));
    ASSERT_TRUE(date.SetTime(st));
    EXPECT_EQ(date.GetDisplayText(), "2024/01/31");
    SYSTEMTIME bad = st;
    bad.wMonth = 2;
    bad.wDay = 30;
    EXPECT_FALSE(date.SetTime(bad));
    date.SetFocus();
    in_.PressKey(VK_RIGHT);   // the month
    in_.PressKey(VK_UP);
    SYSTEMTIME got;
    ASSERT_EQ(date.GetTime(got), GDT_VALID);
    EXPECT_EQ(got.wMonth, 2);
    EXPECT_EQ(got.wDay, 29);   // cut to the month's end
    // The weekday follows the new date, a Thursday. The count is 1 because SetTime reports nothing
    // and only the Up key did.
    EXPECT_EQ(got.wDayOfWeek, 4);
    EXPECT_EQ(parent_.Count(WM_NOTIFY, DTN_DATETIMECHANGE), 1);
    in_.PressKey(VK_SPACE);
    EXPECT_EQ(date.GetTime(got), GDT_NONE);
    EXPECT_EQ(parent_.Count(WM_NOTIFY, DTN_DATETIMECHANGE), 2);

    DateTimeCtrl time;
    ASSERT_TRUE(Make(time, parent_, MakeRect(0, 30, 150, 22), 831, DTS_TIMEFORMAT));
    time.SetTime(st);
    EXPECT_EQ(time.GetDisplayText(), "9:05:00");
    EXPECT_FALSE(time.SetTime(nullptr));   // no check box, no "none"
    time.SetFocus();
    in_.PressKey(VK_DOWN);                 // the hour wraps
    time.GetTime(got);
    EXPECT_EQ(got.wHour, 8);
    // The limits are 9:05 and 10:05. The Down key left the time at 8:05, below them, so SetRange
    // itself pulls it up to 9:05.
    SYSTEMTIME lo = st, hi = st;
    hi.wHour = 10;
    time.SetRange(&lo, &hi);
    time.GetTime(got);
    EXPECT_EQ(got.wHour, 9);
}

// Each row types into a new control that shows 2024/01/31 or 9:05:00. Once a field can take no
// further digit the focus moves right; the last field keeps it.
TEST_F(SmallControlsTest, DigitsTypedIntoADateOrTimeFieldReplaceItAndMoveOnWhenItIsFull) {
    SYSTEMTIME st;
    st.wYear = 2024;
    st.wMonth = 1;
    st.wDay = 31;
    st.wHour = 9;
    st.wMinute = 5;
    st.wSecond = 0;
    struct Case {
        DWORD style;
        const char* typed;    // after focusing the field's first part
        const char* shown;
        int field;            // the focused part afterwards
    };
    // In the row for month 13, 2025 fills the year and 1 waits, since 10 to 12 are still possible.
    // 3 would make 13, so it starts the month anew, and as no month begins with 3 and a second
    // digit, the day gets the focus.
    const Case cases[] = {
        {DTS_SHORTDATEFORMAT, "20260310", "2026/03/10", 2},
        {DTS_SHORTDATEFORMAT, "2025", "2025/01/31", 1},      // a year takes four digits
        {DTS_SHORTDATEFORMAT, "202", "2024/01/31", 0},       // three are not a year yet
        {DTS_SHORTDATEFORMAT, "20251" "3", "2025/03/31", 2}, // a month of 13 is March
        {DTS_SHORTDATEFORMAT, "2025" "2" "3", "2025/02/03", 2},   // February holds no 30s: the 3rd
        {DTS_SHORTDATEFORMAT, "0999", "2024/01/31", 1},      // before any date the field holds
        {DTS_TIMEFORMAT, "143007", "14:30:07", 2},
        {DTS_TIMEFORMAT, "93", "9:03:00", 1},                // 9 cannot take a second digit
        {DTS_TIMEFORMAT, "7", "7:05:00", 1},
        {DTS_TIMEFORMAT, "1", "1:05:00", 0},                 // 1 may still become 10 to 19
    };
    UINT id = 840;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + (c.style == DTS_TIMEFORMAT ? " (time)" : " (date)"));
        DateTimeCtrl dt;
        ASSERT_TRUE(Make(dt, parent_, MakeRect(0, 60, 150, 22), id++, c.style));
        dt.SetTime(st);
        dt.SetFocus();
        parent_.notes.clear();
        in_.TypeText(c.typed);
        EXPECT_EQ(dt.GetDisplayText(), c.shown);
        EXPECT_EQ(dt.GetFocusedField(), c.field);
        SYSTEMTIME got;
        ASSERT_EQ(dt.GetTime(got), GDT_VALID);
        EXPECT_EQ(got.wDayOfWeek, DayOfWeek(got.wYear, got.wMonth, got.wDay));
        // A change must be reported exactly when the shown text differs from the start. Only date
        // rows can end on 2024/01/31; the time rows all alter the time.
        EXPECT_EQ(parent_.Count(WM_NOTIFY, DTN_DATETIMECHANGE) > 0, std::string(c.shown) != "2024/01/31");
        dt.DestroyWindow();
    }
    // An arrow key or another field ends the typing: "1" then Right then "2" is no 12.
    DateTimeCtrl time;
    ASSERT_TRUE(Make(time, parent_, MakeRect(0, 60, 150, 22), id++, DTS_TIMEFORMAT));
    time.SetTime(st);
    time.SetFocus();
    in_.TypeText("1");
    in_.PressKey(VK_RIGHT);
    in_.PressKey(VK_LEFT);
    in_.TypeText("2");
    EXPECT_EQ(time.GetDisplayText(), "2:05:00");
}

class Chart : public CustomWnd {
protected:
    void OnDraw(DC& dc) override {
        dc.FillSolidRect(GetClientRect(), RGB(0, 0, 0));
        dc.SetTextColor(RGB(0, 255, 0));
        dc.TextOut(4, 4, "1,234");
    }
};

TEST_F(SmallControlsTest, CustomWindowPaintsThroughItsDc) {
    Chart chart;
    ASSERT_TRUE(Make(chart, parent_, MakeRect(0, 0, 100, 50), 840, 0));
    chart.UpdateWindow();
    // UpdateWindow has to come first, as it runs OnDraw and so fills the picture searched here.
    // The point (50, 40) lies away from the text and shows the fill.
    auto pic = chart.GetPicture();
    ASSERT_NE(pic, nullptr);
    ASSERT_EQ(FindText(*pic, "1,234").size(), 1u);
    EXPECT_EQ(ColorAt(*pic, POINT{50, 40}, RGB(255, 255, 255)), RGB(0, 0, 0));
    const uint64_t before = chart.GetChangeCount();
    // The join makes sure the count is read after the other thread's Redraw. Pumping the loop does
    // not paint, so the window is still dirty.
    std::thread([&] { chart.Redraw(); }).join();
    EXPECT_GT(chart.GetChangeCount(), before);
    loop_.PumpPending();
    EXPECT_TRUE(chart.IsDirty());
}

class Ticker : public Wnd {};

TEST_F(SmallControlsTest, FactoryMakesTheTemplatesKinds) {
    struct Case {
        ControlKind kind;
        const char* type;
        DWORD style;   // the low style bits the control must end with
    };
    // The template passes none of the low style bits, so those in the last column must come from
    // the kind, for instance 3 for CBS_DROPDOWNLIST.
    const Case cases[] = {
        {ControlKind::Static, "Static", 0},
        {ControlKind::Edit, "Edit", 0},
        {ControlKind::DefPushButton, "Button", BS_DEFPUSHBUTTON},
        {ControlKind::AutoRadioButton, "Button", BS_AUTORADIOBUTTON},
        {ControlKind::ComboDropList, "ComboBox", CBS_DROPDOWNLIST},
        {ControlKind::ListBox, "ListBox", 0},
        {ControlKind::ListControl, "ListCtrl", LVS_REPORT},
        {ControlKind::Tree, "TreeCtrl", 0},
        {ControlKind::Tab, "TabCtrl", 0},
        {ControlKind::Spin, "SpinButtonCtrl", 0},
        {ControlKind::Progress, "ProgressCtrl", 0},
        {ControlKind::DateTime, "DateTimeCtrl", 0},
        {ControlKind::RichEdit, "RichEditCtrl", 0},
        {ControlKind::Slider, "SliderCtrl", 0},
    };
    UINT id = 900;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        ControlTemplate t;
        t.id = id++;
        t.kind = c.kind;
        t.text = "文字";
        t.style = WS_TABSTOP | WS_VISIBLE;
        auto w = CreateControlFromTemplate(t, &parent_, MakeRect(5, 5, 60, 20));
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(parent_.GetDlgItem(t.id), w.get());
        EXPECT_TRUE(w->GetStyle() & WS_CHILD);
        EXPECT_TRUE(w->GetStyle() & WS_TABSTOP);
        EXPECT_EQ(w->GetStyle() & 0xF, c.style);
        if (c.kind == ControlKind::Edit) {
            EXPECT_EQ(w->GetWindowText(), "文字");
        }
        const Wnd& made = *w;
        // typeid on a reference to a polymorphic class gives the real type. The spelling of its
        // name depends on the compiler, so the class name is searched for, not compared.
        EXPECT_NE(std::string(typeid(made).name()).find(c.type), std::string::npos);
    }
    ControlTemplate custom;
    custom.id = 950;
    custom.kind = ControlKind::Custom;
    custom.className = "KvTicker";
    // An unregistered class gives nullptr, so this check comes before RegisterControlClass. Case
    // does not matter in the names: three spellings of one name are used here.
    EXPECT_EQ(CreateControlFromTemplate(custom, &parent_, MakeRect(0, 0, 10, 10)), nullptr);
    RegisterControlClass("kvticker", [] { return std::make_unique<Ticker>(); });
    EXPECT_TRUE(IsControlClassRegistered("KVTICKER"));
    auto w = CreateControlFromTemplate(custom, &parent_, MakeRect(0, 0, 10, 10));
    ASSERT_NE(w, nullptr);
    EXPECT_NE(dynamic_cast<Ticker*>(w.get()), nullptr);
    EXPECT_EQ(w->GetDlgCtrlID(), 950u);
    EXPECT_TRUE(UnregisterControlClass("KvTicker"));
}

}  // namespace
