#pragma once
// Typing into fields with keys bound as hotkeys, over either window fixture: a trader logged in
// with orders confirmed, every box and dialog recorded and declined (a dialog `act_` takes is
// run by it), the hotkeys started with nothing bound. The check: text typed into a field with
// the keys bound lands as it does with nothing bound, and sends and opens nothing.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "hotkeys/AccelOrderOb.h"
#include "hotkeys/AcceleratorManager.h"
#include "hotkeys/HotkeyStartup.h"
#include "net/FieldHelpers.h"
#include "platform/ui/Input.h"
#include "platform/ui/Keys.h"
#include "platform/ui/dlg/Dialog.h"
#include "platform/ui/dlg/ModalHost.h"
#include "platform/ui/dlg/PropertySheet.h"
#include "shell/controls/KeyNames.h"
#include "shell/controls/SessionState.h"
#include "stockbox/StockBox.h"
#include "tests/support/HotkeyFiles.h"
#include "tests/support/Pump.h"
#include "tests/support/SendQueueDrain.h"
#include "trading/TradeEngine.h"

namespace typed_keys {

struct Binding {
    uint16_t command;
    uint8_t flags;
    uint16_t key;
};

// A field, and the page of a property sheet that shows it (none: the field is always shown).
struct Field {
    pf::Wnd* wnd;
    pf::PropertySheet* sheet = nullptr;
    int page = 0;
};

template <class Base>
class TypedKeysFixture : public Base {
protected:
    using Base::Base;

    void SetUp() override {
        Base::SetUp();
        InitKeyNameTable();
        pf::ResetKeyboardState();
        ResetSessionState();
        StartTradeEngine();
        g_MainConnected.store(1);
        g_LoginDataDone.store(1);
        g_ServerLock.store(0);
        g_ConfirmOrders.store(1);
        g_SelectedAccount.Set("ACC1");
        g_UserName.Set("trader1");
        SetAvailableRoutes({"ARCA", "CME", "CBOT"});
        // The base's responder goes first, so that this one is the one installed.
        this->responder_.reset();
        this->responder_ = std::make_unique<pf::ScopedModalResponder>([this](pf::ModalRequest& r) -> pf::INT_PTR {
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
        StartHotkeys(this->main_.get());
        GetAppAcceleratorManager()->SetKeyboardFilePath({});
    }
    void TearDown() override {
        ReleaseHotkeys();
        g_HotkeyOrderList.clear();
        Base::TearDown();
        StopTradeEngine();
        SetAvailableRoutes({});
        ResetSessionState();
        pf::ResetKeyboardState();
    }
    virtual void StartTradeEngine() = 0;
    virtual void StopTradeEngine() {}

    // Binds every key of `bound_`, each with a template (on), or nothing at all (off).
    void Bind(bool on) {
        CAcceleratorManager* keys = GetAppAcceleratorManager();
        for (const HotkeyCommand& c : g_HotkeyCommands) keys->FindCommand(c.id)->RemoveUnlocked();
        g_HotkeyOrderList.clear();
        if (on)
            for (const Binding& b : bound_) {
                CAccelsOb accel(static_cast<uint8_t>(kKeyFlagVirtual | b.flags), b.key, false);
                keys->FindCommand(b.command)->AddKey(accel);
                auto t = test_support::AskLimitTemplate(accel.GetString());
                t->SetRoute("ARCA");
                g_HotkeyOrderList.push_back(std::move(t));
            }
        ASSERT_TRUE(keys->UpdateFrameTable());
        g_HotkeysEnabled.store(on ? 1 : 0);
    }

    // What each of `pieces_` becomes in the field, typed into it emptied.
    std::vector<std::string> TypeInto(pf::Wnd& field) {
        std::vector<std::string> out;
        pf::InputInjector in;
        for (const std::string& piece : pieces_) {
            field.SetWindowText("");
            field.SetFocus();
            in.TypeText(piece);
            this->loop_.PumpPending();
            out.push_back(field.GetWindowText());
        }
        return out;
    }

    // Types into each field with nothing bound, then with `bound_` bound: the field ends the
    // same, the same goes out and nothing more opens. `more` checks a field still open after.
    // The number of fields.
    int CheckFields(const std::vector<Field>& fields, const std::string& where,
                    const std::function<void(pf::Wnd&, const std::string&)>& more = {}) {
        for (size_t i = 0; i < fields.size(); ++i) {
            if (fields[i].sheet != nullptr) fields[i].sheet->SetActivePage(fields[i].page);
            this->loop_.PumpPending();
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
            if (more && field.IsWindow()) more(field, name);
        }
        return static_cast<int>(fields.size());
    }

    // The box on MSFT routed to ARCA, its quote in (ask 10).
    void QuoteMsft(CStockBox* box) {
        ASSERT_EQ(box->SetSymbol("USMSFT", 0), 1);
        box->m_SymbolEdit.SetWindowText("MSFT");
        std::snprintf(box->m_Settings.route, sizeof box->m_Settings.route, "ARCA");
        const std::string quote = "\x01" "6MSFT,Q ,10.0000,10.5000,9.8000,10.1000,10.0000,9.9000,10.0000,5,7,120000,,,,,,,,,"
                                  "Acme Corp,,,,10.0500,TUSD\x04" "\x03";
        short length = static_cast<short>(quote.size());
        box->OnServerMessage(quote.data(), &length, 0);
        ASSERT_TRUE(test_support::PumpUntil(this->loop_, [&] { return box->QuoteForOrders().ask == 10.0; }, 20000));
    }

    // What a key pressed in `field` sent.
    std::vector<std::string> PressIn(pf::Wnd& field, pf::UINT vk, pf::UINT mods = pf::MOD_NONE) {
        test_support::DrainMainQueue();
        field.SetFocus();
        pf::InputInjector().PressKey(vk, mods);
        this->loop_.PumpPending();
        return test_support::DrainMainQueue();
    }

    std::vector<Binding> bound_;
    std::vector<std::string> pieces_;
    std::vector<std::string> modals_;
    std::function<void(pf::Dialog&)> act_;
    bool inDialog_ = false;
};

}  // namespace typed_keys
