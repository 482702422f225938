// The tree combo: its drop-down tree, the keys that move the tree's selection, the box's text.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <variant>

#include "platform/gdi/DisplayList.h"

#include "platform/ui/Input.h"
#include "platform/ui/Keys.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/Wnd.h"
#include "shell/controls/TreeComboBox.h"

namespace {

// A contract tree as the futures windows fill it: months under each product.
class ContractTree : public CDropTree {
public:
    // Stays null until the tree is filled, then tells which combo asked for it.
    CTreeComboBox* filledFor = nullptr;
    void FillContracts(CTreeComboBox* combo, const std::string& text) override {
        filledFor = combo;
        const pf::HTREEITEM es = InsertItem("ES");
        InsertItem("ESH4", es);
        InsertItem("ESM4", es);
        // Expanding has to follow the inserts, since a tree item without children has nothing to
        // expand. With ES open the visible order is ES, ESH4, ESM4, NQ, which the key test walks
        // through.
        Expand(es, pf::TVE_EXPAND);
        InsertItem("NQ");
        SetCurrentText(text);
    }
};

class TreeComboTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Reset before and after a test, because the keyboard state lives outside the fixture and
        // a key left down would change the next test's input.
        pf::ResetKeyboardState();
        ASSERT_TRUE(parent_.Create(nullptr, pf::MakeRect(100, 100, 400, 300), 0, pf::WS_OVERLAPPEDWINDOW | pf::WS_VISIBLE));
        parent_.SetActiveWindow();
    }
    void TearDown() override {
        parent_.DestroyWindow();
        pf::ResetKeyboardState();
    }
    pf::MessageLoop loop_;
    pf::Wnd parent_;
    pf::InputInjector in_;
};

TEST_F(TreeComboTest, DropTreeSizeAndToggleByClick) {
    auto tree = std::make_unique<ContractTree>();
    // Taken before the move: the combo owns the tree from then on, so this pointer is good only as
    // long as the combo lives.
    ContractTree* t = tree.get();
    CTreeComboBox combo(std::move(tree));
    ASSERT_TRUE(combo.Create(&parent_, pf::MakeRect(10, 20, 120, 22), 800,
                             pf::WS_CHILD | pf::WS_VISIBLE | pf::CBS_DROPDOWNLIST));
    // Zero width and height ask for the defaults, which are the width of the box's client area and
    // 100 pixels.
    ASSERT_TRUE(combo.CreateDropTree("ESH4", 0, 0));
    EXPECT_EQ(t->filledFor, &combo);
    EXPECT_EQ(combo.GetDropWidth(), combo.GetClientRect().right);
    EXPECT_EQ(combo.GetDropHeight(), 100);
    EXPECT_FALSE(combo.IsTreeVisible());
    in_.Click(&combo, pf::POINT{5, 5});
    ASSERT_TRUE(combo.IsTreeVisible());
    const pf::RECT box = combo.GetWindowRect();
    const pf::RECT drop = t->GetWindowRect();
    EXPECT_EQ(drop.left, box.left);
    // Both rectangles are in screen coordinates, so a child window and its drop-down can be
    // compared directly. The tree starts one pixel below the box.
    EXPECT_EQ(drop.top, box.bottom + 1);
    EXPECT_EQ(drop.right - drop.left, combo.GetDropWidth());
    EXPECT_EQ(drop.bottom - drop.top, 100);
    in_.Click(&combo, pf::POINT{5, 5});
    EXPECT_FALSE(combo.IsTreeVisible());

    // A second call on the same combo replaces the sizes, and values other than zero are taken as
    // given.
    ASSERT_TRUE(combo.CreateDropTree("NQ", 250, 180));
    EXPECT_EQ(combo.GetDropWidth(), 250);
    EXPECT_EQ(combo.GetDropHeight(), 180);
}

TEST_F(TreeComboTest, ArrowKeysMoveTheTreeSelectionAndTheBoxShowsIt) {
    auto tree = std::make_unique<ContractTree>();
    ContractTree* t = tree.get();
    CTreeComboBox combo(std::move(tree));
    ASSERT_TRUE(combo.Create(&parent_, pf::MakeRect(10, 20, 120, 22), 800,
                             pf::WS_CHILD | pf::WS_VISIBLE | pf::CBS_DROPDOWNLIST));
    ASSERT_TRUE(combo.CreateDropTree("", 0, 0));
    // PressKey names no target window, so the combo must have the focus before the first key.
    combo.SetFocus();
    // With nothing selected, Down picks the first item. Right then goes from ES to its first
    // child, and two more Downs pass ESM4 and leave the product for NQ.
    in_.PressKey(pf::VK_DOWN);
    EXPECT_EQ(t->GetCurrentText(), "ES");
    in_.PressKey(pf::VK_RIGHT);
    EXPECT_EQ(t->GetCurrentText(), "ESH4");
    in_.PressKey(pf::VK_DOWN);
    in_.PressKey(pf::VK_DOWN);
    EXPECT_EQ(t->GetCurrentText(), "NQ");
    in_.PressKey(pf::VK_DOWN);   // the last one stays
    EXPECT_EQ(t->GetCurrentText(), "NQ");
    in_.PressKey(pf::VK_UP);
    // Up has gone back from NQ to ESM4; Left goes on to ESH4, the item before it, and not to the
    // parent ES.
    in_.PressKey(pf::VK_LEFT);
    EXPECT_EQ(t->GetCurrentText(), "ESH4");
    EXPECT_FALSE(combo.IsTreeVisible());
    // Alt+Down opens the tree without moving the selection, so ESH4 is still the text looked for
    // in the picture.
    in_.PressKey(pf::VK_DOWN, pf::MOD_ALT);
    EXPECT_TRUE(combo.IsTreeVisible());
    // Invalidate and UpdateWindow force a paint now, so that the picture read next shows the
    // current selection.
    combo.Invalidate();
    combo.UpdateWindow();
    const auto picture = combo.GetPicture();
    ASSERT_NE(picture, nullptr);
    bool drawn = false;
    for (const pf::Command& c : picture->commands)
        if (const auto* text = std::get_if<pf::TextCmd>(&c)) drawn = drawn || text->text == "ESH4";
    EXPECT_TRUE(drawn);
}

// Before anything is chosen the box still shows as a drop-down list: the whole face filled,
// the drop button's face and its arrow at the right end.
TEST_F(TreeComboTest, AnEmptyBoxIsDrawnAsADropDownList) {
    CTreeComboBox combo(std::make_unique<ContractTree>());
    ASSERT_TRUE(combo.Create(&parent_, pf::MakeRect(5, 5, 75, 20), 800,
                             pf::WS_CHILD | pf::WS_VISIBLE | pf::CBS_DROPDOWNLIST));
    ASSERT_TRUE(combo.CreateDropTree("", 0, 0));
    combo.Invalidate();
    combo.UpdateWindow();
    const auto picture = combo.GetPicture();
    ASSERT_NE(picture, nullptr);
    const pf::RECT client = combo.GetClientRect();
    bool face = false, button = false, arrow = false;
    for (const pf::Command& c : picture->commands) {
        if (const auto* f = std::get_if<pf::FillCmd>(&c)) {
            face = face || (f->rc == client && f->brush.color == pf::GetSysColor(pf::COLOR_WINDOW));
            // The button may start up to 2 pixels left of its nominal width, and the height test
            // keeps thin strips of the same colour from counting as the button.
            button = button || (f->brush.color == pf::GetSysColor(pf::COLOR_BTNFACE) &&
                                f->rc.left >= client.right - CTreeComboBox::kButtonWidth - 2 && f->rc.Height() > 8);
        }
        // The test for an empty polygon comes first because points[0] is read right after it.
        if (const auto* p = std::get_if<pf::PolygonCmd>(&c))
            arrow = arrow || (!p->points.empty() && p->points[0].x > client.right - CTreeComboBox::kButtonWidth);
    }
    EXPECT_TRUE(face);
    EXPECT_TRUE(button);
    EXPECT_TRUE(arrow);
}

}  // namespace
