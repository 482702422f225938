// A row of labels and values placed by their shares: a label keeps its text whole, the item
// after it gives up the room, and the row keeps its order.
#include "shell/controls/TextRow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/gdi/Objects.h"
#include "platform/gdi/TextMetrics.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/Wnd.h"

namespace {

class TextRowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(parent_.Create(nullptr, pf::MakeRect(0, 0, 600, 100), 0, pf::WS_OVERLAPPEDWINDOW));
    }
    void TearDown() override { parent_.DestroyWindow(); }
    pf::Wnd* Child(const char* text) {
        auto w = std::make_unique<pf::Wnd>();
        EXPECT_TRUE(w->Create(&parent_, pf::MakeRect(0, 0, 1, 1), 0, pf::WS_CHILD | pf::WS_VISIBLE, text));
        children_.push_back(std::move(w));
        return children_.back().get();
    }
    static pf::RECT At(const pf::Wnd* w) { return w->GetRectInParent(); }

    pf::MessageLoop loop_;
    pf::Wnd parent_;
    std::vector<std::unique_ptr<pf::Wnd>> children_;
};

TEST_F(TextRowTest, ALabelKeepsItsTextAndTheNextItemGivesWay) {
    pf::Wnd* high = Child("高:");
    pf::Wnd* highValue = Child("");
    pf::Wnd* close = Child("前終:");
    pf::Wnd* closeValue = Child("");
    const int shareLabel = 20, shareValue = 60;
    const TextRowItem row[] = {{high, shareLabel, true}, {highValue, shareValue},
                               {close, shareLabel, true, 5}, {closeValue, shareValue}};
    const int end = PlaceTextRow(row, 90, 5, 20);

    // "高:" fits in its share: the spec's places hold.
    const int highNeed = TextWidthOf(*high);
    ASSERT_LE(highNeed, shareLabel);
    EXPECT_EQ(At(high).left, 90);
    EXPECT_EQ(At(high).Width(), shareLabel);
    EXPECT_EQ(At(highValue).left, 90 + shareLabel);
    EXPECT_EQ(At(highValue).Width(), shareValue);
    // "前終:" does not: it is as wide as its text, 5 pixels into its share, and its value starts
    // after it, narrower by what the label took; the row ends where the shares end.
    const int closeNeed = TextWidthOf(*close);
    ASSERT_GT(closeNeed + 5, shareLabel);
    EXPECT_EQ(At(close).left, 90 + shareLabel + shareValue + 5);
    EXPECT_EQ(At(close).Width(), closeNeed);
    EXPECT_EQ(At(closeValue).left, At(close).right);
    EXPECT_EQ(At(closeValue).right, 90 + 2 * (shareLabel + shareValue));
    EXPECT_EQ(end, 90 + 2 * (shareLabel + shareValue));
    EXPECT_EQ(At(close).top, 5);
    EXPECT_EQ(At(close).Height(), 20);
}

TEST_F(TextRowTest, CaptionsWiderThanTheirColumnsPushTheDebtAlongAndGapsStay) {
    pf::Wnd* a = Child("メインテナンス");
    pf::Wnd* b = Child("イニシャル");
    pf::Wnd* c = Child("ルート");
    const TextRowItem row[] = {{a, 50, true}, {b, 50, true}, {nullptr, 30}, {c, 100, true}};
    PlaceTextRow(row, 0, 55, 15);
    EXPECT_EQ(At(a).Width(), TextWidthOf(*a));
    EXPECT_EQ(At(b).left, At(a).right);
    EXPECT_EQ(At(b).Width(), TextWidthOf(*b));
    // The gap takes what it can of the debt; the last caption the rest.
    const int debt = TextWidthOf(*a) + TextWidthOf(*b) - 100;
    EXPECT_EQ(At(c).left, std::max(At(b).right, 100 + 30));
    EXPECT_EQ(At(c).right, 230 + std::max(0, debt - 30 - (100 - TextWidthOf(*c))));
    // "&&" shows one "&".
    EXPECT_EQ(TextWidthOf(*Child("P&&L")), pf::TextExtent(a->GetFont(), "P&L").cx + 2);
}

// A row whose shares and widened labels pass the window's edge takes the excess from its values,
// in proportion, and ends at the edge; the labels keep their texts whole.
TEST_F(TextRowTest, ARowPastTheWindowsEdgeTakesTheExcessFromItsValues) {
    pf::Wnd* last = Child("直近");
    pf::Wnd* lastValue = Child("36.7900");
    pf::Wnd* volume = Child("出来高:");
    pf::Wnd* volumeValue = Child("328733");
    pf::Wnd* name = Child("SIM USMSFT");
    const TextRowItem row[] = {{last, 10, true}, {lastValue, 120}, {volume, 10, true}, {volumeValue, 120}, {name, 120}};
    const int free = PlaceTextRow(row, 5, 30, 20);
    ASSERT_GT(free, 300);
    const int end = PlaceTextRow(row, 5, 30, 20, 300);
    EXPECT_EQ(end, 300);
    EXPECT_EQ(At(name).right, 300);
    EXPECT_EQ(At(last).Width(), TextWidthOf(*last));
    EXPECT_EQ(At(volume).Width(), TextWidthOf(*volume));
    EXPECT_EQ(At(lastValue).left, At(last).right);
    EXPECT_EQ(At(volume).left, At(lastValue).right);
    // Every value gave part of the excess; the last one no more than its share.
    const int values = At(lastValue).Width() + At(volumeValue).Width() + At(name).Width();
    EXPECT_EQ(values, 300 - 5 - At(last).Width() - At(volume).Width());
    EXPECT_LT(At(lastValue).Width(), 120 - std::max(0, TextWidthOf(*last) - 10));
    EXPECT_LT(At(name).Width(), 120);
    // A row that fits is placed as before.
    EXPECT_EQ(PlaceTextRow(row, 5, 30, 20, free), free);
}

}  // namespace
