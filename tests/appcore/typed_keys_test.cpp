// Typed text and hotkeys: with hotkeys on and the function keys, their Ctrl, Shift and Alt
// combinations and some Ctrl and Alt letters bound to order commands (each with a template),
// every printable character typed into every text field of the order windows, the trade
// manager and the hotkey dialogs lands in that field as it would with no hotkey bound: nothing
// is sent and no confirmation or dialog opens. Then a real F6 still runs STOCK BUY.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "appcore/HotkeyDialogs.h"
#include "eurobox/EuroBoxKinds.h"
#include "futures/FuturesKinds.h"
#include "hotkeys/AccelOrderOb.h"
#include "hotkeys/AcceleratorManager.h"
#include "hotkeys/HotkeyControls.h"
#include "hotkeys/HotkeyStartup.h"
#include "options/OptionKinds.h"
#include "net/FieldHelpers.h"
#include "platform/ui/Input.h"
#include "platform/ui/Keys.h"
#include "platform/ui/controls/Edit.h"
#include "platform/ui/controls/RichEditCtrl.h"
#include "platform/ui/dlg/Dialog.h"
#include "platform/ui/doc/Frame.h"
#include "platform/ui/doc/View.h"
#include "shell/ClientApp.h"
#include "shell/controls/KeyNames.h"
#include "stockbox/StockBox.h"
#include "stockbox/StockBoxKind.h"
#include "tests/support/DataWindowTest.h"
#include "tests/support/HotkeyFiles.h"
#include "trademgr/TradeMgrKinds.h"
#include "trading/TradeEngine.h"

namespace {

// Letters of both cases, digits, every sign of the keyboard, a space, and Japanese text that
// comes through the input path as characters. Typed in pieces, so that a field with a short
// limit still gets every character once.
const std::vector<std::string> kPieces = {
    "uvwxyz", "abcdef", "ghijkl", "mnopqr", "st", "UVWXYZ", "ABCDEF", "GHIJKL", "MNOPQR", "ST",
    "012345", "6789",   "`~!@#$", "%^&*()", "-_=+[{", "]}\\|;:", "'\",<.>", "/? ",   "株式注文", "ｶﾌﾞ",
};

struct Binding {
    uint16_t command;
    uint8_t flags;
    uint16_t key;
};

// The key texts that hold a template; every binding gets one.
std::vector<Binding> Bindings() {
    const uint16_t orders[] = {ID_HK_STOCK_BUY,        ID_HK_STOCK_SELL,        ID_HK_STOCK_SHORT_SELL,
                               ID_HK_STOCK_BID,        ID_HK_STOCK_OFFER,       ID_HK_STOCK_SHORT_OFFER,
                               ID_HK_STOCK_CANCEL_ALL, ID_HK_CANCEL_LAST,       ID_HK_FUTURE_BUY,
                               ID_HK_FUTURE_SELL,      ID_HK_STOCK_EXIT_ALL,    ID_HK_STOCK_SELL_ALL_LONGS,
                               ID_HK_STOCK_CANCEL_FIRST, ID_HK_QUICK_SHARE,     ID_HK_CANCEL_REPLACE};
    const uint8_t mods[] = {0, kKeyFlagCtrl, kKeyFlagShift, kKeyFlagAlt, kKeyFlagCtrl | kKeyFlagShift};
    std::vector<Binding> out;
    // As the user had them: F6 STOCK BUY, F7 CANCEL LAST ORDER, F8 STOCK CANCEL ALL ORDERS.
    out.push_back({ID_HK_STOCK_BUY, 0, pf::VK_F6});
    out.push_back({ID_HK_CANCEL_LAST, 0, pf::VK_F7});
    out.push_back({ID_HK_STOCK_CANCEL_ALL, 0, pf::VK_F8});
    size_t n = 0;
    for (uint8_t m : mods)
        for (uint16_t f = pf::VK_F1; f <= pf::VK_F12; ++f) {
            if (m == 0 && f >= pf::VK_F6 && f <= pf::VK_F8) continue;
            out.push_back({orders[n++ % std::size(orders)], m, f});
        }
    // Keypad keys, whose codes are those of lower-case letters, and Ctrl and Alt letters.
    for (uint16_t k = pf::VK_NUMPAD1; k <= pf::VK_NUMPAD9; ++k) out.push_back({orders[n++ % std::size(orders)], kKeyFlagCtrl, k});
    for (char c : {'U', 'V', 'W'}) {
        out.push_back({orders[n++ % std::size(orders)], kKeyFlagCtrl, static_cast<uint16_t>(c)});
        out.push_back({orders[n++ % std::size(orders)], kKeyFlagAlt, static_cast<uint16_t>(c)});
    }
    return out;
}

// Letters with and without Shift, digits and signs bound to order commands, as a trader who
// trades from letter keys has them.
std::vector<Binding> LetterBindings() {
    const uint16_t orders[] = {ID_HK_STOCK_BUY, ID_HK_STOCK_SELL, ID_HK_CANCEL_LAST, ID_HK_STOCK_CANCEL_ALL,
                               ID_HK_QUICK_SHARE, ID_HK_CANCEL_REPLACE, ID_HK_FUTURE_BUY};
    std::vector<Binding> out;
    size_t n = 0;
    for (uint8_t m : {uint8_t{0}, kKeyFlagShift}) {
        for (uint16_t k = 'A'; k <= 'Z'; ++k) out.push_back({orders[n++ % std::size(orders)], m, k});
        for (uint16_t k = '0'; k <= '9'; ++k) out.push_back({orders[n++ % std::size(orders)], m, k});
        for (uint16_t k : {pf::VK_SPACE, pf::VK_OEM_1, pf::VK_OEM_2, pf::VK_OEM_4, pf::VK_OEM_PERIOD, pf::VK_OEM_MINUS})
            out.push_back({orders[n++ % std::size(orders)], m, k});
    }
    return out;
}

// The text fields a user types into: visible, enabled, writable edits and rich edits that are
// not a password or a key-combination field.
void CollectFields(pf::Wnd* parent, std::vector<pf::Wnd*>& out) {
    for (pf::Wnd* w = parent->GetWindow(pf::GW_CHILD); w != nullptr; w = w->GetWindow(pf::GW_HWNDNEXT)) {
        auto* edit = dynamic_cast<pf::Edit*>(w);
        const bool text = (edit != nullptr && !edit->IsPassword() && dynamic_cast<CHotkeyEdit*>(edit) == nullptr) ||
                          dynamic_cast<pf::RichEditCtrl*>(w) != nullptr;
        if (text && w->IsWindowVisible() && w->IsWindowEnabled() && (w->GetStyle() & pf::ES_READONLY) == 0)
            out.push_back(w);
        CollectFields(w, out);
    }
}

class TypedKeysTest : public test_support::DataWindowTest {
protected:
    TypedKeysTest() : DataWindowTest(31905, "TypedKeysTest") {}
    void RegisterKinds() override {
        RegisterStockBoxKind();
        RegisterFuturesKinds();
        RegisterOptionKinds();
        RegisterEuroBoxKinds();
        RegisterTradeMgrKinds();
    }
    void SetUp() override {
        DataWindowTest::SetUp();
        InitKeyNameTable();
        pf::ResetKeyboardState();
        ResetSessionState();
        engine_ = std::make_unique<CTradeEngine>();
        g_TradeEngine = engine_.get();
        g_MainConnected.store(1);
        g_LoginDataDone.store(1);
        g_ServerLock.store(0);
        g_ConfirmOrders.store(1);
        g_SelectedAccount.Set("ACC1");
        g_UserName.Set("trader1");
        SetAvailableRoutes({"ARCA", "CME", "CBOT"});
        // Every modal call is recorded and cancelled.
        responder_.reset();
        responder_ = std::make_unique<pf::ScopedModalResponder>([this](pf::ModalRequest& r) -> pf::INT_PTR {
            if (act_ && r.dialog != nullptr && !inDialog_) {
                inDialog_ = true;
                act_(*r.dialog);
                inDialog_ = false;
                if (!r.dialog->IsEnded()) r.dialog->EndDialog(pf::IDCANCEL);
                return pf::kModalRunLoop;
            }
            modals_.push_back(r.kind == pf::ModalKind::MessageBox ? "box: " + r.text : "dialog");
            return r.kind == pf::ModalKind::MessageBox ? pf::IDNO : pf::IDCANCEL;
        });
        StartHotkeys(main_.get());
        GetAppAcceleratorManager()->SetKeyboardFilePath({});
        InstallHotkeyMakerDialog();
        InstallHotkeyConfigDialog();
    }
    void TearDown() override {
        ReleaseHotkeys();
        g_HotkeyOrderList.clear();
        DataWindowTest::TearDown();
        g_TradeEngine = nullptr;
        engine_.reset();
        SetAvailableRoutes({});
        ResetSessionState();
        pf::ResetKeyboardState();
    }

    // Binds every combination with a template (on) or none at all (off).
    void Bind(bool on) {
        CAcceleratorManager* keys = GetAppAcceleratorManager();
        for (const HotkeyCommand& c : g_HotkeyCommands) keys->FindCommand(c.id)->RemoveUnlocked();
        g_HotkeyOrderList.clear();
        if (on)
            for (const Binding& b : letters_ ? LetterBindings() : Bindings()) {
                CAccelsOb accel(static_cast<uint8_t>(kKeyFlagVirtual | b.flags), b.key, false);
                keys->FindCommand(b.command)->AddKey(accel);
                auto t = test_support::AskLimitTemplate(accel.GetString());
                t->SetRoute("ARCA");
                g_HotkeyOrderList.push_back(std::move(t));
            }
        ASSERT_TRUE(keys->UpdateFrameTable());
        g_HotkeysEnabled.store(on ? 1 : 0);
    }

    // What each piece of text becomes in the field, with nothing sent and nothing opened.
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

    // Types into every field of `top` with nothing bound, then with everything bound; the
    // field ends the same and nothing goes out. The number of fields checked.
    int CheckFields(pf::Wnd* top, const std::string& where) {
        std::vector<pf::Wnd*> fields;
        CollectFields(top, fields);
        for (size_t i = 0; i < fields.size(); ++i) {
            pf::Wnd& field = *fields[i];
            const std::string name = where + " field " + std::to_string(i) + " (id " +
                                     std::to_string(field.GetDlgCtrlID()) + ")";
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
        }
        return static_cast<int>(fields.size());
    }

    pf::Wnd* OpenView(WindowKind kind) {
        if (OpenWindowWithinLimit(kind) != 1) return nullptr;
        CWindowRegistry& reg = GetWindowRegistry(kind);
        pf::CsGuard g(reg.Lock());
        return reg.WindowAtLocked(0);
    }

    std::unique_ptr<CTradeEngine> engine_;
    std::vector<std::string> modals_;
    std::function<void(pf::Dialog&)> act_;
    bool inDialog_ = false;
    bool letters_ = false;   // bind letter keys in place of the function keys
};

TEST_F(TypedKeysTest, TextTypedIntoTheOrderWindowsLandsInItsFieldAndSendsNothing) {
    const WindowKind kinds[] = {WindowKind::Stocks,         WindowKind::Futures,  WindowKind::FuturesDome,
                                WindowKind::OptionOrderBox, WindowKind::Options,  WindowKind::Euronext,
                                WindowKind::Xetra,          WindowKind::TradeManager};
    int total = 0;
    for (WindowKind kind : kinds) {
        pf::Wnd* view = OpenView(kind);
        ASSERT_NE(view, nullptr) << static_cast<int>(kind);
        test_support::DrainMainQueue();
        auto* asView = dynamic_cast<pf::View*>(view);
        pf::Wnd* frame = asView != nullptr ? asView->GetParentFrame() : nullptr;
        total += CheckFields(frame != nullptr ? frame : view, "kind " + std::to_string(static_cast<int>(kind)));
    }
    EXPECT_GE(total, 10);

    // The stock box's fields took everything typed; a real F6 still buys.
    auto* box = dynamic_cast<CStockBox*>(OpenView(WindowKind::Stocks));
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(box->SetSymbol("USMSFT", 0), 1);
    box->m_SymbolEdit.SetWindowText("MSFT");
    std::snprintf(box->m_Settings.route, sizeof box->m_Settings.route, "ARCA");
    const std::string quote = "\x01" "6MSFT,Q ,10.0000,10.5000,9.8000,10.1000,10.0000,9.9000,10.0000,5,7,120000,,,,,,,,,"
                              "Acme Corp,,,,10.0500,TUSD\x04" "\x03";
    short length = static_cast<short>(quote.size());
    box->OnServerMessage(quote.data(), &length, 0);
    ASSERT_TRUE(PumpUntil([&] { return box->QuoteForOrders().ask == 10.0; }));
    Bind(true);
    g_ConfirmOrders.store(0);
    test_support::DrainMainQueue();
    box->m_SymbolEdit.SetFocus();
    pf::InputInjector().PressKey(pf::VK_F6);
    const auto sent = test_support::DrainMainQueue();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_NE(sent[0].find("MSFT"), std::string::npos) << sent[0];
    EXPECT_TRUE(modals_.empty()) << modals_.front();
}

TEST_F(TypedKeysTest, LettersBoundAsHotkeysLandInTheOptionAndEuroFields) {
    letters_ = true;
    const WindowKind kinds[] = {WindowKind::Options, WindowKind::Euronext, WindowKind::Xetra};
    for (WindowKind kind : kinds) {
        pf::Wnd* view = OpenView(kind);
        ASSERT_NE(view, nullptr) << static_cast<int>(kind);
        test_support::DrainMainQueue();
        auto* asView = dynamic_cast<pf::View*>(view);
        pf::Wnd* frame = asView != nullptr ? asView->GetParentFrame() : nullptr;
        EXPECT_GE(CheckFields(frame != nullptr ? frame : view, "kind " + std::to_string(static_cast<int>(kind))), 2)
            << static_cast<int>(kind);
    }
}

TEST_F(TypedKeysTest, TextTypedIntoTheHotkeyDialogsLandsInItsField) {
    int total = 0;
    act_ = [&](pf::Dialog& dlg) { total += CheckFields(&dlg, "hotkey maker"); };
    RunHotkeyMakerCommand(main_.get());
    const int maker = total;
    EXPECT_GE(maker, 2);   // the name and the script
    act_ = [&](pf::Dialog& dlg) {
        // The template's fields open once a key is being defined; here they are opened directly.
        for (pf::Wnd* w = dlg.GetWindow(pf::GW_CHILD); w != nullptr; w = w->GetWindow(pf::GW_HWNDNEXT))
            if (dynamic_cast<pf::Edit*>(w) != nullptr) w->EnableWindow(true);
        total += CheckFields(&dlg, "hotkey configuration");
    };
    RunHotkeyConfigurationCommand(main_.get());
    EXPECT_GT(total, maker);
    EXPECT_TRUE(modals_.empty()) << modals_.front();
}

}  // namespace
