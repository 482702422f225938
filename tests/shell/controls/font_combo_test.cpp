// The font-name combo: its list from the provider, the recently-used group, the restore of an
// unknown typed name.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/ui/Input.h"
#include "platform/ui/Keys.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/Wnd.h"
#include "shell/controls/FontNameCombo.h"

namespace {

// Drives a real combo in a visible parent window and checks its items by index. A test with its
// own faces fills faces_, installs it with SetFontFaceProvider and only then calls Make, since the
// list is read right after creation. Recently used faces stand in front of the full list, so a
// chosen face appears twice. Choose plays the user's pick, while the typed-name test works through
// injected keys and focus changes.
class FakeFaces : public IFontFaceProvider {
public:
    std::vector<FontFamilyInfo> screen, printer;
    std::vector<FontFamilyInfo> ScreenFonts() const override { return screen; }
    std::vector<FontFamilyInfo> PrinterFonts() const override { return printer; }
};

class FontComboTest : public ::testing::Test {
protected:
    void SetUp() override {
        pf::ResetKeyboardState();
        ASSERT_TRUE(parent_.Create(nullptr, pf::MakeRect(100, 100, 400, 300), 0, pf::WS_OVERLAPPEDWINDOW | pf::WS_VISIBLE));
        parent_.SetActiveWindow();
    }
    void TearDown() override {
        parent_.DestroyWindow();
        // The provider points at the faces_ member, which dies with the fixture, so it is taken
        // back here. The default-list test also relies on none being installed.
        SetFontFaceProvider(nullptr);
        pf::ResetKeyboardState();
    }
    void Make(pf::DWORD kind = pf::CBS_DROPDOWN) {
        ASSERT_TRUE(combo_.Create(&parent_, pf::MakeRect(10, 10, 200, 200), 700, pf::WS_CHILD | pf::WS_VISIBLE | kind));
    }
    std::vector<std::string> Items() const {
        std::vector<std::string> out;
        for (int i = 0; i < combo_.GetCount(); ++i) out.push_back(combo_.GetLBText(i));
        return out;
    }
    std::vector<std::string> Top() const {
        auto items = Items();
        // The min keeps a list shorter than six as it is; a plain resize would pad it with empty
        // names.
        items.resize(std::min<size_t>(items.size(), 6));
        return items;
    }
    int RecentCount() const {
        int n = 0;
        while (combo_.IsRecentItem(n)) ++n;
        return n;
    }
    // Picks the face's entry in the full list, as the user does in the drop-down.
    void Choose(const std::string& face) {
        int idx = -1;
        // Searches from the end because the full list follows the group: with F1 at 0 and again at
        // 1, this picks 1, not the recent copy.
        for (int i = combo_.GetCount() - 1; i >= 0; --i)
            if (combo_.GetLBText(i) == face) {
                idx = i;
                break;
            }
        ASSERT_GE(idx, 0) << face;
        combo_.ShowDropDown(true);
        combo_.PickItem(idx);
    }

    pf::MessageLoop loop_;
    pf::Wnd parent_;
    CFontNameCombo combo_;
    FakeFaces faces_;
    pf::InputInjector in_;
};

TEST_F(FontComboTest, ListHasEachFaceOnceSortedWithItsPicture) {
    faces_.screen = {{"Zeta", false, false, false},       {"arial", true, false, false}, {"Courier", false, true, false},
                     {"Both", true, false, false},        {"b font", true, false, false}};
    faces_.printer = {{"Both", false, false, true},       {"PrnOnly", false, false, true},
                      {"PrnTT", true, false, true},       {"NotDevice", false, false, false}};
    SetFontFaceProvider(&faces_);
    Make();
    // The order ignores case: by bytes "Both" would come before "arial". "Both" is listed once
    // though both sources have it; Courier, PrnTT and NotDevice are left out because of their
    // flags.
    EXPECT_EQ(Items(), (std::vector<std::string>{"arial", "b font", "Both", "PrnOnly", "Zeta"}));
    EXPECT_EQ(combo_.GetItemPicture(0), 1);
    EXPECT_EQ(combo_.GetItemPicture(2), 1);    // screen and printer: the screen's picture
    EXPECT_EQ(combo_.GetItemPicture(3), 0);
    EXPECT_EQ(combo_.GetItemPicture(4), -1);
    EXPECT_EQ(RecentCount(), 0);
}

TEST_F(FontComboTest, DefaultListOffersJapaneseFaces) {
    Make();
    const auto items = Items();
    EXPECT_GE(items.size(), 6u);
    EXPECT_NE(std::find(items.begin(), items.end(), "ＭＳ ゴシック"), items.end());
}

TEST_F(FontComboTest, RecentGroupKeepsSixNewestWithoutDuplicates) {
    for (const char* f : {"F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8"}) faces_.screen.push_back({f, true, false, false});
    SetFontFaceProvider(&faces_);
    Make();
    for (const char* f : {"F1", "F2", "F3", "F4", "F5", "F6"}) Choose(f);
    EXPECT_EQ(RecentCount(), 6);
    Choose("F7");   // a seventh pushes F1 out
    EXPECT_EQ(RecentCount(), 6);
    EXPECT_EQ(Top(), (std::vector<std::string>{"F7", "F6", "F5", "F4", "F3", "F2"}));
    // Group entries are copies: the eight faces stay in the full list and six more stand above
    // them.
    EXPECT_EQ(combo_.GetCount(), 8 + 6);
    Choose("F4");   // again: moved to the top, not doubled
    // F4 goes from index 3 to 0, and only F7, F6 and F5, which stood above it, move down one.
    EXPECT_EQ(Top(), (std::vector<std::string>{"F4", "F7", "F6", "F5", "F3", "F2"}));
    EXPECT_EQ(combo_.GetCount(), 8 + 6);
    // The selection ends on the group's copy at the top, not on the full-list entry that was
    // picked.
    EXPECT_EQ(combo_.GetCurSel(), 0);
    Choose("F1");   // F1 left the group, so it is new again and pushes F2 out
    EXPECT_EQ(Top(), (std::vector<std::string>{"F1", "F4", "F7", "F6", "F5", "F3"}));
}

// "Arial" is a prefix of "Arial Black", so a prefix search for the old group entry could move the
// wrong one. The group goes Black; Arial, Black; Black, Arial; Arial, Black.
TEST_F(FontComboTest, AShorterNameMovesOnlyItsOwnEntry) {
    faces_.screen = {{"Arial", true, false, false}, {"Arial Black", true, false, false}, {"Tahoma", true, false, false}};
    SetFontFaceProvider(&faces_);
    Make();
    Choose("Arial Black");
    Choose("Arial");
    Choose("Arial Black");
    Choose("Arial");
    EXPECT_EQ(RecentCount(), 2);
    EXPECT_EQ(combo_.GetLBText(0), "Arial");
    EXPECT_EQ(combo_.GetLBText(1), "Arial Black");
}

TEST_F(FontComboTest, UnknownTypedNameIsReplacedByTheLastValidOne) {
    faces_.screen = {{"Arial", true, false, false}, {"Tahoma", true, false, false}};
    SetFontFaceProvider(&faces_);
    Make();
    pf::Wnd other;
    ASSERT_TRUE(other.Create(&parent_, pf::MakeRect(10, 250, 50, 20), 701, pf::WS_CHILD | pf::WS_VISIBLE));
    combo_.SetCurSel(1);
    combo_.SetFocus();
    EXPECT_EQ(combo_.GetLastValidText(), "Tahoma");
    // Text and selection are both cleared so that the typed name stands alone instead of joining
    // "Tahoma".
    combo_.SetWindowText("");
    combo_.SetCurSel(-1);
    in_.TypeText("Nosuchface");
    EXPECT_EQ(combo_.GetCurSel(), -1);
    // Losing the focus is what triggers the check, so the unknown name stays in the edit until
    // here.
    other.SetFocus();
    EXPECT_EQ(combo_.GetWindowText(), "Tahoma");

    // A typed name that is a face stays.
    combo_.SetFocus();
    combo_.SetWindowText("");
    in_.TypeText("Arial");
    other.SetFocus();
    EXPECT_EQ(combo_.GetWindowText(), "Arial");
}

}  // namespace
