// Letters bound as hotkeys, typed into the text fields of every window kind the program registers
// (each opened through its real template; a kind that cannot be opened fails): every letter and
// digit lands in the field as it does with nothing bound, nothing is sent and no box opens, while
// a function key and a Ctrl letter bound still translate from the same field. Then F6 and a
// Ctrl letter bound still send from every field of the stock box.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "charts/ChartCompareView.h"
#include "charts/ChartTickView.h"
#include "charts/ChartView.h"
#include "futures/FuturesDome.h"
#include "hotkeys/AccelOrderOb.h"
#include "hotkeys/AcceleratorManager.h"
#include "hotkeys/HotkeyKeys.h"
#include "hotkeys/HotkeyStartup.h"
#include "net/FieldHelpers.h"
#include "platform/ui/Input.h"
#include "platform/ui/Keys.h"
#include "platform/ui/controls/TextKeys.h"
#include "platform/ui/dlg/PropertySheet.h"
#include "platform/ui/doc/View.h"
#include "res/ResourceIds.h"
#include "shell/controls/KeyNames.h"
#include "shell/controls/SessionState.h"
#include "stockbox/StockBox.h"
#include "tests/appcore/AllKindsFixture.h"
#include "tests/support/HotkeyFiles.h"
#include "tests/support/Pump.h"
#include "tests/support/SendQueueDrain.h"
#include "trading/TradeEngine.h"

namespace {

// Short pieces, so that a field with a short limit still takes every character once.
const std::vector<std::string> kPieces = {"abcdefgh", "ijklmnop", "qrstuvwx", "yz", "ABCDEFGH",
                                          "IJKLMNOP", "QRSTUVWX", "YZ", "01234567", "89"};

class HotkeyFieldsTest : public all_kinds::AllKindsTest {
protected:
    void SetUp() override {
        AllKindsTest::SetUp();
        InitKeyNameTable();
        pf::ResetKeyboardState();
        ResetSessionState();
        subsystems_.CreateTradeEngine();
        g_MainConnected.store(1);
        g_LoginDataDone.store(1);
        g_ServerLock.store(0);
        g_ConfirmOrders.store(1);
        g_SelectedAccount.Set("ACC1");
        g_UserName.Set("trader1");
        SetAvailableRoutes({"ARCA", "CME", "CBOT"});
        // Every box and dialog is recorded and declined. The fixture's responder goes first: it
        // puts back the one before it when it goes, which would leave none answering.
        responder_.reset();
        responder_ = std::make_unique<pf::ScopedModalResponder>([this](pf::ModalRequest& r) -> pf::INT_PTR {
            modals_.push_back(r.kind == pf::ModalKind::MessageBox ? "box: " + r.text : "dialog");
            return r.kind == pf::ModalKind::MessageBox ? pf::IDNO : pf::IDCANCEL;
        });
        StartHotkeys(main_.get());
        GetAppAcceleratorManager()->SetKeyboardFilePath({});
    }
    void TearDown() override {
        CloseAll();
        ReleaseHotkeys();
        g_HotkeyOrderList.clear();
        AllKindsTest::TearDown();
        SetAvailableRoutes({});
        ResetSessionState();
        pf::ResetKeyboardState();
    }

    // On: every hotkey command on plain letters (and Shift letters and digits) as a trader who
    // trades from letter keys has them, F6 on STOCK BUY and Ctrl+U on FUTURE BUY (each key with a
    // template), Ctrl+S on STOCK SELL, Ctrl+Z on CANCEL LAST ORDER. Off: nothing bound.
    void Bind(bool on) {
        CAcceleratorManager* keys = GetAppAcceleratorManager();
        for (const HotkeyCommand& c : g_HotkeyCommands) keys->FindCommand(c.id)->RemoveUnlocked();
        g_HotkeyOrderList.clear();
        auto add = [&](uint16_t command, uint8_t flags, uint16_t key) {
            CAccelsOb accel(static_cast<uint8_t>(kKeyFlagVirtual | flags), key, false);
            keys->FindCommand(command)->AddKey(accel);
            auto t = test_support::AskLimitTemplate(accel.GetString());
            t->SetRoute("ARCA");
            g_HotkeyOrderList.push_back(std::move(t));
        };
        if (on) {
            size_t n = 0;
            const size_t count = std::size(g_HotkeyCommands);
            for (uint8_t m : {uint8_t{0}, kKeyFlagShift})
                for (uint16_t k = 'A'; k <= 'Z'; ++k) add(g_HotkeyCommands[n++ % count].id, m, k);
            for (uint16_t k = '0'; k <= '9'; ++k) add(g_HotkeyCommands[n++ % count].id, 0, k);
            add(ID_HK_STOCK_BUY, 0, pf::VK_F6);
            add(ID_HK_FUTURE_BUY, kKeyFlagCtrl, 'U');
            add(ID_HK_STOCK_SELL, kKeyFlagCtrl, 'S');
            add(ID_HK_CANCEL_LAST, kKeyFlagCtrl, 'Z');
        }
        ASSERT_TRUE(keys->UpdateFrameTable());
        g_HotkeysEnabled.store(on ? 1 : 0);
    }

    std::vector<std::string> TypeInto(pf::Wnd& field) {
        std::vector<std::string> out;
        pf::InputInjector in;
        for (const std::string& piece : kPieces) {
            field.SetWindowText("");
            field.SetFocus();
            in.TypeText(piece);
            loop_.PumpPending();
            out.push_back(field.GetWindowText());
        }
        return out;
    }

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
        for (size_t i = 0; i < fields.size(); ++i) {
            if (fields[i].sheet != nullptr) fields[i].sheet->SetActivePage(fields[i].page);
            loop_.PumpPending();
            pf::Wnd& field = *fields[i].wnd;
            const std::string name = where + " field " + std::to_string(i) + " (id " + std::to_string(field.GetDlgCtrlID()) + ")";
            Bind(false);
            const std::vector<std::string> plain = TypeInto(field);
            const auto plainFrames = test_support::DrainMainQueue();
            const size_t plainModals = modals_.size();
            Bind(true);
            const std::vector<std::string> bound = TypeInto(field);
            EXPECT_EQ(bound, plain) << name;
            EXPECT_EQ(test_support::DrainMainQueue(), plainFrames) << name;
            EXPECT_EQ(modals_.size(), plainModals) << name << ": " << (modals_.empty() ? "" : modals_.back());
            modals_.resize(plainModals);
            if (!field.IsWindow()) continue;
            EXPECT_EQ(Translated(field, 'U', false), (std::pair<uint16_t, uint32_t>{0, 0})) << name;
            EXPECT_EQ(Translated(field, pf::VK_F6, false), (std::pair<uint16_t, uint32_t>{ID_HK_STOCK_BUY, ID_HK_STOCK_BUY})) << name;
            EXPECT_EQ(Translated(field, 'U', true), (std::pair<uint16_t, uint32_t>{ID_HK_FUTURE_BUY, ID_HK_FUTURE_BUY})) << name;
            test_support::DrainMainQueue();
        }
        return static_cast<int>(fields.size());
    }

    // A field, and the page of a property sheet that shows it.
    struct Field {
        pf::Wnd* wnd;
        pf::PropertySheet* sheet;
        int page;
    };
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

    std::vector<std::string> modals_;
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
    ASSERT_EQ(box->SetSymbol("USMSFT", 0), 1);
    box->m_SymbolEdit.SetWindowText("MSFT");
    std::snprintf(box->m_Settings.route, sizeof box->m_Settings.route, "ARCA");
    const std::string quote = "\x01" "6MSFT,Q ,10.0000,10.5000,9.8000,10.1000,10.0000,9.9000,10.0000,5,7,120000,,,,,,,,,"
                              "Acme Corp,,,,10.0500,TUSD\x04" "\x03";
    short length = static_cast<short>(quote.size());
    box->OnServerMessage(quote.data(), &length, 0);
    ASSERT_TRUE(test_support::PumpUntil(loop_, [&] { return box->QuoteForOrders().ask == 10.0; }, 20000));
    Bind(true);
    g_ConfirmOrders.store(0);
    std::vector<Field> fields;
    Collect(frame, {}, fields);
    ASSERT_GE(fields.size(), 3u);
    for (const Field& f : fields) {
        const std::string name = "field id " + std::to_string(f.wnd->GetDlgCtrlID());
        for (const auto& [vk, mods] : {std::pair<pf::UINT, pf::UINT>{pf::VK_F6, pf::MOD_NONE}, {'S', pf::MOD_CONTROL}}) {
            test_support::DrainMainQueue();
            f.wnd->SetFocus();
            pf::InputInjector().PressKey(vk, mods);
            loop_.PumpPending();
            const auto sent = test_support::DrainMainQueue();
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
