// Basket files: the CSV record reader and writer on their own, then the basket window's CSV
// import and export and its position import, driven headless with the file and name dialogs
// answered by the test.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "baskets/BasketCsv.h"
#include "platform/ui/controls/ComboBox.h"
#include "platform/ui/dlg/CommonDialogs.h"
#include "platform/ui/dlg/Dialog.h"
#include "res/ResourceIds.h"
#include "tests/baskets/baskets_fixture.h"

namespace {

// Reader tests go through the splitter first, so ReadBasketCsvRecord is checked on what the
// splitter really hands over: sixteen fields, already cut to length.
std::vector<std::string> Fields(std::string_view record) { return SplitBasketCsvRecord(record); }

// ---- the CSV text on its own ----------------------------------------------------------------------

TEST(BasketCsvTest, HeaderAndRecordsAreWrittenInTheFileLayout) {
    // The export test only compares the start of its file with BasketCsvHeader(), so this literal
    // is what pins the column names, their order and the closing line feed.
    EXPECT_EQ(BasketCsvHeader(),
              "Symbol Type,Country,Symbol,Order Type,Side,Route,Trade Condition,TIF,Period,Qualifier,"
              "Stop Limit Price,Price(Stop Price),Qty/Display Qty,Reserve Qty,MMID,Source(Option Only)\n");
    // Fifteen cells for sixteen columns: the symbol type comes first in the record and is passed
    // on its own as a character. Cell i is therefore file column i + 1, counted from zero.
    const std::vector<std::string> cells = {"US", "MSFTA", "NORMAL", "SELL", "", "LMT", "DAY", "0", "ANY",
                                            "0.0000000", "1.2500000", "10", "10", "", "CLOSE"};
    EXPECT_EQ(ComposeBasketCsvRecord('O', cells),
              "O,US,MSFTA,NORMAL,SELL,,LMT,DAY,0,ANY,0.0000000,1.2500000,10,10,,CLOSE\n");
    // Short of cells: the rest are empty fields; a text that would read back as more fields or
    // another record is not written.
    EXPECT_EQ(ComposeBasketCsvRecord('S', {"US", "IBM"}), "S,US,IBM,,,,,,,,,,,,,\n");
    // The comma would add a field, and the line feed or carriage return would start another
    // record. The control characters are refused although they split nothing.
    for (const char* bad : {"A,B", "A\nB", "A\rB", "A\x01", "\x03"}) {
        std::vector<std::string> withBad = cells;
        // Cell 13 is the MMID column, empty in the good record above, so the bad text is the one
        // difference between a record that is written and one that is not.
        withBad[13] = bad;
        // The whole record is withheld. Dropping or cleaning just the bad cell would export an
        // order that differs from the line.
        EXPECT_FALSE(ComposeBasketCsvRecord('S', withBad).has_value()) << bad;
    }
    // A NUL type character is refused even though the cells are the good ones from above.
    EXPECT_FALSE(ComposeBasketCsvRecord('\0', cells).has_value());
}

TEST(BasketCsvTest, RecordLinesDropTheHeaderAndKeepALastLineWithoutLineEnd) {
    // The text mixes both line ends, blank lines and an unfinished last line. The first line goes
    // by position alone: its words are not compared with the real header.
    const std::string text = "anything at all\r\nS,US,A\r\n\r\nS,US,B\n\nS,US,C";
    const auto lines = BasketCsvRecordLines(text);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "S,US,A");
    EXPECT_EQ(lines[1], "S,US,B");
    EXPECT_EQ(lines[2], "S,US,C");
    EXPECT_TRUE(BasketCsvRecordLines("only a header\n").empty());
    EXPECT_TRUE(BasketCsvRecordLines("").empty());

    // A line longer than a record may be is cut; its rest is not read as another record.
    const std::string longLine = "S," + std::string(2000, 'x');
    // The long line has 2002 characters. If its tail came back as a record of its own, the count
    // below would be 3 instead of 2, and the next real record would move.
    const std::string withLong = "h\n" + longLine + "\nS,US,D\n";
    const auto cut = BasketCsvRecordLines(withLong);
    ASSERT_EQ(cut.size(), 2u);
    EXPECT_EQ(cut[0].size(), kBasketCsvLineChars);
    EXPECT_EQ(cut[1], "S,US,D");
}

TEST(BasketCsvTest, RecordsSplitIntoSixteenBoundedFields) {
    auto f = Fields("S,US,IBM");
    ASSERT_EQ(f.size(), 16u);
    EXPECT_EQ(f[2], "IBM");
    EXPECT_EQ(f[15], "");
    // Eighteen letters from a to r: p is the sixteenth field, and q and r are dropped instead of
    // being joined onto it.
    f = Fields("a,b,c,d,e,f,g,h,i,j,k,l,m,n,o,p,q,r");
    ASSERT_EQ(f.size(), 16u);
    EXPECT_EQ(f[15], "p") << "fields past the sixteenth are not read";
    // A hundred z's are cut to 63, yet the next field still starts after the comma. A cut must not
    // push its rest into the following column.
    f = Fields("S," + std::string(100, 'z') + ",x");
    EXPECT_EQ(f[1], std::string(63, 'z'));
    EXPECT_EQ(f[2], "x");
    // Even an empty record yields sixteen fields, so code that takes the result may index up to 15
    // without looking at the size first.
    EXPECT_EQ(Fields("").size(), 16u);
}

TEST(BasketCsvTest, ARecordMakesTheLineItDescribes) {
    // The words map to the line's one-letter codes, and these are not always the first letter:
    // SHORT is 'T', because 'S' already means SELL.
    const auto read =
        ReadBasketCsvRecord(Fields("O,US,MSFTAB,RESERVE,SHORT,INET,STL,MIN,15,AON,1.5,2.25,100,400,nite,COVER"));
    ASSERT_EQ(read.refusal, BasketCsvRefusal::None);
    const CBasketLine& l = read.line;
    // Country and symbol are two columns in the file but one key in the line: "US" and "MSFTAB"
    // join to "USMSFTAB".
    EXPECT_STREQ(l.symbol, "USMSFTAB");
    EXPECT_EQ(l.symbolType, 'O');
    EXPECT_EQ(l.orderType, 'R');
    EXPECT_EQ(l.side, 'T');
    EXPECT_STREQ(l.route, "INET");
    EXPECT_STREQ(l.condition, "STL");
    EXPECT_EQ(l.tif, 'M');
    EXPECT_EQ(l.period, 15);
    EXPECT_STREQ(l.qualifier, "AON");
    EXPECT_DOUBLE_EQ(l.stopLimitPrice, 1.5);
    EXPECT_DOUBLE_EQ(l.price, 2.25);
    EXPECT_EQ(l.quantity, 100);
    EXPECT_EQ(l.reserveQuantity, 400);
    EXPECT_STREQ(l.mmid, "nite") << "kept as the file has it";
    // COVER is stored as the two letters "CV", as OPEN is stored as "OP" and CLOSE as "CL".
    EXPECT_STREQ(l.openClose, "CV");

    // Holds just the four fields whose reading varies between the records; the test above compares
    // the others.
    struct Case {
        const char* record;
        char tif;
        char orderType;
        const char* openClose;
        const char* route;
    };
    // TIF words and letters, any other order type as NORMAL, a source only on an option, an
    // over-long text cut to its field, an empty TIF keeping DAY.
    const std::vector<Case> cases = {
        {"S,US,A,NORMAL,BUY,ARCA,MKT,DAY,0,ANY,0,0,1,1,,NONE", 'D', 'N', "", "ARCA"},
        {"S,US,A,whatever,SELL,ARCA,MKT,IOC,0,ANY,0,0,1,1,,OPEN", 'I', 'N', "", "ARCA"},
        {"F,US,ESM5,RESERVE,BUY,CME,LMT,GTC,0,ANY,0,0,1,1,,", 'G', 'R', "", "CME"},
        {"O,US,X,NORMAL,BUY,,LMT,,0,ANY,0,0,1,1,,OPEN", 'D', 'N', "OP", ""},
        {"O,US,X,NORMAL,SELL,ABCDEFGHIJ,LMT,DAY,0,ANY,0,0,1,1,,CLOSE", 'D', 'N', "CL", "ABCDEFG"},
    };
    // In the cases above, OPEN on a stock leaves openClose empty while the same word on an option
    // gives "OP", and the ten-letter route ABCDEFGHIJ is cut to the seven letters ABCDEFG. Both
    // are accepted, not refused.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record);
        const auto r = ReadBasketCsvRecord(Fields(c.record));
        ASSERT_EQ(r.refusal, BasketCsvRefusal::None);
        EXPECT_EQ(r.line.tif, c.tif);
        EXPECT_EQ(r.line.orderType, c.orderType);
        EXPECT_STREQ(r.line.openClose, c.openClose);
        EXPECT_STREQ(r.line.route, c.route);
    }
}

TEST(BasketCsvTest, RecordsTheServerCouldNotCarryAreRefused) {
    // Pairs a record with the reason expected for it, so a record refused for the wrong reason
    // fails too.
    struct Case {
        std::string record;
        BasketCsvRefusal refusal;
    };
    // The match is exact: "SO" is no symbol type although it begins with a valid letter, and "buy"
    // is no side. An option needs a real source, so NONE or an empty one is refused there, while a
    // stock may have either. The bad characters are spread over several columns to show that the
    // text check is not limited to the symbol. The empty record fails on its first field, the
    // symbol type.
    const std::vector<Case> cases = {
        {"X,US,A,NORMAL,BUY,ARCA,MKT,DAY,0,ANY,0,0,1,1,,NONE", BasketCsvRefusal::SymbolType},
        {"SO,US,A,NORMAL,BUY,ARCA,MKT,DAY,0,ANY,0,0,1,1,,NONE", BasketCsvRefusal::SymbolType},
        {",US,A,NORMAL,BUY,ARCA,MKT,DAY,0,ANY,0,0,1,1,,NONE", BasketCsvRefusal::SymbolType},
        {"S,US,A,NORMAL,buy,ARCA,MKT,DAY,0,ANY,0,0,1,1,,NONE", BasketCsvRefusal::Side},
        {"S,US,A,NORMAL,COVER,ARCA,MKT,DAY,0,ANY,0,0,1,1,,NONE", BasketCsvRefusal::Side},
        {"O,US,A,NORMAL,BUY,,MKT,DAY,0,ANY,0,0,1,1,,NONE", BasketCsvRefusal::Source},
        {"O,US,A,NORMAL,BUY,,MKT,DAY,0,ANY,0,0,1,1,,", BasketCsvRefusal::Source},
        {std::string("S,US,A\x01,NORMAL,BUY,ARCA,MKT,DAY,0,ANY,0,0,1,1,,NONE"), BasketCsvRefusal::BadText},
        {std::string("S,U\x03,A,NORMAL,BUY,ARCA,MKT,DAY,0,ANY,0,0,1,1,,NONE"), BasketCsvRefusal::BadText},
        {std::string("S,US,A,NORMAL,BUY,AR\tCA,MKT,DAY,0,ANY,0,0,1,1,,NONE"), BasketCsvRefusal::BadText},
        {std::string("S,US,A,NORMAL,BUY,ARCA,MKT,DAY,0,ANY,0,0,1,1,N\x7F,NONE"), BasketCsvRefusal::BadText},
        {std::string("S,US,A,NORMAL,BUY,ARCA,MKT,DAY,0,A\rNY,0,0,1,1,,NONE"), BasketCsvRefusal::BadText},
        {"S,US,A,NORMAL,BUY,ARCA,MKT, D,0,ANY,0,0,1,1,,NONE", BasketCsvRefusal::BadText},
        {"S,US,A,NORMAL,BUY,ARCA,MKT,DAY,0,ANY,0,0,1,1,\xF0\x9F\x98\x80,NONE", BasketCsvRefusal::BadText},
        {"", BasketCsvRefusal::SymbolType},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record);
        EXPECT_EQ(ReadBasketCsvRecord(Fields(c.record)).refusal, c.refusal);
    }
}

// ---- the basket window's file commands ------------------------------------------------------------

// The order part of a line: what the file carries.
std::string OrderText(const CBasketLine& l) {
    // Quotes are left out, so two lines for the same order compare equal whatever the market has
    // sent since. The stream prints prices with its default six significant digits, which is the
    // precision of the comparison.
    std::ostringstream o;
    o << l.symbol << '|' << l.symbolType << l.orderType << l.side << l.tif << '|' << l.route << '|' << l.condition
      << '|' << l.qualifier << '|' << l.mmid << '|' << l.openClose << '|' << l.period << '|' << l.price << '|'
      << l.stopLimitPrice << '|' << l.quantity << '|' << l.reserveQuantity;
    return o.str();
}
// A basket that does not exist gives the same empty list as a basket without lines. A test that
// must tell them apart also checks the number of lines or has_value.
std::vector<std::string> OrderTexts(const std::optional<std::vector<CBasketLine>>& lines) {
    std::vector<std::string> out;
    if (lines)
        for (const CBasketLine& l : *lines) out.push_back(OrderText(l));
    return out;
}

// Opened in binary so that line ends arrive as they are on disk; a text-mode read could turn CR LF
// into LF on Windows.
std::string ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
// The stream is a temporary that closes at the end of the statement, so the file is complete
// before the import opens it. Binary mode keeps the line ends exactly as the test spells them.
void WriteFile(const std::filesystem::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
}

// Adds scripted dialog answers to the window fixture. A test sets path_, name_ and cancelName_,
// calls the window's command directly, and then reads what the dialogs were asked and what the
// store, grid and server frames hold.
class BasketFilesTest : public baskettest::BasketsWindowTest {
protected:
    BasketFilesTest() : BasketsWindowTest(31996, "BasketFilesTest") {}

    // The file dialogs answer `path_` (Cancel when empty); the name dialog gets `name_` typed
    // and OK pressed, and is cancelled when it is still open after that.
    void SetUp() override {
        BasketsWindowTest::SetUp();
        // The handler captures this and reads the answers when a dialog opens, so a test can
        // change them between two commands without installing it again.
        onModal_ = [this](pf::ModalRequest& r) -> pf::INT_PTR {
            if (r.kind == pf::ModalKind::FileOpen || r.kind == pf::ModalKind::FileSave) {
                // Recorded before the answer is chosen, so a cancelled request is still seen. The
                // two vectors grow together, and index i in both means the same request.
                fileAsks_.push_back(*r.file);
                fileKinds_.push_back(r.kind);
                if (path_.empty()) return pf::IDCANCEL;
                r.file->fileName = path_.string();
                r.file->paths = {path_.string()};
                return pf::IDOK;
            }
            // Requests that are neither a file dialog nor a dialog object get the platform's
            // default answer.
            if (r.kind != pf::ModalKind::Dialog || r.dialog == nullptr) return pf::ModalDefaultResult(r);
            pf::Dialog& d = *r.dialog;
            // Title and prompt are read while the dialog is still open, before OK can end it.
            nameTitle_ = d.GetWindowText();
            namePrompt_ = d.GetDlgItemText(IDC_TN_PROMPT);
            if (!cancelName_) {
                d.SetDlgItemText(IDC_TN_NAME, name_);
                d.ClickDlgButton(pf::IDOK);
            }
            // A refused name leaves the dialog open after OK, and this is how the test sees it.
            // With cancelName_ set OK is not pressed, so the flag is then true as well and says
            // nothing about the name.
            nameRefusedOpen_ = !d.IsEnded();
            // Without this a dialog that refused its name would stay open with nobody to close it,
            // and the command would not return to the test.
            if (!d.IsEnded()) d.EndDialog(pf::IDCANCEL);
            return pf::kModalRunLoop;
        };
    }

    // The two calls whose results are dropped empty the recorded frames, so what a test reads
    // later was caused by its own commands and not by opening the window. A null window is handed
    // back for the caller to assert on.
    CBaskets* OpenShowing(const std::string& basket) {
        CBaskets* w = Open();
        if (w != nullptr) w->SelectBasketByName(basket);
        Sent();
        OptionSent();
        return w;
    }

    // Picks the entry by its text, so the test does not depend on the order of the list. A failed
    // ASSERT here leaves this helper but not the calling test.
    void ImportPositions(CBaskets* w, const std::string& choice) {
        pf::ComboBox* list = w->ImportList();
        ASSERT_NE(list, nullptr);
        const int at = list->FindStringExact(-1, choice);
        ASSERT_GE(at, 0) << choice;
        list->SetCurSel(at);
        // The handler is called directly once the selection is in place, because it works from the
        // list's current choice.
        w->OnImportPositions();
    }
    // Puts one position under a key in one of the engine's lists. A key may sit in several lists
    // at once, such as cash and margin longs, which the merge test relies on.
    void Hold(const std::shared_ptr<CPositionList>& list, const std::string& key, int quantity) {
        CPositionTranche t;
        t.quantity = quantity;
        ASSERT_TRUE(list->AddTranche(t, key));
        list->SetQuantity(key, quantity);
    }
    // Reads column 0 through the source column, sixteen cells. The first is the row number counted
    // from one; the columns after the source are left out.
    std::vector<std::string> GridRow(CBaskets* w, int row) {
        std::vector<std::string> cells;
        for (int c = 0; c <= CBasketListCtrl::kColSource; ++c) cells.push_back(w->Grid().GetItemText(row, c));
        return cells;
    }

    std::filesystem::path path_;
    std::string name_;
    bool cancelName_ = false;
    // Not cleared between commands, so a test with several dialogs reads the last entry or counts
    // them all.
    std::vector<pf::FileDialogData> fileAsks_;
    std::vector<pf::ModalKind> fileKinds_;
    std::string nameTitle_, namePrompt_;
    bool nameRefusedOpen_ = false;
};

TEST_F(BasketFilesTest, ExportThenImportUnderANewNameGivesTheSameLines) {
    CBaskets* w = OpenShowing("DEMO");
    ASSERT_NE(w, nullptr);
    path_ = dir_ / "demo.csv";
    w->OnExportCsv();
    ASSERT_EQ(fileKinds_.size(), 1u);
    EXPECT_EQ(fileKinds_[0], pf::ModalKind::FileSave);
    EXPECT_EQ(fileAsks_[0].defaultExt, "csv");
    EXPECT_EQ(fileAsks_[0].filter, "Text Files (*.csv)|*.csv|All Files (*.*)|*.*||");
    EXPECT_TRUE(fileAsks_[0].flags & pf::OFN_OVERWRITEPROMPT);

    const std::string written = ReadFile(path_);
    // An rfind limited to position 0 is a starts-with test: it gives 0 only when the file opens
    // with the header.
    EXPECT_EQ(written.rfind(BasketCsvHeader(), 0), 0u);
    // The leading line feed ties the match to the start of a record, and the trailing one to its
    // end. The price 1.25 is written with seven decimals.
    EXPECT_NE(written.find("\nO,US,MSFTA,NORMAL,BUY,SIS,LMT,DAY,0,ANY,0.0000000,1.2500000,2,2,,OPEN\n"),
              std::string::npos)
        << written;
    EXPECT_NE(written.find("\nF,US,ESM5,NORMAL,BUY,CME,MKT,DAY,0,ANY,"), std::string::npos) << written;
    EXPECT_TRUE(Sent().empty()) << "an export changes nothing on the server";

    name_ = "Copy";
    // path_ still names the file just exported, so this import reads back the window's own output.
    w->OnImportCsv();
    EXPECT_EQ(nameTitle_, "Basket Name");
    EXPECT_EQ(namePrompt_, "Enter the new basket name:");
    EXPECT_EQ(fileKinds_.back(), pf::ModalKind::FileOpen);
    EXPECT_EQ(OrderTexts(Store().Lines("Copy")), OrderTexts(Store().Lines("DEMO")));
    EXPECT_EQ(w->ShownName(), "Copy");
    ASSERT_EQ(w->Grid().GetItemCount(), 4);
    // Row 1 is the second line, hence "2" in the first cell. The file's symbol type has no column
    // here; it shows in which kind of subscription the line takes.
    EXPECT_EQ(GridRow(w, 1), (std::vector<std::string>{"2", "US", "MSFTA", "NORMAL", "BUY", "SIS", "LMT", "DAY",
                                                       "0", "ANY", "0.0000000", "1.2500000", "2", "2", "", "OPEN"}));
    // DEMO holds the same symbols. A count of 1 and not 2 means its subscriptions were given up
    // when the new basket took its place in the window.
    EXPECT_EQ(w->SubscriptionCount("USMSFTA", CBaskets::kOption), 1);
    EXPECT_EQ(w->SubscriptionCount("USESM5", CBaskets::kFutures), 1);
    // The server's copy follows at once, the new basket's lines in it.
    int copyFrames = 0;
    // Frames of kind R go out for the lines of the other baskets too, so only those naming the new
    // basket are counted.
    for (const std::string& f : OfKind(Sent(), "R")) copyFrames += f.find(",Copy,") != std::string::npos;
    EXPECT_EQ(copyFrames, 4);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(BasketFilesTest, ImportReadsTheLastRecordWithoutLineEndAndCountsTheRecordsItSkips) {
    CBaskets* w = OpenShowing("DEMO");
    ASSERT_NE(w, nullptr);
    path_ = dir_ / "mixed.csv";
    // Three records are refused: an unknown symbol type, an option without a source and a symbol
    // with a control character. The blank line is not a record and must not raise the count, so
    // the message has to say 3 and not 4.
    WriteFile(path_, std::string("Symbol Type,whatever\r\n") +
                         "S,US,AAPL,NORMAL,BUY,ARCA,LMT,DAY,0,ANY,0,150.5,100,100,,NONE\r\n"
                         "Q,US,BAD,NORMAL,BUY,ARCA,LMT,DAY,0,ANY,0,1,1,1,,NONE\r\n"
                         "O,US,NOSRC,NORMAL,BUY,,LMT,DAY,0,ANY,0,1,1,1,,NONE\r\n"
                         "S,US,CT\x01L,NORMAL,BUY,ARCA,LMT,DAY,0,ANY,0,1,1,1,,NONE\r\n"
                         "\r\n"
                         "S,US,LAST,RESERVE,SHORT,INET,MKT,IOC,0,AON,0,0,50,300,,NONE");
    name_ = "Mixed";
    w->OnImportCsv();
    const auto lines = Store().Lines("Mixed");
    ASSERT_TRUE(lines.has_value());
    ASSERT_EQ(lines->size(), 2u);
    EXPECT_STREQ((*lines)[0].symbol, "USAAPL");
    EXPECT_DOUBLE_EQ((*lines)[0].price, 150.5);
    EXPECT_STREQ((*lines)[1].symbol, "USLAST") << "a last record without line end is read in full";
    EXPECT_EQ((*lines)[1].reserveQuantity, 300);
    EXPECT_EQ((*lines)[1].side, 'T');
    EXPECT_EQ(w->Grid().GetItemCount(), 2);
    const auto boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find('3'), std::string::npos) << boxes[0].text;
    int mixedFrames = 0;
    // Two frames for two accepted lines: the refused records must not reach the server either.
    for (const std::string& f : OfKind(Sent(), "R")) mixedFrames += f.find(",Mixed,") != std::string::npos;
    EXPECT_EQ(mixedFrames, 2);
}

TEST_F(BasketFilesTest, ANameInUseOrRefusedReadsNothing) {
    CBaskets* w = OpenShowing("DEMO");
    ASSERT_NE(w, nullptr);
    path_ = dir_ / "one.csv";
    WriteFile(path_, "h\nS,US,AAPL,NORMAL,BUY,ARCA,LMT,DAY,0,ANY,0,150.5,100,100,,NONE\n");
    // Taken before the first attempt, so each check below compares with the untouched store.
    const auto names = Store().Names();

    // Differing only in case: refused after the dialog with the name and message 491.
    name_ = "demo";
    w->OnImportCsv();
    auto boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "demo" + pf::LoadString(491));
    EXPECT_EQ(pf::LoadString(491), "この名前は既に使用済みです");
    // The mask 0xF0 picks the icon bits out of the message box flags, so the choice of buttons
    // does not matter here.
    EXPECT_EQ(boxes[0].flags & 0xF0, pf::MB_ICONERROR);
    EXPECT_EQ(Store().Names(), names);
    // The basket whose name was reused still has its own four lines, so nothing was replaced or
    // appended.
    EXPECT_EQ(OrderTexts(Store().Lines("DEMO")).size(), 4u);

    // Refused in the dialog itself, which stays open with the name.
    struct Case {
        std::string name;
        uint32_t message;
    };
    // The literal "A\x03" is split from "B" because B is a hexadecimal digit and would otherwise
    // become part of the escape.
    const std::vector<Case> cases = {{"*X", IDS_BK_NAME_RESERVED},   {"@X", IDS_BK_NAME_RESERVED},
                                     {"A,B", IDS_BK_NAME_CHARACTER}, {"A\x03" "B", IDS_BK_NAME_CHARACTER},
                                     {"A\tB", IDS_BK_NAME_CHARACTER}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Boxes stay recorded until cleared; without this the count of one below would fail from
        // the second name on.
        ClearBoxes();
        name_ = c.name;
        w->OnImportCsv();
        EXPECT_TRUE(nameRefusedOpen_);
        boxes = Boxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, pf::LoadString(c.message));
        EXPECT_EQ(Store().Names(), names);
    }

    // Cancel in either dialog: nothing read, nothing sent.
    ClearBoxes();
    // First the file is chosen and the name cancelled, then the name is usable but the file dialog
    // is cancelled. Each answer alone must be enough to stop the import.
    cancelName_ = true;
    w->OnImportCsv();
    cancelName_ = false;
    path_.clear();
    name_ = "Fresh";
    w->OnImportCsv();
    EXPECT_EQ(Store().Names(), names);
    EXPECT_TRUE(Boxes().empty());
    // Nothing has taken the frames since the window was opened, so this covers the refused names
    // above as well as the two cancels.
    EXPECT_TRUE(OfKind(Sent(), "R").empty());
}

TEST_F(BasketFilesTest, ExportAsksNothingForAnEmptyBasketAndSaysWhenTheFileCannotBeWritten) {
    CBaskets* w = Open();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->AddBasket("Empty"));
    path_ = dir_ / "empty.csv";
    w->OnExportCsv();
    // An empty basket stops the export before the file dialog opens, not after a path was chosen.
    EXPECT_TRUE(fileKinds_.empty());
    EXPECT_FALSE(std::filesystem::exists(path_));

    w->SelectBasketByName("DEMO");
    // The missing folder makes opening the file fail after the dialog was answered. The message
    // has to carry the path, and the folder must not be created on the way.
    path_ = dir_ / "no such folder" / "demo.csv";
    w->OnExportCsv();
    const auto boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("no such folder"), std::string::npos) << boxes[0].text;
    EXPECT_FALSE(std::filesystem::exists(path_));
}

TEST_F(BasketFilesTest, PositionImportMergesLongsClosesShortsAndRefillsItsBasket) {
    CBaskets* w = OpenShowing("DEMO");
    ASSERT_NE(w, nullptr);
    // Nine positions make seven lines: cash 100 and margin 50 of the same stock become 150, and 2
    // and 3 of the same option become 5. The other five keys stand in one list each.
    Hold(engine_->GetStockCashLongs(), "USMSFT", 100);
    Hold(engine_->GetStockMarginLongs(), "USMSFT", 50);
    Hold(engine_->GetStockMarginLongs(), "USIBM", 30);
    Hold(engine_->GetOptionCashLongs(), "USMSFTA", 2);
    Hold(engine_->GetOptionMarginLongs(), "USMSFTA", 3);
    Hold(engine_->GetFuturesLongs(), "USESM5", 1);
    Hold(engine_->GetStockShorts(), "USAAPL", 40);
    Hold(engine_->GetOptionShorts(), "USMSFTB", 5);
    Hold(engine_->GetFuturesShorts(), "USNQM5", 2);

    // NONE is an entry of the list like the others, but it must add no basket to the two already
    // there and send nothing.
    ImportPositions(w, "NONE");
    EXPECT_EQ(Store().Count(), 2);
    EXPECT_TRUE(Sent().empty());

    ImportPositions(w, "ALL POSITION");
    EXPECT_EQ(w->ShownName(), "Exit All");
    ASSERT_EQ(w->Grid().GetItemCount(), 7);
    using Row = std::vector<std::string>;
    // Longs come first, then shorts, each as stock, option, futures. A long is closed by SELL and
    // a short by BUY. Stocks get the route ARCA while options and futures get none, and only the
    // options have the source CLOSE.
    const std::vector<Row> expected = {
        {"1", "US", "MSFT", "NORMAL", "SELL", "ARCA", "MKT", "DAY", "0", "ANY", "0.0000000", "0.0000000", "150", "150", "", "NONE"},
        {"2", "US", "IBM", "NORMAL", "SELL", "ARCA", "MKT", "DAY", "0", "ANY", "0.0000000", "0.0000000", "30", "30", "", "NONE"},
        {"3", "US", "MSFTA", "NORMAL", "SELL", "", "MKT", "DAY", "0", "ANY", "0.0000000", "0.0000000", "5", "5", "", "CLOSE"},
        {"4", "US", "ESM5", "NORMAL", "SELL", "", "MKT", "DAY", "0", "ANY", "0.0000000", "0.0000000", "1", "1", "", "NONE"},
        {"5", "US", "AAPL", "NORMAL", "BUY", "ARCA", "MKT", "DAY", "0", "ANY", "0.0000000", "0.0000000", "40", "40", "", "NONE"},
        {"6", "US", "MSFTB", "NORMAL", "BUY", "", "MKT", "DAY", "0", "ANY", "0.0000000", "0.0000000", "5", "5", "", "CLOSE"},
        {"7", "US", "NQM5", "NORMAL", "BUY", "", "MKT", "DAY", "0", "ANY", "0.0000000", "0.0000000", "2", "2", "", "NONE"},
    };
    for (int r = 0; r < 7; ++r) EXPECT_EQ(GridRow(w, r), expected[static_cast<size_t>(r)]) << "row " << r;
    // Line counts from zero, so 5 is the row numbered "6" and 3 the row numbered "4".
    const CBasketLine shortOption = Line("Exit All", 5);
    EXPECT_EQ(shortOption.symbolType, 'O');
    EXPECT_EQ(shortOption.side, 'B');
    EXPECT_STREQ(shortOption.openClose, "CL");
    EXPECT_EQ(Line("Exit All", 3).symbolType, 'F');
    int exitFrames = 0;
    for (const std::string& f : OfKind(Sent(), "R")) exitFrames += f.find(",Exit All,") != std::string::npos;
    EXPECT_EQ(exitFrames, 7) << "the lines reach the server's copy with the import";

    // Twice, with a position gone in between and another basket shown: one basket, refilled.
    ImportPositions(w, "LONG POSITION");
    ASSERT_EQ(OrderTexts(Store().Lines("Exit Long")).size(), 4u);
    // With another basket shown, the second import has to find its basket by name and show it
    // again, not just refill what is on screen.
    w->SelectBasketByName("DEMO");
    // The IBM line disappears entirely, while USMSFT loses its 100 in cash and keeps the 50 on
    // margin. Four lines become three.
    engine_->GetStockMarginLongs()->RemovePosition("USIBM");
    engine_->GetStockCashLongs()->RemovePosition("USMSFT");
    ImportPositions(w, "LONG POSITION");
    const auto names = w->ListedNames();
    EXPECT_EQ(std::count(names.begin(), names.end(), "Exit Long"), 1);
    // Two baskets from the start, plus "Exit All" and "Exit Long"; the repeated import adds none.
    EXPECT_EQ(Store().Count(), 4);
    const auto lines = Store().Lines("Exit Long");
    ASSERT_TRUE(lines.has_value());
    ASSERT_EQ(lines->size(), 3u);
    EXPECT_STREQ((*lines)[0].symbol, "USMSFT");
    EXPECT_EQ((*lines)[0].quantity, 50) << "the current position, not the earlier one";
    EXPECT_EQ(w->Grid().GetItemCount(), 3);
    EXPECT_EQ(w->SubscriptionCount("USMSFT", CBaskets::kStock), 1);
    // DEMO was shown just before and has a line for this symbol, so zero also proves that leaving
    // it released the subscription.
    EXPECT_EQ(w->SubscriptionCount("USIBM", CBaskets::kStock), 0);
}

}  // namespace
