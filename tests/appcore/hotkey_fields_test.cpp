// Letters bound as hotkeys, typed into the text fields of every window kind the program registers
// (each opened through its real template; a kind that cannot be opened fails): every letter and
// digit lands in the field as it does with nothing bound, nothing is sent and no box opens, while
// a function key and a Ctrl letter bound still translate from the same field. Then F6 and a
// Ctrl letter bound still send from every field of the stock box.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "charts/ChartCompareView.h"
#include "charts/ChartTickView.h"
#include "charts/ChartView.h"
#include "futures/FuturesDome.h"
#include "hotkeys/HotkeyKeys.h"
#include "platform/ui/controls/TextKeys.h"
#include "platform/ui/doc/View.h"
#include "res/ResourceIds.h"
#include "shell/controls/SessionState.h"
#include "stockbox/StockBox.h"
#include "tests/appcore/AllKindsFixture.h"
#include "tests/appcore/TypedKeysFixture.h"

namespace {

using typed_keys::Field;

class HotkeyFieldsTest : public typed_keys::TypedKeysFixture<all_kinds::AllKindsTest> {
protected:
    void SetUp() override {
        // Short pieces, so that a field with a short limit still takes every character once.
        pieces_ = {"abcdefgh", "ijklmnop", "qrstuvwx", "yz", "ABCDEFGH", "IJKLMNOP", "QRSTUVWX", "YZ", "01234567", "89"};
        // Every hotkey command on plain letters (and Shift letters and digits) as a trader who
        // trades from letter keys has them, F6 on STOCK BUY and Ctrl+U on FUTURE BUY (each key
        // with a template), Ctrl+S on STOCK SELL, Ctrl+Z on CANCEL LAST ORDER.
        size_t n = 0;
        const size_t count = std::size(g_HotkeyCommands);
        for (uint8_t m : {uint8_t{0}, kKeyFlagShift})
            for (uint16_t k = 'A'; k <= 'Z'; ++k) bound_.push_back({g_HotkeyCommands[n++ % count].id, m, k});
        for (uint16_t k = '0'; k <= '9'; ++k) bound_.push_back({g_HotkeyCommands[n++ % count].id, 0, k});
        bound_.push_back({ID_HK_STOCK_BUY, 0, pf::VK_F6});
        bound_.push_back({ID_HK_FUTURE_BUY, kKeyFlagCtrl, 'U'});
        bound_.push_back({ID_HK_STOCK_SELL, kKeyFlagCtrl, 'S'});
        bound_.push_back({ID_HK_CANCEL_LAST, kKeyFlagCtrl, 'Z'});
        TypedKeysFixture::SetUp();
    }
    void TearDown() override {
        CloseAll();
        TypedKeysFixture::TearDown();
    }
    void StartTradeEngine() override { subsystems_.CreateTradeEngine(); }

    // The command a key-down aimed at `field` translates to on the windows' path and on the
    // frames' path (the same table); with `ctrl`, Ctrl is held.
    std::pair<uint16_t, uint32_t> Translated(pf::Wnd& field, pf::UINT vk, bool ctrl) {
        pf::InputInjector in(pf::InputInjector::Posted);
        if (ctrl) in.KeyDown(pf::VK_CONTROL);
        const pf::MSG msg{field.GetSafeHwnd(), pf::WM_KEYDOWN, vk, 0};
        const uint16_t window = CHotkeyKeys::Match(msg);
        const pf::AccelEntry* e = pf::TranslateKeyMessage(msg, GetAppAcceleratorManager()->GetFrameTable());
        if (ctrl) in.KeyUp(pf::VK_CONTROL);
        pf::ResetKeyboardState();
        loop_.PumpPending();
        return {window, e != nullptr ? e->cmd : 0u};
    }

    // Every text field `top` shows: what is typed lands as with nothing bound, nothing goes out
    // and nothing opens; F6 and Ctrl+U aimed at it still translate. The number of fields.
    int CheckFields(pf::Wnd& top, const std::string& where) {
        std::vector<Field> fields;
        Collect(&top, {}, fields);
        return TypedKeysFixture::CheckFields(fields, where, [this](pf::Wnd& field, const std::string& name) {
            EXPECT_EQ(Translated(field, 'U', false), (std::pair<uint16_t, uint32_t>{0, 0})) << name;
            EXPECT_EQ(Translated(field, pf::VK_F6, false), (std::pair<uint16_t, uint32_t>{ID_HK_STOCK_BUY, ID_HK_STOCK_BUY})) << name;
            EXPECT_EQ(Translated(field, 'U', true), (std::pair<uint16_t, uint32_t>{ID_HK_FUTURE_BUY, ID_HK_FUTURE_BUY})) << name;
            test_support::DrainMainQueue();
        });
    }

    // The fields `parent` shows, on every page of every property sheet in it.
    void Collect(pf::Wnd* parent, Field at, std::vector<Field>& out) {
        for (pf::Wnd* w : parent->GetChildren()) {
            if (auto* sheet = dynamic_cast<pf::PropertySheet*>(w); sheet != nullptr && w->IsWindowVisible()) {
                const int active = sheet->GetActiveIndex();
                for (int i = 0; i < sheet->GetPageCount(); ++i) {
                    sheet->SetActivePage(i);
                    loop_.PumpPending();
                    if (pf::Wnd* page = sheet->GetPage(i); page != nullptr && page->IsWindow()) Collect(page, {nullptr, sheet, i}, out);
                }
                sheet->SetActivePage(active);
                loop_.PumpPending();
                continue;
            }
            if (!w->IsWindowVisible()) continue;
            if (pf::TakesTypedText(w)) out.push_back({w, at.sheet, at.page});
            Collect(w, at, out);
        }
    }

    // A window of `kind` as the menu opens it: its frame, or null.
    pf::FrameWnd* OpenFrame(WindowKind kind) {
        const std::vector<pf::FrameWnd*> before = pf::FrameWnd::GetDocumentFrames();
        if (OpenNewWindow(GetWindowKindInfo(kind).kindName) != 1) return nullptr;
        for (pf::FrameWnd* f : pf::FrameWnd::GetDocumentFrames())
            if (std::find(before.begin(), before.end(), f) == before.end()) return f;
        return nullptr;
    }

    template <class T>
    static T* Find(pf::Wnd* parent) {
        for (pf::Wnd* w : parent->GetChildren()) {
            if (auto* t = dynamic_cast<T*>(w)) return t;
            if (T* t = Find<T>(w)) return t;
        }
        return nullptr;
    }

};

TEST_F(HotkeyFieldsTest, LettersBoundAsHotkeysLandInEveryFieldOfEveryKind) {
    std::map<WindowKind, int> fieldsOf;
    int templated = 0;
    for (int k = 0; k < kWindowKindCount; ++k) {
        const auto kind = static_cast<WindowKind>(k);
        const char* name = GetWindowKindInfo(kind).kindName;
        if (FindWindowKindTemplate(name) == nullptr) continue;
        ++templated;
        SCOPED_TRACE(name);
        pf::FrameWnd* frame = OpenFrame(kind);
        ASSERT_NE(frame, nullptr) << "no window opened";
        loop_.PumpPending();
        test_support::DrainMainQueue();
        modals_.clear();
        fieldsOf[kind] = CheckFields(*frame, name);
        CloseAll();
    }
    EXPECT_GE(templated, 30);
    // The windows a trader types quantities and prices into are among those checked.
    for (WindowKind kind : {WindowKind::Stocks, WindowKind::Futures, WindowKind::FuturesDome, WindowKind::TradeManager,
                            WindowKind::OptionOrderBox, WindowKind::Options, WindowKind::Euronext, WindowKind::Xetra})
        EXPECT_GE(fieldsOf[kind], 1) << GetWindowKindInfo(kind).kindName;
}

// From every field of the stock box, the bound F6 (STOCK BUY) and Ctrl+S (STOCK SELL) still
// send their orders.
TEST_F(HotkeyFieldsTest, AFunctionKeyAndACtrlLetterBoundStillSendFromEveryFieldOfTheStockBox) {
    pf::FrameWnd* frame = OpenFrame(WindowKind::Stocks);
    ASSERT_NE(frame, nullptr);
    auto* box = dynamic_cast<CStockBox*>(frame->GetActiveView());
    ASSERT_NE(box, nullptr);
    ASSERT_NO_FATAL_FAILURE(QuoteMsft(box));
    Bind(true);
    g_ConfirmOrders.store(0);
    std::vector<Field> fields;
    Collect(frame, {}, fields);
    ASSERT_GE(fields.size(), 3u);
    for (const Field& f : fields) {
        const std::string name = "field id " + std::to_string(f.wnd->GetDlgCtrlID());
        for (const auto& [vk, mods] : {std::pair<pf::UINT, pf::UINT>{pf::VK_F6, pf::MOD_NONE}, {'S', pf::MOD_CONTROL}}) {
            const auto sent = PressIn(*f.wnd, vk, mods);
            ASSERT_EQ(sent.size(), 1u) << name << " key " << vk;
            EXPECT_NE(sent[0].find("MSFT"), std::string::npos) << name << ": " << sent[0];
        }
        EXPECT_TRUE(modals_.empty()) << name << ": " << modals_.front();
    }
}

// Where a typed letter begins a symbol (the DOM's picker and window, the charts), a Ctrl letter
// is the trader's hotkey: the window leaves Ctrl+Z to the hotkey table and opens no symbol entry
// (on the DOM, bound to CANCEL LAST ORDER, it runs: the server lock makes it say so in a box);
// a plain letter, bound or not, begins the symbol.
TEST_F(HotkeyFieldsTest, ACtrlLetterIsTheHotkeysWhereALetterBeginsASymbol) {
    struct Place {
        WindowKind kind;
        std::function<pf::Wnd*(pf::FrameWnd&)> focus;
        std::function<bool(pf::FrameWnd&)> entryOpen;
        bool runs;   // the window itself handles CANCEL LAST ORDER
    };
    auto dome = [](pf::FrameWnd& f) { return Find<CFuturesDome>(&f); };
    const Place places[] = {
        {WindowKind::FuturesDome, [&](pf::FrameWnd& f) { return dome(f)->GetDlgItem(IDC_FD_PICKER); },
         [&](pf::FrameWnd& f) { return dome(f)->IsEntryActive(); }, true},
        {WindowKind::FuturesDome, [&](pf::FrameWnd& f) -> pf::Wnd* { return dome(f); },
         [&](pf::FrameWnd& f) { return dome(f)->IsEntryActive(); }, true},
        {WindowKind::Chart, [](pf::FrameWnd& f) -> pf::Wnd* { return Find<CChartView2>(&f); },
         [](pf::FrameWnd& f) { return Find<CChartView2>(&f)->SymbolEntryShown == 1; }, false},
        {WindowKind::ChartTickView, [](pf::FrameWnd& f) -> pf::Wnd* { return Find<CChartTickView>(&f); },
         [](pf::FrameWnd& f) { return Find<CChartTickView>(&f)->SymbolEntryShown == 1; }, false},
        {WindowKind::ChartCompareView, [](pf::FrameWnd& f) -> pf::Wnd* { return Find<CChartCompareView>(&f); },
         [](pf::FrameWnd& f) { return Find<CChartCompareView>(&f)->IsTyping(); }, false},
    };
    Bind(true);
    g_ServerLock.store(1);
    for (const Place& p : places) {
        SCOPED_TRACE(GetWindowKindInfo(p.kind).kindName);
        pf::FrameWnd* frame = OpenFrame(p.kind);
        ASSERT_NE(frame, nullptr);
        loop_.PumpPending();
        pf::Wnd* place = p.focus(*frame);
        ASSERT_NE(place, nullptr);
        ASSERT_FALSE(p.entryOpen(*frame));
        if (p.runs) {
            modals_.clear();
            place->SetFocus();
            pf::InputInjector().PressKey('Z', pf::MOD_CONTROL);
            loop_.PumpPending();
            EXPECT_EQ(modals_.size(), 1u) << "CANCEL LAST ORDER did not run";
        } else {
            // The chart's own look at the key leaves it to the walk that reaches the table.
            pf::InputInjector held(pf::InputInjector::Posted);
            held.KeyDown(pf::VK_CONTROL);
            pf::MSG ctrlZ{place->GetSafeHwnd(), pf::WM_KEYDOWN, 'Z', 0};
            EXPECT_FALSE(place->PreTranslateMessage(&ctrlZ));
            held.KeyUp(pf::VK_CONTROL);
            pf::ResetKeyboardState();
            loop_.PumpPending();
        }
        EXPECT_FALSE(p.entryOpen(*frame));
        place->SetFocus();
        pf::InputInjector().PressKey('N');
        loop_.PumpPending();
        EXPECT_TRUE(p.entryOpen(*frame));
        CloseAll();
    }
}

}  // namespace
