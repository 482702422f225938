// The system's own tables as the program registers them.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/ui/Resource.h"
#include "platform/ui/ResourceBitmap.h"
#include "res/ResourceIds.h"
#include "res/Resources.h"

namespace {

class ResTables : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Registering twice must not register anything twice.
    int duplicates = 0;
    auto old = pf::SetDuplicateResourceHandler([&](pf::ResourceKind, uint32_t) { ++duplicates; });
    res::RegisterAll();
    res::RegisterAll();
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
  for (uint32_t id = AFX_IDP_ARCH_NONE; id <= AFX_IDP_ARCH_BADSCHEMA; ++id)
    EXPECT_NE(pf::LoadString(id).find("%1"), std::string::npos) << id;
  EXPECT_EQ(pf::FormatString(IDS_RES_DEMO_ORDER, "7203", 100), "7203 を 100 株注文しました。");
  EXPECT_EQ(pf::FormatString(IDS_RES_DEMO_PRICE, 1234.5), "価格: 1234.50 円");
}

TEST_F(ResTables, DemoDialogHasEveryControlKind) {
  const pf::DialogTemplate* d = pf::FindDialogTemplate(IDD_RES_DEMO);
  ASSERT_NE(d, nullptr);
  std::set<pf::ControlKind> kinds;
  std::set<uint32_t> ids;
  const pf::RECT client = pf::MapDialogRect(d->rect, pf::GetDialogBaseUnits(*d));
  for (const auto& c : d->controls) {
    kinds.insert(c.kind);
    if (c.id != pf::IDC_STATIC) {
      EXPECT_TRUE(ids.insert(c.id).second) << "control id twice " << c.id;
    }
    // Every control lies inside the client area.
    const pf::RECT r = pf::MapDialogRect(c.rect, pf::GetDialogBaseUnits(*d));
    EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= client.right && r.bottom <= client.bottom)
        << c.id;
  }
  EXPECT_EQ(kinds.size(), static_cast<size_t>(pf::ControlKind::Custom) + 1);
  EXPECT_EQ(d->FindControl(IDC_RES_DEMO_FIRST + 21)->className, "KvGrid");
  EXPECT_EQ(client.Width(), 480);   // 320 units at 6 px per 4
  EXPECT_EQ(client.Height(), 360);  // 240 units at 12 px per 8
  const pf::DialogTemplate* form = pf::FindDialogTemplate(IDD_RES_DEMO_FORM);
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(form->isForm);
}

TEST_F(ResTables, DemoMenuAcceleratorsAndDocString) {
  pf::Menu m;
  ASSERT_TRUE(m.LoadMenu(IDR_RES_DEMO));
  ASSERT_EQ(m.GetMenuItemCount(), 4);
  EXPECT_EQ(pf::SplitMenuText(m.GetMenuString(0, pf::MF_BYPOSITION)).mnemonic, "f");
  EXPECT_EQ(m.GetMenuState(ID_RES_DEMO_TOOLBAR, 0), pf::MF_CHECKED);
  EXPECT_EQ(m.GetMenuState(ID_RES_DEMO_EXPORT_CHART, 0), pf::MF_GRAYED);
  EXPECT_EQ(m.GetSubMenu(0)->GetDefaultItem(false), ID_RES_DEMO_OPEN);
  EXPECT_EQ(m.GetMenuState(3, pf::MF_BYPOSITION) & pf::MF_RIGHTJUSTIFY, pf::MF_RIGHTJUSTIFY);

  // The accelerator text shown in the menu and the table agree.
  const auto* accel = pf::FindAccelerators(IDR_RES_DEMO);
  ASSERT_NE(accel, nullptr);
  EXPECT_EQ(pf::SplitMenuText(m.GetMenuString(ID_RES_DEMO_SELL, 0)).accelerator, "Ctrl+Shift+S");
  EXPECT_EQ(pf::MatchAccelerator(*accel, 'S', false, true, true, false), ID_RES_DEMO_SELL);
  EXPECT_EQ(pf::MatchAccelerator(*accel, 'S', false, true, false, false), ID_RES_DEMO_SAVE);
  EXPECT_EQ(pf::MatchAccelerator(*accel, 'b', true, false, false, false), ID_RES_DEMO_BUY);

  std::string s;
  ASSERT_TRUE(pf::GetDocString(IDR_RES_DEMO, pf::filterExt, s));
  EXPECT_EQ(s, ".kvd");
  ASSERT_TRUE(pf::GetDocString(IDR_RES_DEMO, pf::windowTitle, s));
  EXPECT_EQ(s, "");
}

TEST_F(ResTables, BitmapAndIconFiles) {
  const std::string old = pf::GetResourceDirectory();
  pf::SetResourceDirectory(KV_SOURCE_DIR "/res");
  const pf::Bitmap bmp = pf::LoadBitmapResource(IDB_RES_DEMO);
  ASSERT_FALSE(bmp.IsNull());
  ASSERT_EQ(bmp.Width(), 3);
  ASSERT_EQ(bmp.Height(), 2);
  EXPECT_EQ(bmp.Pixels()[0], pf::RGB(255, 0, 0));
  EXPECT_EQ(bmp.Pixels()[5], pf::RGB(255, 0, 0));
  const auto icon = pf::LoadIconImage(IDI_RES_DEMO);
  ASSERT_TRUE(icon.has_value());
  EXPECT_TRUE(icon->hasAlpha);
  EXPECT_EQ(icon->pixels[3], 0x800000FFu);
  EXPECT_TRUE(pf::LoadIconResource(IDI_RES_DEMO).Width() == 2);
  pf::SetResourceDirectory(old);
}

}  // namespace
