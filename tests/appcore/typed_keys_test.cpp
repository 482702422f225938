// Typed text and hotkeys: with hotkeys on and the function keys, their Ctrl, Shift and Alt
// combinations and some Ctrl and Alt letters bound to order commands (each with a template),
// every printable character typed into every text field of the order windows, the trade
// manager and the hotkey dialogs lands in that field as it would with no hotkey bound: nothing
// is sent and no confirmation or dialog opens. Then a real F6 still runs STOCK BUY.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "appcore/HotkeyDialogs.h"
#include "eurobox/EuroBoxKinds.h"
#include "futures/FuturesKinds.h"
#include "hotkeys/HotkeyControls.h"
#include "options/OptionKinds.h"
#include "platform/ui/controls/Edit.h"
#include "platform/ui/controls/RichEditCtrl.h"
#include "platform/ui/doc/Frame.h"
#include "platform/ui/doc/View.h"
#include "shell/ClientApp.h"
#include "stockbox/StockBox.h"
#include "stockbox/StockBoxKind.h"
#include "tests/appcore/TypedKeysFixture.h"
#include "tests/support/DataWindowTest.h"
#include "trademgr/TradeMgrKinds.h"

namespace {

using typed_keys::Binding;
using typed_keys::Field;

// Letters of both cases, digits, every sign of the keyboard, a space, and Japanese text that
// comes through the input path as characters. Typed in pieces, so that a field with a short
// limit still gets every character once.
const std::vector<std::string> kPieces = {
    "uvwxyz", "abcdef", "ghijkl", "mnopqr", "st", "UVWXYZ", "ABCDEF", "GHIJKL", "MNOPQR", "ST",
    "012345", "6789",   "`~!@#$", "%^&*()", "-_=+[{", "]}\\|;:", "'\",<.>", "/? ",   "株式注文", "ｶﾌﾞ",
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
void CollectFields(pf::Wnd* parent, std::vector<Field>& out) {
    for (pf::Wnd* w = parent->GetWindow(pf::GW_CHILD); w != nullptr; w = w->GetWindow(pf::GW_HWNDNEXT)) {
        auto* edit = dynamic_cast<pf::Edit*>(w);
        const bool text = (edit != nullptr && !edit->IsPassword() && dynamic_cast<CHotkeyEdit*>(edit) == nullptr) ||
                          dynamic_cast<pf::RichEditCtrl*>(w) != nullptr;
        if (text && w->IsWindowVisible() && w->IsWindowEnabled() && (w->GetStyle() & pf::ES_READONLY) == 0)
            out.push_back({w});
        CollectFields(w, out);
    }
}

class TypedKeysTest : public typed_keys::TypedKeysFixture<test_support::DataWindowTest> {
protected:
    TypedKeysTest() : TypedKeysFixture(31905, "TypedKeysTest") {
        pieces_ = kPieces;
        bound_ = Bindings();
    }
    void RegisterKinds() override {
        RegisterStockBoxKind();
        RegisterFuturesKinds();
        RegisterOptionKinds();
        RegisterEuroBoxKinds();
        RegisterTradeMgrKinds();
    }
    void SetUp() override {
        TypedKeysFixture::SetUp();
        InstallHotkeyMakerDialog();
        InstallHotkeyConfigDialog();
    }
    void StartTradeEngine() override {
        engine_ = std::make_unique<CTradeEngine>();
        g_TradeEngine = engine_.get();
    }
    void StopTradeEngine() override {
        g_TradeEngine = nullptr;
        engine_.reset();
    }

    // Types into every field of `top` with nothing bound, then with everything bound; the
    // field ends the same and nothing goes out. The number of fields checked.
    int CheckFields(pf::Wnd* top, const std::string& where) {
        std::vector<Field> fields;
        CollectFields(top, fields);
        return TypedKeysFixture::CheckFields(fields, where);
    }

    // The fields of a window of `kind` opened within its limit, checked; -1: none opened.
    int CheckKind(WindowKind kind) {
        pf::Wnd* view = OpenView(kind);
        if (view == nullptr) return -1;
        test_support::DrainMainQueue();
        auto* asView = dynamic_cast<pf::View*>(view);
        pf::Wnd* frame = asView != nullptr ? asView->GetParentFrame() : nullptr;
        return CheckFields(frame != nullptr ? frame : view, "kind " + std::to_string(static_cast<int>(kind)));
    }

    pf::Wnd* OpenView(WindowKind kind) {
        if (OpenWindowWithinLimit(kind) != 1) return nullptr;
        CWindowRegistry& reg = GetWindowRegistry(kind);
        pf::CsGuard g(reg.Lock());
        return reg.WindowAtLocked(0);
    }

    std::unique_ptr<CTradeEngine> engine_;
};

TEST_F(TypedKeysTest, TextTypedIntoTheOrderWindowsLandsInItsFieldAndSendsNothing) {
    const WindowKind kinds[] = {WindowKind::Stocks,         WindowKind::Futures,  WindowKind::FuturesDome,
                                WindowKind::OptionOrderBox, WindowKind::Options,  WindowKind::Euronext,
                                WindowKind::Xetra,          WindowKind::TradeManager};
    int total = 0;
    for (WindowKind kind : kinds) {
        const int fields = CheckKind(kind);
        ASSERT_GE(fields, 0) << static_cast<int>(kind);
        total += fields;
    }
    EXPECT_GE(total, 10);

    // The stock box's fields took everything typed; a real F6 still buys.
    auto* box = dynamic_cast<CStockBox*>(OpenView(WindowKind::Stocks));
    ASSERT_NE(box, nullptr);
    ASSERT_NO_FATAL_FAILURE(QuoteMsft(box));
    Bind(true);
    g_ConfirmOrders.store(0);
    const auto sent = PressIn(box->m_SymbolEdit, pf::VK_F6);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_NE(sent[0].find("MSFT"), std::string::npos) << sent[0];
    EXPECT_TRUE(modals_.empty()) << modals_.front();
}

TEST_F(TypedKeysTest, LettersBoundAsHotkeysLandInTheOptionAndEuroFields) {
    bound_ = LetterBindings();
    for (WindowKind kind : {WindowKind::Options, WindowKind::Euronext, WindowKind::Xetra}) {
        const int fields = CheckKind(kind);
        ASSERT_GE(fields, 0) << static_cast<int>(kind);
        EXPECT_GE(fields, 2) << static_cast<int>(kind);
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
