// The system's own tables as the program registers them.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "platform/ui/Resource.h"
#include "platform/ui/ResourceBitmap.h"
#include "platform/ui/dlg/DataExchange.h"
#include "platform/ui/doc/DocIds.h"
#include "res/ResourceIds.h"
#include "res/Resources.h"

namespace {

// Checks the registered resource tables against what menus, tool bars, dialogs and pictures rely
// on. The suite set-up fills the process-wide tables, and the tests then read them by id through
// the framework's loaders. Some compare fixed texts, while others walk a list or a whole id range,
// so that an entry without its counterpart is reported by number. The picture tests also change
// the resource folder, and some the working directory; both belong to the whole process and are
// put back afterwards.
class ResTables : public ::testing::Test {
 protected:
  // Google Test runs this once for each suite. ImageFolder inherits it, so the tables are
  // registered again for that suite in the same process, and that must not count as duplicates
  // either.
  static void SetUpTestSuite() {
    // Registering twice must not register anything twice.
    int duplicates = 0;
    auto old = pf::SetDuplicateResourceHandler([&](pf::ResourceKind, uint32_t) { ++duplicates; });
    res::RegisterAll();
    res::RegisterAll();
    // The handler writes to a local variable by reference, so it has to be replaced before this
    // function returns.
    pf::SetDuplicateResourceHandler(old);
    EXPECT_EQ(duplicates, 0);
  }
};

TEST_F(ResTables, FrameworkStrings) {
  EXPECT_EQ(pf::LoadString(57344), "Kestrelvane PRO");
  EXPECT_EQ(pf::FormatStringPositional(AFX_IDP_ASK_TO_SAVE, {"既定.kvl"}),
            "既定.kvl への変更を保存しますか?");
  // Every file and archive error has a text that names the file.
  for (uint32_t id = AFX_IDP_FILE_NONE; id <= AFX_IDP_FILE_EOF; ++id)
    EXPECT_NE(pf::LoadString(id).find("%1"), std::string::npos) << id;
  // This range and the one above include both ends and count on ids without a gap, since each
  // number between them is looked up.
  for (uint32_t id = AFX_IDP_ARCH_NONE; id <= AFX_IDP_ARCH_BADSCHEMA; ++id)
    EXPECT_NE(pf::LoadString(id).find("%1"), std::string::npos) << id;
  EXPECT_EQ(pf::FormatString(IDS_RES_DEMO_ORDER, "7203", 100), "7203 を 100 株注文しました。");
  EXPECT_EQ(pf::FormatString(IDS_RES_DEMO_PRICE, 1234.5), "価格: 1234.50 円");
}

// Every button of the main and order-box tool bars has its status prompt and its tip: the
// string of its command, "prompt\ntip", both non-empty.
TEST_F(ResTables, EveryToolBarButtonHasAPromptAndATip) {
  // Written out by hand, so a button is checked once its command is listed here.
  const uint32_t buttons[] = {ID_MF_OPEN_MARKET_VIEW, ID_MF_OPEN_TIME_SALES, ID_MF_OPEN_POSITION_MONITOR,
                              ID_MF_OPEN_CHART, ID_MF_OPEN_NEWS, ID_MF_OPEN_AXE, ID_MF_OPEN_TICKER,
                              ID_MF_OPEN_TOP_LIST, ID_MF_OPEN_INFO_BAR, ID_MF_HOTKEY_CONFIG, ID_MF_OPEN_TRADE_IDEAS,
                              ID_MF_OPEN_INET, ID_MF_OPEN_ARCA, ID_MF_OPEN_NYSE, ID_MF_OPEN_ADAP, ID_MF_OPEN_BASKETS,
                              ID_MF_OPEN_TRADE_MANAGER, ID_MF_OPEN_ACCOUNT_MANAGER, ID_MF_SYMBOL_LOOKUP,
                              ID_MF_OPEN_STOCKS, ID_MF_OPEN_OPTION_CHAIN, ID_MF_OPEN_OPTIONS, ID_MF_OPEN_FUTURES,
                              ID_MF_OPEN_FUTURES_DOME, ID_MF_OPEN_FOREX, ID_MF_OPEN_LSE, ID_MF_OPEN_XETRA,
                              ID_MF_OPEN_TSE, ID_MF_OPEN_EURONEXT};
  for (uint32_t id : buttons) {
    const std::string s = pf::LoadString(id);
    const size_t nl = s.find('\n');
    ASSERT_NE(nl, std::string::npos) << id << ": \"" << s << "\"";
    // With "Open\nTip" the newline is at 4 and the size is 8, so 4 > 0 and 5 < 8 both hold.
    // "Open\n" has no tip and fails, because 5 is not below 5.
    EXPECT_GT(nl, 0u) << id;
    EXPECT_LT(nl + 1, s.size()) << id;
  }
}

TEST_F(ResTables, DemoDialogHasEveryControlKind) {
  const pf::DialogTemplate* d = pf::FindDialogTemplate(IDD_RES_DEMO);
  ASSERT_NE(d, nullptr);
  std::set<pf::ControlKind> kinds;
  std::set<uint32_t> ids;
  // The dialog and its controls are both converted with the dialog's own base units, so the bounds
  // below are compared in pixels.
  const pf::RECT client = pf::MapDialogRect(d->rect, pf::GetDialogBaseUnits(*d));
  for (const auto& c : d->controls) {
    kinds.insert(c.kind);
    // Static controls may share one id. Any other id has to be unique, or a lookup by id could not
    // tell two controls apart.
    if (c.id != pf::IDC_STATIC) {
      EXPECT_TRUE(ids.insert(c.id).second) << "control id twice " << c.id;
    }
    // Every control lies inside the client area.
    const pf::RECT r = pf::MapDialogRect(c.rect, pf::GetDialogBaseUnits(*d));
    EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= client.right && r.bottom <= client.bottom)
        << c.id;
  }
  // Kinds are numbered from zero and Custom is taken as the last, so its value plus one is how
  // many there are. One kind missing from the dialog makes the set smaller.
  EXPECT_EQ(kinds.size(), static_cast<size_t>(pf::ControlKind::Custom) + 1);
  EXPECT_EQ(d->FindControl(IDC_RES_DEMO_FIRST + 21)->className, "KvGrid");
  EXPECT_EQ(client.Width(), 480);   // 320 units at 6 px per 4
  EXPECT_EQ(client.Height(), 360);  // 240 units at 12 px per 8
  const pf::DialogTemplate* form = pf::FindDialogTemplate(IDD_RES_DEMO_FORM);
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(form->isForm);
}

// Whatever window is active, its menu bar still opens every other window and quits: each
// window kind's frame menu (a menu with a document string) carries "ファイル" first and the main
// menu's pop-ups after its own, each name once.
TEST_F(ResTables, EveryWindowKindsMenuCarriesTheMainPopups) {
  // "ファイル(&F)" reads "ファイル".
  auto readable = [](const std::string& text) {
    std::string label = pf::SplitMenuText(text).label;
    // With the ampersand gone the label ends in "(F)", three single-byte characters, so cutting
    // three bytes is right even after multibyte Japanese text. The size test keeps a label that is
    // nothing but "(F)" from becoming empty.
    if (label.size() > 3 && label.back() == ')' && label[label.size() - 3] == '(') label.resize(label.size() - 3);
    return label;
  };
  std::vector<std::string> shared;
  // Passed through the same function as the bars below, so mnemonics play no part in the
  // comparison.
  for (const pf::MenuItemTemplate& p : res::SharedMenuPopups()) shared.push_back(readable(p.text));
  ASSERT_FALSE(shared.empty());
  int kinds = 0;
  // No list of window kinds is used: each id from 1 to 65535 is tried, and one counts as a window
  // kind when it has both a menu and a document string with a usable extension.
  for (uint32_t id = 1; id < 0x10000; ++id) {
    std::string ext;
    // GetDocString fills ext, so it has to stay ahead of the tests that read it. An extension
    // counts when a dot is followed by at least one more character and there is no space; the demo
    // menu is left out by id.
    if (id == IDR_RES_DEMO || pf::FindMenuTemplate(id) == nullptr || !pf::GetDocString(id, pf::filterExt, ext) ||
        ext.size() < 2 || ext[0] != '.' || ext.find(' ') != std::string::npos)
      continue;
    ++kinds;
    pf::Menu m;
    ASSERT_TRUE(m.LoadMenu(id));
    std::vector<std::string> bar;
    for (int i = 0; i < m.GetMenuItemCount(); ++i)
      bar.push_back(readable(m.GetMenuString(static_cast<uint32_t>(i), pf::MF_BYPOSITION)));
    SCOPED_TRACE("menu " + std::to_string(id) + " (" + ext + ")");
    ASSERT_FALSE(bar.empty());
    EXPECT_EQ(bar.front(), "ファイル");
    for (const std::string& popup : shared)
      EXPECT_NE(std::find(bar.begin(), bar.end(), popup), bar.end()) << "no \"" << popup << "\"";
    // A window's own pop-up of a shared name joins it: the bar shows each name once.
    for (const std::string& popup : bar) EXPECT_EQ(std::count(bar.begin(), bar.end(), popup), 1) << "\"" << popup << "\" twice";
  }
  // Guards the sweep itself: if the filter above let nothing through, the loop would pass without
  // checking a menu.
  EXPECT_GT(kinds, 10);
}

TEST_F(ResTables, DemoMenuAcceleratorsAndDocString) {
  pf::Menu m;
  ASSERT_TRUE(m.LoadMenu(IDR_RES_DEMO));
  ASSERT_EQ(m.GetMenuItemCount(), 4);
  EXPECT_EQ(pf::SplitMenuText(m.GetMenuString(0, pf::MF_BYPOSITION)).mnemonic, "f");
  // With 0 the first argument is a command id. With MF_BYPOSITION it is an index into the bar, so
  // 3 is the last of the four entries.
  EXPECT_EQ(m.GetMenuState(ID_RES_DEMO_TOOLBAR, 0), pf::MF_CHECKED);
  EXPECT_EQ(m.GetMenuState(ID_RES_DEMO_EXPORT_CHART, 0), pf::MF_GRAYED);
  EXPECT_EQ(m.GetSubMenu(0)->GetDefaultItem(false), ID_RES_DEMO_OPEN);
  EXPECT_EQ(m.GetMenuState(3, pf::MF_BYPOSITION) & pf::MF_RIGHTJUSTIFY, pf::MF_RIGHTJUSTIFY);

  // The accelerator text shown in the menu and the table agree.
  const auto* accel = pf::FindAccelerators(IDR_RES_DEMO);
  ASSERT_NE(accel, nullptr);
  EXPECT_EQ(pf::SplitMenuText(m.GetMenuString(ID_RES_DEMO_SELL, 0)).accelerator, "Ctrl+Shift+S");
  // This call and the next differ just in the Shift argument, so the Ctrl+S entry must not swallow
  // Ctrl+Shift+S, nor the other way round.
  EXPECT_EQ(pf::MatchAccelerator(*accel, 'S', false, true, true, false), ID_RES_DEMO_SELL);
  EXPECT_EQ(pf::MatchAccelerator(*accel, 'S', false, true, false, false), ID_RES_DEMO_SAVE);
  EXPECT_EQ(pf::MatchAccelerator(*accel, 'b', true, false, false, false), ID_RES_DEMO_BUY);

  std::string s;
  ASSERT_TRUE(pf::GetDocString(IDR_RES_DEMO, pf::filterExt, s));
  EXPECT_EQ(s, ".kvd");
  // An empty part still counts as found. Since s holds ".kvd" at this point, the check below also
  // shows that the call overwrites it.
  ASSERT_TRUE(pf::GetDocString(IDR_RES_DEMO, pf::windowTitle, s));
  EXPECT_EQ(s, "");
}

TEST_F(ResTables, BitmapAndIconFiles) {
  const std::string old = pf::GetResourceDirectory();
  // KV_SOURCE_DIR has to be a string literal, because it is joined to "/res" at compile time.
  pf::SetResourceDirectory(KV_SOURCE_DIR "/res");
  const pf::Bitmap bmp = pf::LoadBitmapResource(IDB_RES_DEMO);
  ASSERT_FALSE(bmp.IsNull());
  ASSERT_EQ(bmp.Width(), 3);
  ASSERT_EQ(bmp.Height(), 2);
  EXPECT_EQ(bmp.Pixels()[0], pf::RGB(255, 0, 0));
  // The picture is three pixels wide, so index 5 is 1 * 3 + 2, the last pixel of the second row.
  EXPECT_EQ(bmp.Pixels()[5], pf::RGB(255, 0, 0));
  const auto icon = pf::LoadIconImage(IDI_RES_DEMO);
  ASSERT_TRUE(icon.has_value());
  EXPECT_TRUE(icon->hasAlpha);
  // The icon is two pixels wide, so index 3 is the second pixel of its second row.
  EXPECT_EQ(icon->pixels[3], 0x800000FFu);
  EXPECT_TRUE(pf::LoadIconResource(IDI_RES_DEMO).Width() == 2);
  pf::SetResourceDirectory(old);
}

// The framework's refusals and the key indicators come from the string table.
TEST_F(ResTables, DataExchangeAndIndicatorTexts) {
  const struct {
    uint32_t id;
    const char* text;
  } cases[] = {
      {pf::AFX_IDP_PARSE_INT, "Please enter an integer."},
      {pf::AFX_IDP_PARSE_REAL, "Please enter a number."},
      {pf::AFX_IDP_PARSE_INT_RANGE, "Please enter an integer between %1 and %2."},
      {pf::AFX_IDP_PARSE_STRING_SIZE, "Please enter no more than %1 characters."},
      {pf::ID_INDICATOR_CAPS, "CAP"},
      {pf::ID_INDICATOR_NUM, "NUM"},
      {pf::ID_INDICATOR_SCRL, "SCRL"},
  };
  for (const auto& c : cases) {
    std::string text;
    EXPECT_TRUE(pf::LoadString(c.id, text)) << c.id;
    EXPECT_EQ(text, c.text) << c.id;
  }
  EXPECT_EQ(pf::DataExchangeMessage(pf::AFX_IDP_PARSE_INT_RANGE, {"1", "3"}), "Please enter an integer between 1 and 3.");
  std::string text;
  // For these two just the presence of a text is checked, not its wording.
  EXPECT_TRUE(pf::LoadString(pf::AFX_IDP_PARSE_REAL_RANGE, text));
  EXPECT_TRUE(pf::LoadString(pf::AFX_IDP_PARSE_UINT, text));
}

// The pictures are found from any working directory: a "res" folder there first, then the
// program's own folders.
class ImageFolder : public ResTables {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X characters, so this has to be a writable array and
    // is read after the call.
    char tmpl[] = "/tmp/kv_resdir_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    old_cwd_ = std::filesystem::current_path();
    old_res_ = pf::GetResourceDirectory();
    std::filesystem::current_path(dir_);
  }
  // Leaves the temporary folder before deleting it; otherwise the process would be left in a
  // working directory that no longer exists.
  void TearDown() override {
    std::filesystem::current_path(old_cwd_);
    pf::SetResourceDirectory(old_res_);
    std::filesystem::remove_all(dir_);
  }
  std::filesystem::path dir_;
  std::filesystem::path old_cwd_;
  std::string old_res_;
};

TEST_F(ImageFolder, FoundWithoutAResFolderInTheWorkingDirectory) {
  // The working directory is an empty folder here, so its "res" has to be passed over. The call
  // also makes the folder it finds the resource directory, which is where the two loads below
  // look.
  const std::string found = res::LocateImageFolder();
  EXPECT_EQ(pf::GetResourceDirectory(), found);
  EXPECT_NE(found, (dir_ / "res").string());
  EXPECT_FALSE(pf::LoadBitmapResource(IDR_MAIN_TOOLBAR).IsNull());
  EXPECT_FALSE(pf::LoadBitmapResource(IDB_SPLASH).IsNull());
}

TEST_F(ImageFolder, AResFolderInTheWorkingDirectoryComesFirst) {
  // The name is relative to a resource folder, so it can be joined to both the source tree and the
  // temporary folder. It is asked for before the search changes the resource directory.
  const std::string probe = pf::FindBitmapFile(IDR_MAIN_TOOLBAR);
  ASSERT_FALSE(probe.empty());
  // copy_file does not create folders, so the picture's parent has to exist first. This one
  // picture is enough for the folder to be chosen.
  std::filesystem::create_directories(dir_ / "res" / std::filesystem::path(probe).parent_path());
  std::filesystem::copy_file(std::filesystem::path(KV_SOURCE_DIR) / "res" / probe, dir_ / "res" / probe);
  EXPECT_EQ(res::LocateImageFolder(), (dir_ / "res").string());
}

// Needs no registered tables, because the candidates and the probe are passed in. At first "a"
// does not exist, while "b" and "c" both hold the file, so the order of the list decides for "b".
TEST(ImageFolderChoice, FirstCandidateHoldingTheProbe) {
  char tmpl[] = "/tmp/kv_rescand_XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::filesystem::path d = tmpl;
  std::filesystem::create_directories(d / "b" / "bitmaps");
  std::filesystem::create_directories(d / "c" / "bitmaps");
  // The unnamed stream closes at the end of its statement, so the file is complete before the
  // search.
  std::ofstream(d / "b" / "bitmaps" / "x.bmp") << "x";
  std::ofstream(d / "c" / "bitmaps" / "x.bmp") << "x";
  const std::vector<std::string> candidates = {(d / "a").string(), (d / "b").string(), (d / "c").string()};
  EXPECT_EQ(res::FindImageFolder(candidates, "bitmaps/x.bmp"), (d / "b").string());
  // None holds it: where a person would put it, the first.
  EXPECT_EQ(res::FindImageFolder(candidates, "bitmaps/y.bmp"), (d / "a").string());
  // A folder of that name is not the file.
  std::filesystem::create_directories(d / "a" / "bitmaps" / "x.bmp");
  EXPECT_EQ(res::FindImageFolder(candidates, "bitmaps/x.bmp"), (d / "b").string());
  // With no candidates there is no first one to fall back on, and the plain relative name comes
  // back.
  EXPECT_EQ(res::FindImageFolder({}, "bitmaps/x.bmp"), "res");
  std::filesystem::remove_all(d);
}

}  // namespace
