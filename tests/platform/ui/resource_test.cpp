// The resource mechanism: tables, lookups, formatting, runtime menus, dialog units,
// accelerators and the BMP reader. Ids here sit in 700000.. so they meet no real table.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/ui/Resource.h"

namespace {

using pf::FormatArg;

// Counts duplicate reports while alive (the default handler would assert in a debug build).
struct DuplicateRecorder {
  // Kept in the order the reports arrive, which lets a test match each entry to the registration
  // that caused it.
  std::vector<std::pair<pf::ResourceKind, uint32_t>> seen;
  // The handler that was installed before, put back by the destructor so that recorders can follow
  // each other from test to test.
  pf::DuplicateResourceHandler previous;
  DuplicateRecorder() {
    // The handler captures this, so the recorder has to stay at one address while it is installed.
    // The destructor swaps the old handler back in before seen is destroyed.
    previous = pf::SetDuplicateResourceHandler(
        [this](pf::ResourceKind k, uint32_t id) { seen.emplace_back(k, id); });
  }
  ~DuplicateRecorder() { pf::SetDuplicateResourceHandler(previous); }
};

// Registered ids are not taken out again by these tests, so each test keeps to ids of its own.
TEST(ResourceStrings, LoadPresentAndAbsent) {
  const pf::StringEntry entries[] = {{700001, "注文を送信しました"}, {700002, ""}};
  EXPECT_EQ(pf::RegisterStrings(entries), 0);
  EXPECT_EQ(pf::LoadString(700001), "注文を送信しました");
  // Filled beforehand to show that a failed or empty lookup overwrites the output and does not
  // leave old text in it.
  std::string s = "stale";
  EXPECT_TRUE(pf::LoadString(700002, s));  // an empty text is still a text
  EXPECT_EQ(s, "");
  s = "stale";
  EXPECT_FALSE(pf::LoadString(700003, s));
  EXPECT_EQ(s, "");
  EXPECT_EQ(pf::LoadString(700003), "");
}

// The result of RegisterStrings counts the refused entries, not the accepted ones: here one of the
// two in the second batch.
TEST(ResourceStrings, DuplicateIsReportedAndFirstWins) {
  DuplicateRecorder rec;
  const pf::StringEntry first[] = {{700010, "first"}};
  const pf::StringEntry second[] = {{700011, "other"}, {700010, "second"}};
  EXPECT_EQ(pf::RegisterStrings(first), 0);
  // The clashing id is placed after a new one, and the new one is still stored: 700011 loads as
  // "other" while 700010 keeps "first".
  EXPECT_EQ(pf::RegisterStrings(second), 1);
  EXPECT_EQ(pf::LoadString(700010), "first");
  EXPECT_EQ(pf::LoadString(700011), "other");  // the rest of the batch still registers
  ASSERT_EQ(rec.seen.size(), 1u);
  EXPECT_EQ(rec.seen[0].first, pf::ResourceKind::String);
  EXPECT_EQ(rec.seen[0].second, 700010u);
}

// Each kind registers one id twice with different content, then looks it up to see that the first
// content stayed.
TEST(ResourceStrings, DuplicatesOfEveryKindAreReported) {
  DuplicateRecorder rec;
  pf::MenuTemplate m{700020, {pf::MenuItem(1, "a")}};
  EXPECT_EQ(pf::RegisterMenu(m), 0);
  // Changing m after its registration also shows that the table holds a copy: the lookup below
  // still has to find "a", not the edited text.
  m.items[0].text = "b";
  EXPECT_EQ(pf::RegisterMenu(m), 1);
  EXPECT_EQ(pf::FindMenuTemplate(700020)->items[0].text, "a");

  pf::DialogTemplate d;
  d.id = 700021;
  d.caption = "one";
  EXPECT_EQ(pf::RegisterDialog(d), 0);
  d.caption = "two";
  EXPECT_EQ(pf::RegisterDialog(d), 1);
  EXPECT_EQ(pf::FindDialogTemplate(700021)->caption, "one");

  const pf::AccelEntry a1[] = {{pf::FVIRTKEY, 'A', 1}};
  const pf::AccelEntry a2[] = {{pf::FVIRTKEY, 'B', 2}};
  EXPECT_EQ(pf::RegisterAccelerators(700022, a1), 0);
  EXPECT_EQ(pf::RegisterAccelerators(700022, a2), 1);
  EXPECT_EQ(pf::FindAccelerators(700022)->at(0).key, 'A');

  const pf::ImageEntry i1[] = {{700023, "bitmaps/a.bmp"}};
  const pf::ImageEntry i2[] = {{700023, "bitmaps/b.bmp"}};
  EXPECT_EQ(pf::RegisterBitmaps(i1), 0);
  // The same id and file are refused here as a bitmap and accepted on the next line as an icon,
  // because an id has to be unique only within its kind.
  EXPECT_EQ(pf::RegisterBitmaps(i2), 1);
  EXPECT_EQ(pf::RegisterIcons(i2), 0);  // icons are a table of their own
  EXPECT_EQ(pf::FindBitmapFile(700023), "bitmaps/a.bmp");
  EXPECT_EQ(pf::FindIconFile(700023), "bitmaps/b.bmp");

  // Four reports for five kinds of table, since the icon registration clashed with nothing. The
  // order follows the calls above.
  ASSERT_EQ(rec.seen.size(), 4u);
  EXPECT_EQ(rec.seen[0].first, pf::ResourceKind::Menu);
  EXPECT_EQ(rec.seen[1].first, pf::ResourceKind::Dialog);
  EXPECT_EQ(rec.seen[2].first, pf::ResourceKind::Accelerator);
  EXPECT_EQ(rec.seen[3].first, pf::ResourceKind::Bitmap);
}

// Three threads look up entries while this one adds new ones, so lookups have to stay correct
// while the tables grow.
TEST(ResourceStrings, ReadsWhileOthersRegister) {
  const pf::StringEntry base[] = {{700090, "base"}};
  pf::RegisterStrings(base);
  std::vector<std::thread> readers;
  for (int t = 0; t < 3; ++t) {
    // The string read here was registered before any thread started, so its value is fixed. The
    // menu may or may not exist yet, depending on timing, so that result is thrown away.
    readers.emplace_back([] {
      for (int i = 0; i < 2000; ++i) {
        EXPECT_EQ(pf::LoadString(700090), "base");
        (void)pf::FindMenuTemplate(700091);
      }
    });
  }
  // Three hundred separate registrations, 700100 to 700399, give the readers many changes to
  // overlap with. No other test uses these ids, so none of them is a duplicate.
  for (uint32_t id = 700100; id < 700400; ++id) {
    const pf::StringEntry e[] = {{id, "x"}};
    pf::RegisterStrings(e);
  }
  pf::RegisterMenu({700091, {pf::MenuItem(1, "a")}});
  // Joining is required before the vector goes out of scope, because destroying a std::thread that
  // is still joinable ends the program.
  for (auto& r : readers) r.join();
  EXPECT_EQ(pf::LoadString(700399), "x");
}

// --- formatting ------------------------------------------------------------------------------

TEST(ResourceFormat, FillsMatchingDirectives) {
  struct Case {
    const char* format;
    std::vector<FormatArg> args;
    const char* expected;
  };
  // Gives the table a std::string argument next to the literals, so both ways of passing a text
  // are formatted.
  const std::string owned = "7203";
  // Values follow the type of the argument, not the length prefix: %d prints all of a 64-bit
  // value, so 18446744073709551615 read as signed gives -1, and %I64d is accepted like %lld. In
  // "%+d % d" the second gap is two spaces, one from the format and one from the space flag.
  const Case cases[] = {
      {"%s %d", {"トヨタ", 100}, "トヨタ 100"},
      {"[%02d:%02d:%02d]", {9, 5, 0}, "[09:05:00]"},
      {"%5.1f|%-6s|%6s|", {3.14159, "ab", owned}, "  3.1|ab    |  7203|"},
      {"%x %X %o %u", {255, 255u, 8, 42u}, "ff FF 10 42"},
      {"%ld %lld %I64d %hd", {1L, -2LL, int64_t{1} << 40, short{-3}}, "1 -2 1099511627776 -3"},
      {"%c%c", {'O', 'K'}, "OK"},
      {"%.3s", {"abcdef"}, "abc"},
      {"100%% %d", {5}, "100% 5"},
      {"%f", {2}, "2.000000"},  // an integer for a number is converted, not reinterpreted
      {"%+d % d", {5, 5}, "+5  5"},
      {"%d", {uint64_t{18446744073709551615u}}, "-1"},
      {"no directives", {}, "no directives"},
      {"%s", {static_cast<const char*>(nullptr)}, "(null)"},
      {"%d", {true}, "1"},
  };
  for (const auto& c : cases) {
    auto r = pf::FormatText(c.format, c.args);
    // Has to stop the test on failure, because the next line dereferences the result.
    ASSERT_TRUE(r.has_value()) << c.format;
    EXPECT_EQ(*r, c.expected) << c.format;
  }
}

// A mismatch gives an empty result and no partly filled text, so a caller can tell a refusal from
// an empty string.
TEST(ResourceFormat, RefusesMismatches) {
  struct Case {
    const char* format;
    std::vector<FormatArg> args;
  };
  // "%*d" comes with two integers, which is the number printf would consume, so it is refused for
  // the star and not for a wrong count. "%5" ends before any conversion letter, as does the lone
  // percent sign.
  const Case cases[] = {
      {"%d", {"text"}},          // a text for a number
      {"%s", {42}},              // a number for a text (printf would read a wild pointer)
      {"%c", {"x"}},             //
      {"%x", {1.5}},             // a double for an integer
      {"%s %d", {"only one"}},   // too few
      {"%d", {1, 2}},            // too many
      {"%n", {1}},               // writes memory: never
      {"%p", {1}},               //
      {"%*d", {3, 4}},           // width from the arguments: not supported
      {"%q", {1}},               // unknown conversion
      {"trailing %", {}},        //
      {"%5", {1}},               // cut short
      {"%1000d", {1}},           // width past the limit
      {"%.999f", {1.0}},         // precision past the limit
  };
  for (const auto& c : cases) EXPECT_FALSE(pf::FormatText(c.format, c.args).has_value()) << c.format;
}

// FormatString returns the unformatted text when the arguments do not fit, so the user still sees
// a message. TryFormatString reports the same case as false and clears the output.
TEST(ResourceFormat, FormatStringFallsBackToTheBareText) {
  const pf::StringEntry e[] = {{700030, "%s を %d 株注文しました。"}};
  pf::RegisterStrings(e);
  EXPECT_EQ(pf::FormatString(700030, "7203", 100), "7203 を 100 株注文しました。");
  // The same two arguments in the wrong order: %s meets a number and %d meets a text, so the text
  // comes back with its directives in place.
  EXPECT_EQ(pf::FormatString(700030, 100, "7203"), "%s を %d 株注文しました。");
  EXPECT_EQ(pf::FormatString(700030), "%s を %d 株注文しました。");
  std::string out = "stale";
  EXPECT_FALSE(pf::TryFormatString(700030, out, 1));
  EXPECT_EQ(out, "");
  EXPECT_TRUE(pf::TryFormatString(700030, out, std::string("X"), 1));
  EXPECT_EQ(out, "X を 1 株注文しました。");
  EXPECT_FALSE(pf::TryFormatString(700031, out));  // absent
  // An absent id has no bare text to fall back to, so the result is empty.
  EXPECT_EQ(pf::FormatString(700031, 1), "");
}

// Numbers count from 1 and may repeat, so %2%2 becomes "BB". A number with no argument, such as %3
// here, stays as written, and so does a percent sign with no digit after it.
TEST(ResourceFormat, Positional) {
  const std::string_view args[] = {"a.kvd", "B"};
  EXPECT_EQ(pf::FormatPositional("%1 への変更を保存しますか? %2%2 %3 100%", args),
            "a.kvd への変更を保存しますか? BB %3 100%");
  EXPECT_EQ(pf::FormatPositional("%1", {}), "%1");
}

// --- document strings ------------------------------------------------------------------------

TEST(ResourceDocString, FieldsByIndex) {
  // Fields are separated by line feeds. The first text begins with one, so its field 0 is empty
  // and the six names after it are fields 1 to 6.
  const pf::StringEntry e[] = {
      {700040, "\nチャート\nチャート\nチャート (*.kvc)\n.kvc\nKv.Chart\nチャート ドキュメント"},
      {700041, "Title\nDoc"},  // the rest left out
  };
  pf::RegisterStrings(e);
  const char* expected[] = {"", "チャート", "チャート", "チャート (*.kvc)", ".kvc", "Kv.Chart",
                            "チャート ドキュメント"};
  std::string out;
  // The enum value is used directly as the index into expected, so windowTitle to regFileTypeName
  // must stay the run 0 to 6 in the order of the fields.
  for (int i = pf::windowTitle; i <= pf::regFileTypeName; ++i) {
    EXPECT_TRUE(pf::GetDocString(700040, i, out)) << i;
    EXPECT_EQ(out, expected[i]) << i;
  }
  EXPECT_TRUE(pf::GetDocString(700041, pf::docName, out));
  EXPECT_EQ(out, "Doc");
  out = "stale";
  // This text has only fields 0 and 1. Asking for a later one fails and clears the output, which
  // is different from a field that exists but is empty.
  EXPECT_FALSE(pf::GetDocString(700041, pf::fileNewName, out));
  EXPECT_EQ(out, "");
  // 7 is the first index past the last field. Like the negative index below, it is refused even
  // though the text itself exists.
  EXPECT_FALSE(pf::GetDocString(700040, 7, out));
  EXPECT_FALSE(pf::GetDocString(700040, -1, out));
  EXPECT_FALSE(pf::GetDocString(700042, pf::windowTitle, out));
  EXPECT_TRUE(pf::GetDocStringField("a\n\nc", 1, out));  // an empty field that exists
  EXPECT_EQ(out, "");
}

// --- menus -----------------------------------------------------------------------------------

pf::MenuTemplate TestMenu() {
  using namespace pf;
  // Shared by several tests, which rely on these positions and ids. A separator and a pop-up each
  // take up a position, so under File the separator is 1, Export is 2 and item 13 is 3.
  return {700050,
          {
              MenuPopup("&File",
                        {
                            MenuItem(10, "&Open...\tCtrl+O", MF_DEFAULT),
                            MenuSeparator(),
                            MenuPopup("&Export", {MenuItem(11, "Chart", MF_GRAYED),
                                                  MenuItem(12, "Sheet")}),
                            MenuItem(13, "E&xit"),
                        }),
              MenuPopup("&View", {MenuItem(20, "Tool bar", MF_CHECKED), MenuItem(21, "Status")}),
              MenuItem(30, "Help", MF_RIGHTJUSTIFY),
          }};
}

TEST(ResourceMenu, TemplateBecomesMenu) {
  pf::RegisterMenu(TestMenu());
  pf::Menu m;
  ASSERT_TRUE(m.LoadMenu(700050));
  ASSERT_EQ(m.GetMenuItemCount(), 3);
  // kMenuNotFound stands both for a pop-up, which has no command id, and for a position past the
  // end, as with 3 below.
  EXPECT_EQ(m.GetMenuItemID(0), pf::kMenuNotFound);  // a pop-up
  EXPECT_EQ(m.GetMenuItemID(2), 30u);
  EXPECT_EQ(m.GetMenuItemID(3), pf::kMenuNotFound);
  EXPECT_EQ(m.GetMenuState(30, pf::MF_BYCOMMAND), pf::MF_RIGHTJUSTIFY);

  // Points to the pop-up inside m. Positions passed to it count from the start of that pop-up, not
  // of the bar.
  pf::Menu* file = m.GetSubMenu(0);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(m.GetSubMenu(2), nullptr);
  ASSERT_EQ(file->GetMenuItemCount(), 4);
  EXPECT_EQ(file->GetMenuItemID(1), 0u);  // separator
  EXPECT_EQ(file->GetMenuState(1, pf::MF_BYPOSITION), pf::MF_SEPARATOR);
  // With false the default item is given as a command id, with true as a position.
  EXPECT_EQ(file->GetDefaultItem(false), 10u);
  EXPECT_EQ(file->GetSubMenu(2)->GetMenuItemID(1), 12u);
  EXPECT_EQ(m.GetMenuString(0, pf::MF_BYPOSITION), "&File");

  // By command the whole tree is searched.
  EXPECT_EQ(m.GetMenuState(11, pf::MF_BYCOMMAND), pf::MF_GRAYED);
  // Item 12 is two levels down, under File and Export, yet it is found from the top menu.
  EXPECT_EQ(m.GetMenuString(12, pf::MF_BYCOMMAND), "Sheet");
  ASSERT_NE(m.FindCommand(20), nullptr);
  EXPECT_EQ(m.FindCommand(20)->flags, pf::MF_CHECKED);
  EXPECT_EQ(m.FindCommand(99), nullptr);
  EXPECT_EQ(m.GetMenuState(99, pf::MF_BYCOMMAND), pf::kMenuNotFound);

  pf::Menu none;
  // An id that was not registered makes the load fail and leaves the menu with no items.
  EXPECT_FALSE(none.LoadMenu(700059));
  EXPECT_EQ(none.GetMenuItemCount(), 0);
}

TEST(ResourceMenu, CheckEnableAndRadio) {
  pf::Menu m(TestMenu());
  // The result is the state before the call. Item 20 starts checked, so the first call returns
  // MF_CHECKED and the second, with nothing left to change, MF_UNCHECKED.
  EXPECT_EQ(m.CheckMenuItem(20, pf::MF_UNCHECKED), pf::MF_CHECKED);
  EXPECT_EQ(m.CheckMenuItem(20, pf::MF_UNCHECKED), pf::MF_UNCHECKED);
  EXPECT_EQ(m.CheckMenuItem(21, pf::MF_CHECKED), pf::MF_UNCHECKED);
  // Flags of 0 mean by command, as MF_BYCOMMAND does; the shorter form is used from here on.
  EXPECT_EQ(m.GetMenuState(21, 0), pf::MF_CHECKED);
  EXPECT_EQ(m.CheckMenuItem(99, pf::MF_CHECKED), pf::kMenuNotFound);

  // The previous state is returned here too: grayed from the template, then enabled from this
  // call.
  EXPECT_EQ(m.EnableMenuItem(11, pf::MF_ENABLED), pf::MF_GRAYED);
  EXPECT_EQ(m.EnableMenuItem(11, pf::MF_GRAYED | pf::MF_DISABLED), pf::MF_ENABLED);
  EXPECT_EQ(m.GetMenuState(11, 0), pf::MF_GRAYED | pf::MF_DISABLED);
  // State changes keep the other flags.
  EXPECT_EQ(m.EnableMenuItem(30, pf::MF_GRAYED), 0u);
  // The 0 returned above covers only the enabled state. The right-justify flag was set all along
  // and is still there beside the new one.
  EXPECT_EQ(m.GetMenuState(30, 0), pf::MF_GRAYED | pf::MF_RIGHTJUSTIFY);
  // Positions address the menu's own items.
  EXPECT_EQ(m.GetSubMenu(1)->CheckMenuItem(1, pf::MF_BYPOSITION | pf::MF_UNCHECKED), pf::MF_CHECKED);

  // The first two numbers are the ends of the group, both included, and the third is the item that
  // gets the mark.
  ASSERT_TRUE(m.CheckMenuRadioItem(20, 21, 20, pf::MF_BYCOMMAND));
  EXPECT_EQ(m.GetMenuState(20, 0), pf::MF_CHECKED);
  EXPECT_EQ(m.GetMenuState(21, 0), 0u);
  // Item 30 lies outside the group 20 to 21, so the call is refused.
  EXPECT_FALSE(m.CheckMenuRadioItem(20, 21, 30, pf::MF_BYCOMMAND));
}

TEST(ResourceMenu, InsertModifyDeleteAndCopy) {
  pf::Menu m(TestMenu());
  // Refers to the File pop-up inside m, so changes made through m show up here and the other way
  // round. It is last used before that pop-up is deleted near the end.
  pf::Menu* file = m.GetSubMenu(0);
  // Before a command found anywhere in the tree: the insert lands in the command's menu.
  ASSERT_TRUE(m.InsertMenu(13, pf::MF_STRING, 14, "&Print"));
  // The new item takes position 3, where item 13 was, and pushes 13 to position 4.
  EXPECT_EQ(file->GetMenuItemID(3), 14u);
  EXPECT_EQ(file->GetMenuItemID(4), 13u);
  // An unknown command gives no place to insert at, so the call fails. A position past the end is
  // treated differently and appends.
  EXPECT_FALSE(m.InsertMenu(99, pf::MF_STRING, 15, "x"));
  // A separator carries no text, so the one passed here is dropped.
  ASSERT_TRUE(file->InsertMenu(0, pf::MF_BYPOSITION | pf::MF_SEPARATOR, 0, "ignored"));
  EXPECT_EQ(file->GetMenuState(0, pf::MF_BYPOSITION), pf::MF_SEPARATOR);
  EXPECT_EQ(file->GetMenuString(0, pf::MF_BYPOSITION), "");
  ASSERT_TRUE(file->InsertMenu(100, pf::MF_BYPOSITION, 16, "Last"));  // past the end: appended
  EXPECT_EQ(file->GetMenuItemID(file->GetMenuItemCount() - 1), 16u);

  // The id, the text and the flags are all replaced, so the item answers to 17 afterwards and 12
  // is no longer found.
  ASSERT_TRUE(m.ModifyMenu(12, pf::MF_STRING | pf::MF_CHECKED, 17, "Sheet (CSV)"));
  EXPECT_EQ(m.GetMenuState(12, 0), pf::kMenuNotFound);
  EXPECT_EQ(m.GetMenuString(17, 0), "Sheet (CSV)");
  EXPECT_EQ(m.GetMenuState(17, 0), pf::MF_CHECKED);
  // Renaming a pop-up keeps its items.
  ASSERT_TRUE(m.ModifyMenu(1, pf::MF_BYPOSITION | pf::MF_POPUP, 0, "&Display"));
  EXPECT_EQ(m.GetSubMenu(1)->GetMenuItemCount(), 2);
  EXPECT_EQ(m.GetMenuString(1, pf::MF_BYPOSITION), "&Display");

  // Taken after the edits and before the deletions, so that the two menus differ only by what is
  // deleted below.
  pf::Menu copy = m;
  ASSERT_TRUE(m.DeleteMenu(13, pf::MF_BYCOMMAND));
  EXPECT_EQ(m.FindCommand(13), nullptr);
  EXPECT_NE(copy.FindCommand(13), nullptr);  // copies are deep
  EXPECT_FALSE(m.DeleteMenu(13, pf::MF_BYCOMMAND));
  ASSERT_TRUE(m.DeleteMenu(0, pf::MF_BYPOSITION));  // the whole pop-up goes with its items
  EXPECT_EQ(m.FindCommand(10), nullptr);
  // The bar started with three entries and lost File, so View, now called Display, and Help
  // remain.
  EXPECT_EQ(m.GetMenuItemCount(), 2);
  EXPECT_FALSE(m.DeleteMenu(5, pf::MF_BYPOSITION));
}

TEST(ResourceMenu, BuiltAtRunTime) {
  pf::Menu popup;
  popup.AppendMenu(pf::MF_STRING, 40, "Buy");
  popup.AppendMenu(pf::MF_SEPARATOR);
  popup.AppendMenu(pf::MF_STRING | pf::MF_GRAYED, 41, "Sell");
  // The flag says how the item is named: false takes 41 as a command id, true in the next call
  // takes 0 as a position.
  ASSERT_TRUE(popup.SetDefaultItem(41, false));
  ASSERT_TRUE(popup.SetDefaultItem(0, true));  // one default: moving it clears the old one
  EXPECT_EQ(popup.GetDefaultItem(false), 40u);
  EXPECT_EQ(popup.GetDefaultItem(true), 0u);
  EXPECT_FALSE(popup.SetDefaultItem(99, false));
  // Passing kMenuNotFound is accepted and clears the default, unlike 99 above, which names no item
  // and is refused.
  ASSERT_TRUE(popup.SetDefaultItem(pf::kMenuNotFound, false));
  EXPECT_EQ(popup.GetDefaultItem(false), pf::kMenuNotFound);

  pf::Menu bar;
  bar.AppendMenu(pf::MF_STRING, 50, "Quote");
  ASSERT_TRUE(bar.AppendPopup(popup, "&Order"));
  // The same popup is used a second time, so adding it to the bar must not have emptied it. It
  // goes in before Quote, giving First, Quote, Order.
  ASSERT_TRUE(bar.InsertPopup(50, pf::MF_BYCOMMAND, popup, "&First"));
  // Inserted at position 1, this makes the final order First, Empty, Quote, Order, which the
  // positions below depend on. A pop-up without items still counts as a pop-up, so GetSubMenu
  // returns it.
  ASSERT_TRUE(bar.InsertPopup(1, pf::MF_BYPOSITION, pf::Menu(), "&Empty"));
  ASSERT_EQ(bar.GetMenuItemCount(), 4);
  EXPECT_EQ(bar.GetMenuString(0, pf::MF_BYPOSITION), "&First");
  EXPECT_EQ(bar.GetSubMenu(0)->GetMenuItemCount(), 3);
  EXPECT_EQ(bar.GetSubMenu(1)->GetMenuItemCount(), 0);
  EXPECT_EQ(bar.GetMenuItemID(2), 50u);
  EXPECT_EQ(bar.GetSubMenu(3)->GetMenuState(41, 0), pf::MF_GRAYED);
}

// A tab separates the label from the accelerator text, and a single & marks the character after it
// as the mnemonic, which is returned in lower case. It is a string because one character may take
// several bytes in UTF-8, as in the fourth case.
TEST(ResourceMenu, SplitText) {
  struct Case {
    const char* text;
    const char* label;
    const char* mnemonic;
    const char* accel;
  };
  // A doubled & gives one literal & and no mnemonic. When two characters are marked, the first
  // wins, and a & at the end is dropped, so "End&" has no mnemonic.
  const Case cases[] = {
      {"&Open...\tCtrl+O", "Open...", "o", "Ctrl+O"},
      {"開く(&O)", "開く(O)", "o", ""},
      {"Save && E&xit", "Save & Exit", "x", ""},
      {"&注文", "注文", "注", ""},
      {"Plain", "Plain", "", ""},
      {"End&", "End", "", ""},
      {"&A&B", "AB", "a", ""},
      {"\tF1", "", "", "F1"},
  };
  for (const auto& c : cases) {
    const pf::MenuText t = pf::SplitMenuText(c.text);
    EXPECT_EQ(t.label, c.label) << c.text;
    EXPECT_EQ(t.mnemonic, c.mnemonic) << c.text;
    EXPECT_EQ(t.accelerator, c.accel) << c.text;
  }
}

// --- dialogs ---------------------------------------------------------------------------------

TEST(ResourceDialog, BaseUnitsFollowTheFixedFontMetrics) {
  EXPECT_EQ(pf::GetDialogBaseUnits(9).x, 6);  // 12 px font: 6 px characters, 12 px lines
  EXPECT_EQ(pf::GetDialogBaseUnits(9).y, 12);
  // The heights agree with 96 pixels to 72 points: 9 gives 12, 12 gives 16, and 8 gives 10.67,
  // rounded to 11. The width is half the height, rounded up.
  EXPECT_EQ(pf::GetDialogBaseUnits(12).x, 8);
  EXPECT_EQ(pf::GetDialogBaseUnits(12).y, 16);
  EXPECT_EQ(pf::GetDialogBaseUnits(8).x, 6);  // 11 px: ceil(11 / 2)
  EXPECT_EQ(pf::GetDialogBaseUnits(8).y, 11);
  EXPECT_EQ(pf::GetDialogBaseUnits(0).x, 6);  // no font: the default
  pf::DialogTemplate t;
  // A template whose font was not set gets the same units as size 9.
  EXPECT_EQ(pf::GetDialogBaseUnits(t).y, 12);
}

TEST(ResourceDialog, MapDialogRect) {
  // x * 6 / 4 and y * 12 / 8, rounded to the nearest.
  const pf::RECT r = pf::MapDialogRect({7, 7, 50, 14});
  // The input is x, y, width and height, and the result holds edges, so right and bottom come from
  // 7 + 50 and 7 + 14. Halves round up.
  EXPECT_EQ(r.left, 11);    // 10.5
  EXPECT_EQ(r.top, 11);     // 10.5
  EXPECT_EQ(r.right, 86);   // 57 * 1.5 = 85.5
  EXPECT_EQ(r.bottom, 32);  // 21 * 1.5 = 31.5
  // With base units of 8 by 16 each dialog unit is two pixels both ways: 320 * 8 / 4 = 640 and 240
  // * 16 / 8 = 480.
  const pf::RECT big = pf::MapDialogRect({0, 0, 320, 240}, pf::GetDialogBaseUnits(12));
  EXPECT_EQ(big.Width(), 640);
  EXPECT_EQ(big.Height(), 480);
  // Negative units keep their sign: -4 * 6 / 4 is exactly -6, with no rounding involved.
  EXPECT_EQ(pf::DialogUnitsToPixelsX(-4), -6);
  EXPECT_EQ(pf::DialogUnitsToPixelsY(1), 2);  // 1.5 rounds up
}

TEST(ResourceDialog, RegisteredTemplateAndControls) {
  pf::DialogTemplate d;
  d.id = 700060;
  d.caption = "ログイン";
  d.rect = {0, 0, 186, 95};
  // The last two values of each entry are exStyle and className, as the lookups below show. Only
  // the custom control names a class.
  d.controls = {
      {1, pf::ControlKind::DefPushButton, "OK", {129, 7, 50, 14}, 0x00010000, 0, {}},
      {1000, pf::ControlKind::Edit, "", {50, 7, 70, 14}, 0, 0x200, {}},
      {1001, pf::ControlKind::Custom, "", {7, 30, 100, 50}, 0, 0, "KvGrid"},
  };
  pf::RegisterDialog(d);
  const pf::DialogTemplate* t = pf::FindDialogTemplate(700060);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->caption, "ログイン");
  // Checked with ASSERT because the following line dereferences the pointer, and FindControl
  // returns null for an id the dialog lacks.
  ASSERT_NE(t->FindControl(1000), nullptr);
  EXPECT_EQ(t->FindControl(1000)->exStyle, 0x200u);
  EXPECT_EQ(t->FindControl(1001)->className, "KvGrid");
  EXPECT_EQ(t->FindControl(2), nullptr);
  EXPECT_EQ(pf::FindDialogTemplate(700061), nullptr);
  EXPECT_STREQ(pf::ControlKindName(pf::ControlKind::ComboDropList), "ComboDropList");
}

// --- accelerators ----------------------------------------------------------------------------

TEST(ResourceAccelerator, Matching) {
  // Each entry holds flags, key and command. Without FVIRTKEY the key is a character. Both 'S'
  // entries differ only in Shift, so matching has to compare the modifiers exactly. Command
  // numbers start at 1 because 0 is the answer for no match.
  const pf::AccelEntry table[] = {
      {pf::FVIRTKEY | pf::FCONTROL, 'O', 1},
      {pf::FVIRTKEY | pf::FCONTROL | pf::FSHIFT, 'S', 2},
      {pf::FVIRTKEY | pf::FCONTROL, 'S', 3},
      {pf::FVIRTKEY, 0x70, 4},
      {pf::FVIRTKEY | pf::FALT, 0x73, 5},
      {0, 'b', 6},
      {pf::FALT, 'b', 7},
      {pf::FVIRTKEY | pf::FCONTROL, 0x6F, 8},  // Ctrl+keypad '/', whose code is the character 'o'
      {pf::FVIRTKEY, 0x75, 9},                 // F6, whose code is the character 'u'
      {pf::FVIRTKEY, 0x61, 10},                // keypad 1, whose code is the character 'a'
  };
  pf::RegisterAccelerators(700070, table);
  const auto* t = pf::FindAccelerators(700070);
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(t->size(), 10u);
  EXPECT_EQ(pf::FindAccelerators(700071), nullptr);

  struct Case {
    uint32_t key;
    bool isChar, ctrl, shift, alt;
    uint32_t cmd;
  };
  // Alt counts for characters as well: 'b' with Alt gives 7, so entry 6, which comes earlier in
  // the table, has to reject it.
  const Case cases[] = {
      {'O', false, true, false, false, 1},
      {'O', false, false, false, false, 0},  // Ctrl required
      {'O', false, true, true, false, 0},    // Shift must not be held either
      {'S', false, true, true, false, 2},
      {'S', false, true, false, false, 3},
      {0x70, false, false, false, false, 4},
      {0x73, false, false, false, true, 5},
      {0x73, false, false, false, false, 0},
      {'b', true, false, false, false, 6},
      {'b', true, true, true, false, 6},  // a character ignores Ctrl and Shift
      {'b', true, false, false, true, 7},
      {'B', true, false, false, false, 0},  // characters compare exactly
      {'B', false, false, false, false, 0},  // a key-down never matches a character entry
      {'O', true, true, false, false, 0},   // nor a character a virtual-key entry
      // Virtual-key codes compare exactly: the letter keys are not the keypad or F-keys.
      {0x6F, false, true, false, false, 8},
      {0x75, false, false, false, false, 9},
      {'U', false, false, false, false, 0},
      {'u', true, false, false, false, 0},
      {0x61, false, false, false, false, 10},
      {'A', false, false, false, false, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(pf::MatchAccelerator(*t, c.key, c.isChar, c.ctrl, c.shift, c.alt), c.cmd)
        << c.key << " char=" << c.isChar;
}

// --- BMP reader ------------------------------------------------------------------------------

void Put16(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  // BMP fields are little-endian, low byte first. Bits of v above the lower 16 are dropped, and
  // the two bytes must already exist in b.
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  // Built from two 16-bit halves, low half first: 0x12345678 is stored as 78 56 34 12.
  Put16(b, at, v & 0xFFFF);
  Put16(b, at + 2, v >> 16);
}

// A BMP of `pixels` (0xAARRGGBB, top row first). `masks` (R, G, B, A) make it BI_BITFIELDS.
std::vector<uint8_t> MakeBmp(int w, int h, int bpp, const std::vector<uint32_t>& pixels,
                             bool topDown = false, uint32_t infoSize = 40,
                             const std::vector<uint32_t>& masks = {}) {
  // Rows are padded to a multiple of four bytes: three 24-bit pixels take 9 bytes, and (9 + 3) / 4
  // * 4 makes a row of 12.
  const size_t stride = (static_cast<size_t>(w) * bpp / 8 + 3) / 4 * 4;
  // A 40-byte header has no room for masks, so the three colour masks follow it. A 124-byte header
  // holds them itself.
  const size_t extraMasks = (!masks.empty() && infoSize == 40) ? 12 : 0;
  // The 14-byte file header comes first, so pixels start at 54 for a plain 40-byte header, 66 with
  // masks after it and 138 for a 124-byte header.
  const size_t off = 14 + infoSize + extraMasks;
  // Filling with zeros leaves the row padding and the header fields that are not written below at
  // 0.
  std::vector<uint8_t> b(off + stride * static_cast<size_t>(h), 0);
  b[0] = 'B';
  b[1] = 'M';
  Put32(b, 2, static_cast<uint32_t>(b.size()));
  Put32(b, 10, static_cast<uint32_t>(off));
  Put32(b, 14, infoSize);
  Put32(b, 18, static_cast<uint32_t>(w));
  // A negative height marks rows stored from the top down. The cast keeps its two's complement
  // bits.
  Put32(b, 22, static_cast<uint32_t>(topDown ? -h : h));
  Put16(b, 26, 1);
  Put16(b, 28, static_cast<uint32_t>(bpp));
  Put32(b, 30, masks.empty() ? 0 : 3);
  // Offset 54 is right in both layouts: just after a 40-byte header, or 40 bytes into a longer
  // one. The bound on off keeps a fourth mask from running into the pixels when only 12 bytes were
  // reserved.
  for (size_t i = 0; i < masks.size() && 54 + 4 * i + 4 <= off; ++i)
    Put32(b, 54 + 4 * i, masks[i]);
  for (int y = 0; y < h; ++y) {
    // In a bottom-up file the top row is stored last: with two rows, y = 0 goes to row 1.
    const int row = topDown ? y : h - 1 - y;
    for (int x = 0; x < w; ++x) {
      const uint32_t p = pixels[static_cast<size_t>(y * w + x)];
      uint8_t* d = b.data() + off + stride * static_cast<size_t>(row) + static_cast<size_t>(x * bpp / 8);
      // Bytes are stored blue, green, red. The top byte of the pixel is written only at 32 bits
      // and is lost at 24.
      d[0] = static_cast<uint8_t>(p);
      d[1] = static_cast<uint8_t>(p >> 8);
      d[2] = static_cast<uint8_t>(p >> 16);
      if (bpp == 32) d[3] = static_cast<uint8_t>(p >> 24);
    }
  }
  return b;
}

// Three by two pixels, so that 24-bit rows need padding and a flipped picture or swapped channels
// would change the result. The full alpha is what the reader gives to pixels of files without
// alpha.
const std::vector<uint32_t> kPixels = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF,   // red green blue
                                       0xFFFFFFFF, 0xFF000000, 0xFF123456};  // white black other

TEST(ResourceBmp, ReadsValidFiles) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    bool hasAlpha;
    std::vector<uint32_t> expected;
  };
  // One half-transparent and one fully transparent pixel among opaque ones, so the fourth byte
  // clearly carries alpha.
  std::vector<uint32_t> alpha = kPixels;
  alpha[0] = 0x80FF0000;
  alpha[4] = 0x00000000;
  // Here the fourth byte is 0 in all pixels. The reader takes that as unused, not as fully
  // transparent, and returns opaque pixels with hasAlpha false.
  std::vector<uint32_t> noAlphaStored = kPixels;
  for (auto& p : noAlphaStored) p &= 0x00FFFFFF;
  const std::vector<uint32_t> argb = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
  const Case cases[] = {
      {"24 bottom-up (padded rows)", MakeBmp(3, 2, 24, kPixels), false, kPixels},
      {"24 top-down", MakeBmp(3, 2, 24, kPixels, true), false, kPixels},
      {"32 with alpha", MakeBmp(3, 2, 32, alpha), true, alpha},
      {"32 with the fourth byte unused", MakeBmp(3, 2, 32, noAlphaStored, true), false, kPixels},
      {"32 bitfields after a 40-byte header",
       MakeBmp(3, 2, 32, kPixels, false, 40, {0x00FF0000, 0x0000FF00, 0x000000FF}), false,
       kPixels},
      {"32 bitfields in a 124-byte header",
       MakeBmp(3, 2, 32, alpha, true, 124, argb), true, alpha},
  };
  for (const auto& c : cases) {
    auto img = pf::DecodeBmp(c.bytes);
    ASSERT_TRUE(img.has_value()) << c.name;
    EXPECT_EQ(img->width, 3) << c.name;
    // Holds for the top-down files too, whose stored height is -2.
    EXPECT_EQ(img->height, 2) << c.name;
    EXPECT_EQ(img->hasAlpha, c.hasAlpha) << c.name;
    EXPECT_EQ(img->pixels, c.expected) << c.name;
  }

  // Masks narrower than 8 bits are scaled up: 5-6-5 in a 32-bit pixel.
  auto b565 = MakeBmp(1, 1, 32, {0x0000F800 | 0x1F}, false, 40, {0xF800, 0x07E0, 0x001F});
  auto img = pf::DecodeBmp(b565);
  ASSERT_TRUE(img.has_value());
  // The pixel is 0xF81F: red and blue have all five bits set and scale from 31 to 255, green is 0,
  // and alpha is filled in as opaque.
  EXPECT_EQ(img->pixels[0], 0xFFFF00FFu);

  // The old 12-byte header (16-bit sizes, always bottom-up).
  std::vector<uint8_t> core(14 + 12 + 4, 0);
  core[0] = 'B';
  core[1] = 'M';
  // Pixels start at 14 + 12 = 26. The fields after the header size are two bytes each: width,
  // height, planes and bits per pixel.
  Put32(core, 10, 26);
  Put32(core, 14, 12);
  Put16(core, 18, 1);
  Put16(core, 20, 1);
  Put16(core, 22, 1);
  Put16(core, 24, 24);
  core[26] = 0x30;  // blue
  core[27] = 0x20;
  core[28] = 0x10;
  img = pf::DecodeBmp(core);
  ASSERT_TRUE(img.has_value());
  EXPECT_EQ(img->pixels[0], 0xFF102030u);

  // The last row's padding may be left out.
  auto shortPad = MakeBmp(3, 2, 24, kPixels);
  // The last row is 9 bytes of pixels and 3 of padding, so the cut removes only padding and leaves
  // 75 of the 78 bytes.
  shortPad.resize(shortPad.size() - 3);
  EXPECT_TRUE(pf::DecodeBmp(shortPad).has_value());
}

TEST(ResourceBmp, RefusesMalformedFiles) {
  // This file has 78 bytes: 54 of headers and two rows of 12. The truncation loop below stops at
  // 74, because 75 still holds the whole last row.
  const auto good = MakeBmp(3, 2, 24, kPixels);
  struct Case {
    const char* name;
    size_t at;
    int width;  // 2 or 4 bytes written
    uint32_t value;
  };
  // Each case changes a single field of a valid file, so the refusal can come only from that
  // field. INT32_MIN has no positive counterpart in 32 bits, and the huge height and the offset
  // 0xFFFFFFF0 would overflow 32-bit size sums.
  const Case cases[] = {
      {"signature", 0, 2, 0x4142},
      {"info size", 14, 4, 64},
      {"zero width", 18, 4, 0},
      {"negative width", 18, 4, 0xFFFFFFFF},
      {"zero height", 22, 4, 0},
      {"width past the limit", 18, 4, 16385},
      {"height of INT32_MIN", 22, 4, 0x80000000},
      {"huge height", 22, 4, 0x7FFFFFFF},
      {"two planes", 26, 2, 2},
      {"16 bits", 28, 2, 16},
      {"8 bits", 28, 2, 8},
      {"run-length compression", 30, 4, 1},
      {"bitfields with 24 bits", 30, 4, 3},
      {"pixels inside the header", 10, 4, 20},
      {"pixels past the end", 10, 4, 0xFFFFFFF0},
  };
  for (const auto& c : cases) {
    // A fresh copy for each case, so that changes do not add up.
    auto b = good;
    if (c.width == 2)
      Put16(b, c.at, c.value);
    else
      Put32(b, c.at, c.value);
    EXPECT_FALSE(pf::DecodeBmp(b).has_value()) << c.name;
  }
  // Every truncation short of the last row's pixels is refused.
  for (size_t n = 0; n + 3 < good.size(); ++n)
    EXPECT_FALSE(pf::DecodeBmp(std::span(good.data(), n)).has_value()) << n;

  // Bitfields: a zero or broken colour mask.
  auto zero = MakeBmp(1, 1, 32, {0}, false, 40, {0x00FF0000, 0, 0x000000FF});
  EXPECT_FALSE(pf::DecodeBmp(zero).has_value());
  auto split = MakeBmp(1, 1, 32, {0}, false, 40, {0x00F0F000, 0x0000000F, 0xFF000000});
  // The red mask 0x00F0F000 has two runs of bits with a gap between them, so it does not describe
  // one channel value.
  EXPECT_FALSE(pf::DecodeBmp(split).has_value());
  // A 40-byte header with bitfields needs its masks.
  auto noMasks = MakeBmp(1, 1, 32, {0});
  Put32(noMasks, 30, 3);
  // 54 header bytes and one 4-byte pixel make 58, while three masks after the header would need
  // 66.
  noMasks.resize(54 + 4);
  Put32(noMasks, 10, 54);
  EXPECT_FALSE(pf::DecodeBmp(noMasks).has_value());
}

TEST(ResourceBmp, LoadsRegisteredFiles) {
  // The process id keeps test programs running at the same time out of each other's directory.
  const auto dir = std::filesystem::temp_directory_path() /
                   ("kv_res_test_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir / "bitmaps");
  {
    const auto b = MakeBmp(3, 2, 24, kPixels);
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before anything reads it.
    std::ofstream(dir / "bitmaps" / "t.bmp", std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    // Begins with a valid signature, so the reader has to refuse it for what comes after.
    std::ofstream(dir / "bitmaps" / "bad.bmp", std::ios::binary) << "BMnot really";
  }
  const pf::ImageEntry bitmaps[] = {{700080, "bitmaps/t.bmp"}, {700081, "bitmaps/bad.bmp"},
                                    {700082, "bitmaps/missing.bmp"}};
  pf::RegisterBitmaps(bitmaps);
  // Held as a string of its own, so the old path can be restored after the directory has been
  // changed.
  const std::string old = pf::GetResourceDirectory();
  pf::SetResourceDirectory(dir.string());
  auto img = pf::LoadBitmapImage(700080);
  ASSERT_TRUE(img.has_value());
  EXPECT_EQ(img->pixels, kPixels);
  // A file that cannot be decoded, a file that does not exist and an id without an entry all give
  // an empty result.
  EXPECT_FALSE(pf::LoadBitmapImage(700081).has_value());
  EXPECT_FALSE(pf::LoadBitmapImage(700082).has_value());
  EXPECT_FALSE(pf::LoadBitmapImage(700083).has_value());  // not registered
  // This id is registered only as a bitmap, and the icon lookup does not fall back to the bitmap
  // table.
  EXPECT_FALSE(pf::LoadIconImage(700080).has_value());
  // The directory setting outlives this test, so it is put back before the temporary files are
  // removed.
  pf::SetResourceDirectory(old);
  std::filesystem::remove_all(dir);
}

}  // namespace
