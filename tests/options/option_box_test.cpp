// The option order box's document and window: ".optBox" bytes, refusals, naming, symbol
// changes with their subscriptions, links and layout.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "books/EcnColorDlg.h"
#include "options/OptionOrderBox.h"
#include "options/OptionOrderBoxDoc.h"
#include "res/ResourceIds.h"
#include "tests/options/option_box_fixture.h"
#include "tests/support/ArchiveBytes.h"

using namespace option_box_test;

namespace {

// The default font as the file holds it: members by name, the face as 32 code-page-932 bytes.
ArchiveBytes& DefaultFont(ArchiveBytes& b) {
    // "ＭＳ Ｐゴシック" in code page 932.
    const uint8_t face[] = {0x82, 0x6C, 0x82, 0x72, 0x20, 0x82, 0x6F, 0x83, 0x53, 0x83, 0x56, 0x83, 0x62, 0x83, 0x4E};
    // The font block comes to 60 bytes: 6 before the face, 32 of face and 22 after it. The
    // damaged-file test builds its offsets on that 60, so a change here has to be carried over
    // there.
    b.u8(128).u8(2).i32(0);
    // The face field has a fixed width: the 15 bytes of the name are followed by 17 zeros,
    // whatever the name's length.
    for (size_t i = 0; i < 32; ++i) b.u8(i < sizeof face ? face[i] : 0);
    return b.i32(-12).u8(0).i32(0).u8(3).u8(0x32).u8(1).u8(0).u8(0).i32(400).i32(0);
}

// A new document's file, with `symbol`.
std::vector<uint8_t> DefaultFile(const std::string& symbol) {
    // The expected bytes are spelled out by hand, not taken from the document class, so a change
    // to the stored layout or to a default shows up as a mismatch.
    ArchiveBytes b;
    DefaultFont(b).str(symbol).i32(-1);
    // Each empty string takes one byte, its zero length, so the five take 5 bytes.
    for (int i = 0; i < 5; ++i) b.str("");
    b.i32(0);
    // An untouched column order maps each place to itself: the pairs run (0,0), (1,1) up to
    // (49,49), 400 bytes in all.
    for (int i = 0; i < 50; ++i) b.i32(i).i32(i);
    // These four widths belong to list columns 1 to 4. Column 0 has no entry here and is given
    // width 0 by the window.
    for (int side = 0; side < 2; ++side) b.i32(40).i32(60).i32(60).i32(75);
    b.i32(1).i32(1).f64(0.01);
    // Seven colours, levels 0 to 6. The order matters, because the position in the list is the
    // level index.
    for (const uint32_t c : {0x80FFFFu, 0x00FF80u, 0xFFFF80u, 0x0000FFu, 0xC0C0C0u, 0xFF80FFu, 0x0080FFu})
        b.i32(static_cast<int32_t>(c));
    b.i32(0).i32(1).i32(0).i32(1);
    return b.v;
}

class OptionBoxDocTest : public ::testing::Test {
protected:
    // The chain symbol is a global that every new document reads, so one left set would change the
    // defaults the next test sees.
    void TearDown() override { g_OptionBoxSymbol.Clear(); }
};

}  // namespace

TEST_F(OptionBoxDocTest, NewDocumentTakesTheChainSymbolAndStoresTheFixtureBytes) {
    // The symbol has to be set before the document is built, because the constructor is what
    // copies it.
    g_OptionBoxSymbol.Set(kCall);
    COptionOrderBoxDoc doc;
    EXPECT_EQ(doc.m_Symbol, kCall);
    EXPECT_EQ(doc.StoreToBytes(), DefaultFile(kCall));
    // The symbol stays for every later box.
    COptionOrderBoxDoc second;
    EXPECT_EQ(second.m_Symbol, kCall);
}

// Fields are given values that differ from the defaults, so one dropped on the way would come back
// as its default and be noticed.
TEST_F(OptionBoxDocTest, RoundTripKeepsEveryField) {
    COptionOrderBoxDoc doc;
    doc.m_Font.faceName = "Arial";
    doc.m_Font.height = -16;
    doc.m_Symbol = kPut;
    doc.m_LayoutId = 77;
    doc.m_TifText = "IOC";
    doc.m_QualifierText = "ANY";
    doc.m_OrderTypeText = "MKT";
    doc.m_OpenCloseText = "CLOSE";
    doc.m_ExchangeText = "PHIL";
    doc.m_AlwaysOnTop = 1;
    // Exchanging entries 0 and 3 keeps the order a permutation of 0 to 49, with every entry in the
    // range the loader accepts.
    doc.m_BidColumnOrder[0] = 3;
    doc.m_BidColumnOrder[3] = 0;
    doc.m_AskColumnWidths[2] = 99;
    doc.m_Quantity = 12;
    doc.m_SpareDouble = 2.5;
    doc.SetLevelColor(6, 0x123456);
    doc.m_UsePositionQuantity = 1;
    doc.m_DefaultQuantity = 5;
    const std::vector<uint8_t> bytes = doc.StoreToBytes();

    COptionOrderBoxDoc back;
    std::string error;
    ASSERT_TRUE(back.LoadFromBytes(bytes, &error)) << error;
    // Equal bytes show that what is written is read back to the same place. A field missing from
    // the file altogether would pass this, which is why some members are also checked by value
    // below.
    EXPECT_EQ(back.StoreToBytes(), bytes);
    EXPECT_EQ(back.m_Font.faceName, "Arial");
    EXPECT_EQ(back.m_ExchangeText, "PHIL");
    EXPECT_EQ(back.GetLevelColor(6), 0x123456u);
    EXPECT_EQ(back.m_DefaultQuantity, 5);
}

TEST_F(OptionBoxDocTest, DamagedFilesAreRefusedWholeAndLeaveTheDocument) {
    const std::vector<uint8_t> good = DefaultFile(kCall);
    COptionOrderBoxDoc doc;
    // The default file does not hold this quantity, so a load that overwrote it before failing
    // would show against the bytes kept in `before`.
    doc.m_Quantity = 9;
    const std::vector<uint8_t> before = doc.StoreToBytes();
    // Every cut is tried, from the empty file to one byte short, so the end of data falls once
    // inside or just before each field. The document must come through each refusal unchanged,
    // which means nothing may be assigned until the whole file has been read.
    for (size_t n = 0; n < good.size(); ++n) {
        ASSERT_FALSE(doc.LoadFromBytes(std::span(good.data(), n))) << "prefix of " << n;
        ASSERT_EQ(doc.StoreToBytes(), before);
    }
    // A complete file with one byte too many is refused as well: the data must end exactly with
    // the last field.
    std::vector<uint8_t> longer = good;
    longer.push_back(0);
    EXPECT_FALSE(doc.LoadFromBytes(longer));

    // Values the program never writes: an always-on-top flag of 2, a column order entry of 50.
    const size_t alwaysOnTop = 60 + 1 + kCall.size() + 4 + 5;
    // The offset adds up the font's 60 bytes, the symbol's length byte and text, the four-byte -1
    // and five empty strings of one byte each, which gives 70 plus the symbol's length. Integers
    // are stored low byte first, so changing this one byte turns the flag from 0 into 2.
    std::vector<uint8_t> flag = good;
    flag[alwaysOnTop] = 2;
    EXPECT_FALSE(doc.LoadFromBytes(flag));
    std::vector<uint8_t> order = good;
    // The flag takes four bytes, so the first order entry starts right after them. Valid entries
    // are 0 to 49, which makes 50 the first value out of range.
    order[alwaysOnTop + 4] = 50;
    EXPECT_FALSE(doc.LoadFromBytes(order));
    EXPECT_EQ(doc.StoreToBytes(), before);
    // The unaltered bytes still load into the same document, so the refusals above came from the
    // changed bytes and left nothing behind that blocks a later load.
    EXPECT_TRUE(doc.LoadFromBytes(good));
}

TEST_F(OptionBoxDocTest, LevelColourAccessorsIgnoreIndexesAboveSix) {
    COptionOrderBoxDoc doc;
    doc.SetLevelColor(7, 0x111111);
    doc.SetLevelColor(-1, 0x111111);
    EXPECT_EQ(doc.GetLevelColor(7), 0u);
    EXPECT_EQ(doc.GetLevelColor(0), 0x80FFFFu);
    // The two ignored writes must not land in a valid level either, as they would if the index
    // were clamped or wrapped.
    for (int i = 0; i < 7; ++i) EXPECT_NE(doc.GetLevelColor(i), 0x111111u);
}

// ---------------------------------------------------------------- the window

class OptionBoxWindowTest : public OptionBoxTest {};

TEST_F(OptionBoxWindowTest, BoxWithoutSymbolSubscribesNothingButIsNamedAndWritten) {
    COptionOrderBox* box = Open();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->GetSymbol().empty());
    EXPECT_TRUE(DrainOptionQueue().empty());
    for (const uint32_t id : {IDC_OB_BUY, IDC_OB_SELL, IDC_OB_CANCEL})
        EXPECT_FALSE(box->GetDlgItem(static_cast<int>(id))->IsWindowEnabled());
    EXPECT_EQ(box->GetWindowName(), "OptionOrderBox1");
    // Opening the box is enough to put its document on disk, under the number the window name
    // carries.
    EXPECT_TRUE(std::filesystem::exists(COptionOrderBoxDoc::DocumentPath(1)));
}

TEST_F(OptionBoxWindowTest, ChainSymbolIsShownSubscribedAndRequested) {
    struct Case {
        std::string key;
        std::string shown;
        char right;
    };
    // The next to last letter of the key gives the expiry month and the right: A to L are calls, M
    // to X puts. So "AC" ends a call and "MX" a put. The US prefix is dropped from the shown text,
    // while another country's is set off with a colon.
    const Case cases[] = {{kCall, "MSFTAC", 'C'}, {"FRABCMX", "FR:ABCMX", 'P'}};
    for (const Case& c : cases) {
        g_OptionBoxSymbol.Set(c.key);
        COptionOrderBox* box = Open();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->ControlText(static_cast<int>(IDC_OB_SYMBOL)), c.shown);
        EXPECT_EQ(box->m_Right, c.right);
        // 0x180 has two bits set, 0x80 and 0x100, and opening the box queues two request frames.
        EXPECT_EQ(OptionMask(c.key, box), 0x180u);
        // The literals are split after \x01 because a hex escape takes in every hex digit that
        // follows: "\x01A" would be the single character 0x1A. Draining also empties the queue, so
        // the second case sees just its own frames.
        EXPECT_EQ(DrainOptionQueue(),
                  (std::vector<std::string>{"\x01" "A,3,1," + c.key + "\x03", "\x01" "A,2,1," + c.key + "\x03"}));
        EXPECT_TRUE(box->GetDlgItem(static_cast<int>(IDC_OB_BUY))->IsWindowEnabled());
    }
}

TEST_F(OptionBoxWindowTest, ClosedSlotIsReusedWithItsName) {
    COptionOrderBox* first = Open();
    COptionOrderBox* second = Open();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetWindowName(), "OptionOrderBox2");
    first->GetParentFrame()->SendMessage(pf::WM_CLOSE, 0, 0);
    // Messages still pending from the close are handled first, so the slot is free when the next
    // box looks for one.
    loop_.PumpPending();
    COptionOrderBox* third = Open(0);
    ASSERT_NE(third, nullptr);
    // The second box still holds number 2, so the new one takes the lowest free number and not 3.
    EXPECT_EQ(third->GetWindowName(), "OptionOrderBox1");
}

TEST_F(OptionBoxWindowTest, SymbolChangeMovesTheSubscriptionsAndLinksTakeOnlyNewOptions) {
    g_OptionBoxSymbol.Set(kCall);
    COptionOrderBox* box = Open();
    ASSERT_NE(box, nullptr);
    // The opening requests are thrown away here, so the frames examined below come from the symbol
    // change alone.
    DrainOptionQueue();

    EXPECT_EQ(box->SetSymbol(kPut.c_str(), 1), 1);
    EXPECT_EQ(OptionMask(kCall, box), 0u);
    EXPECT_EQ(OptionMask(kPut, box), 0x180u);
    const std::vector<std::string> frames = DrainOptionQueue();
    // "D" withdraws what "A" requested. Looking the frames up one by one leaves their order open.
    EXPECT_NE(std::find(frames.begin(), frames.end(), "\x01" "D,3,1," + kCall + "\x03"), frames.end());
    EXPECT_NE(std::find(frames.begin(), frames.end(), "\x01" "A,2,1," + kPut + "\x03"), frames.end());
    EXPECT_EQ(box->GetBoxDoc()->m_Symbol, kPut);
    EXPECT_EQ(box->m_Right, 'P');

    // The same option, or a stock, by link or drop: nothing.
    box->ReceiveLinkedSymbol(kPut.c_str(), 1);
    // The last argument is the symbol's kind, 0 for a stock and 1 for an option. The box ignores
    // kind 0 even though the symbol differs from its own.
    box->ReceiveLinkedSymbol("USIBM", 0);
    EXPECT_TRUE(DrainOptionQueue().empty());
    EXPECT_EQ(box->GetSymbol(), kPut);

    box->ReceiveLinkedSymbol("FRXYZAC", 1);
    EXPECT_EQ(box->GetSymbol(), "FRXYZAC");
    // The linked key is shown bare, without the "FR:" that a box opened on a French option puts in
    // front.
    EXPECT_EQ(box->ControlText(static_cast<int>(IDC_OB_SYMBOL)), "XYZAC");
    EXPECT_EQ(OptionMask(kPut, box), 0u);
    EXPECT_EQ(OptionMask("FRXYZAC", box), 0x180u);

    // A key that could not stand in a frame is refused.
    EXPECT_EQ(box->SetSymbol("US,BAD", 1), 0);
    EXPECT_EQ(box->GetSymbol(), "FRXYZAC");
}

TEST_F(OptionBoxWindowTest, LayoutPlacesTheRowsByTheClientWidth) {
    COptionOrderBox* box = Open();
    ASSERT_NE(box, nullptr);
    box->LayoutControls(700, 400);
    // W 700: B 38, C 77, G 95, L 100, M 349.
    struct Case {
        uint32_t id;
        pf::RECT rect;   // left, top, right, bottom
    };
    // For example, the High label runs from 90 to 90 + B = 128 and its value on to 128 + C = 205.
    // The bid list ends at M = 349 and the ask list starts at 351, leaving two pixels around the
    // middle, and both reach down to the client height of 400.
    const Case cases[] = {
        {IDC_OB_HIGH_LABEL, {90, 5, 128, 25}},    {IDC_OB_HIGH, {128, 5, 205, 25}},
        {IDC_OB_OPEN, {473, 5, 550, 25}},         {IDC_OB_SIZE, {278, 30, 375, 50}},
        {IDC_OB_EXCHANGE_LABEL, {380, 30, 413, 50}},   // 5 pixels from the value before it
        {IDC_OB_QUANTITY_DOWN, {95, 65, 110, 75}}, {IDC_OB_PRICE, {110, 55, 205, 75}},
        {IDC_OB_EXCHANGE_LIST, {600, 55, 695, 75}}, {IDC_OB_CANCEL, {200, 77, 300, 102}},
        {IDC_OB_MESSAGE, {0, 104, 700, 122}},     {IDC_OB_ASK, {350, 122, 700, 142}},
        {IDC_OB_BID_LIST, {0, 142, 349, 400}},    {IDC_OB_ASK_LIST, {351, 142, 700, 400}},
    };
    for (const Case& c : cases) {
        const pf::RECT r = box->GetDlgItem(static_cast<int>(c.id))->GetRectInParent();
        EXPECT_EQ(r.left, c.rect.left) << c.id;
        EXPECT_EQ(r.top, c.rect.top) << c.id;
        EXPECT_EQ(r.right, c.rect.right) << c.id;
        EXPECT_EQ(r.bottom, c.rect.bottom) << c.id;
    }
}

TEST_F(OptionBoxWindowTest, MontagesGetTheirColumnsAndTheDocumentsWidths) {
    COptionOrderBox* box = Open();
    ASSERT_NE(box, nullptr);
    for (CMontageListCtrl* list : {&box->BidList(), &box->AskList()}) {
        ASSERT_EQ(list->GetHeaderCtrl()->GetItemCount(), 8);
        EXPECT_EQ(list->GetColumnWidth(0), 0);
        EXPECT_EQ(list->GetColumnWidth(1), 40);
        EXPECT_EQ(list->GetColumnWidth(3), 60);   // a two-digit option price, "24.1000", whole
        EXPECT_EQ(list->GetColumnWidth(4), 75);
        EXPECT_EQ(list->GetLevelColor(0), 0x80FFFFu);
    }
}

TEST_F(OptionBoxWindowTest, AlwaysOnTopFlipsTheDocumentsFlag) {
    COptionOrderBox* box = Open();
    ASSERT_NE(box, nullptr);
    box->OnAlwaysOnTop();
    EXPECT_EQ(box->GetBoxDoc()->m_AlwaysOnTop, 1);
    // The second call must bring back 0, since the loader refuses a flag other than 0 or 1.
    box->OnAlwaysOnTop();
    EXPECT_EQ(box->GetBoxDoc()->m_AlwaysOnTop, 0);
}

TEST_F(OptionBoxWindowTest, DropsTakeOnlyAnotherWindowsOption) {
    g_OptionBoxSymbol.Set(kCall);
    COptionOrderBox* source = Open();
    // Both boxes start on the call, because opening the first does not use up the chain symbol.
    COptionOrderBox* target = Open();
    ASSERT_NE(source, nullptr);
    ASSERT_NE(target, nullptr);
    pf::DropTarget* drop = pf::FindDropTarget(target);
    ASSERT_NE(drop, nullptr);
    struct Case {
        const char* name;
        CFormViewUpdateWnd* from;
        std::string symbol;
        int32_t kind;
        std::string expected;
    };
    // The cases share one target and build on each other, so the one that changes the symbol comes
    // last. The second drops an acceptable option, which leaves the window it came from as the
    // sole reason to ignore it.
    const Case cases[] = {
        {"a stock", source, "USIBM", 0, kCall},
        {"its own symbol", target, kPut, 1, kCall},
        {"another box's option", source, kPut, 1, kPut},
    };
    for (const Case& c : cases) {
        drop->OnDrop(target, MakeSymbolDragData(c.from, c.symbol.c_str(), COptionOrderBox::kLinkName, c.kind),
                     pf::DROPEFFECT_COPY, pf::POINT{1, 1});
        loop_.PumpPending();
        EXPECT_EQ(target->GetSymbol(), c.expected) << c.name;
    }
    EXPECT_EQ(OptionMask(kPut, target), 0x180u);
    EXPECT_EQ(target->ControlText(static_cast<int>(IDC_OB_SYMBOL)), "MSFTMX");
}

TEST_F(OptionBoxWindowTest, FontAndColourCommandsReachTheDocumentAndTheLists) {
    COptionOrderBox* box = Open();
    ASSERT_NE(box, nullptr);
    // -1 stands for a colour dialog that did not appear, distinct from either value of the flag.
    int ecnDisabled = -1;
    // The old responder goes first: it uninstalls whatever is installed when it ends.
    responder_.reset();
    // The responder answers each modal request on the spot, so both commands have finished, dialog
    // included, when SendMessage returns and the checks need no pumping. Other requests get the
    // default result.
    responder_ = std::make_unique<pf::ScopedModalResponder>([&](pf::ModalRequest& r) -> pf::INT_PTR {
        if (r.kind == pf::ModalKind::Font && r.font != nullptr) {
            r.font->font.faceName = "Arial";
            r.font->font.height = -20;
            return pf::IDOK;
        }
        if (auto* dlg = dynamic_cast<CEcnColorDlg*>(r.dialog)) {
            ecnDisabled = dlg->m_EcnDisabled;
            dlg->m_Colors[2] = 0x123456;
            return pf::IDOK;
        }
        return pf::ModalDefaultResult(r);
    });
    box->SendMessage(pf::WM_COMMAND, ID_OB_FONT, 0);
    EXPECT_EQ(box->GetBoxDoc()->m_Font.faceName, "Arial");
    EXPECT_EQ(box->GetDlgItem(static_cast<int>(IDC_OB_LAST))->GetFont().lf.height, -20);
    box->SendMessage(pf::WM_COMMAND, ID_OB_COLORS, 0);
    EXPECT_EQ(ecnDisabled, 1);
    EXPECT_EQ(box->GetBoxDoc()->GetLevelColor(2), 0x123456u);
    // The new colour has to reach the open list as well as the document, or the montage would keep
    // its old colours.
    EXPECT_EQ(box->AskList().GetLevelColor(2), 0x123456u);
}
