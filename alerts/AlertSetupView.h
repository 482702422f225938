#pragma once
// The alert setup window CAlertSetupView ("AlertSetupView", form 206): the account's general
// alerts (left group) and specific price and P&L alerts (right group), each a sorted list of
// names with add, edit, delete and delete-all buttons.
//
// The general commands build CAlertDefinition records with CGeneralAlertDlg and CAlertNameDlg,
// keep them in the trade engine's general list and send the general REQ_ALERT_SET / DELETE
// through the order gate, changing the list only for a request that went.
// The specific commands live in AlertSetupPriceAlerts.cpp; the window keeps what they need: the
// specific-alert dialog, the symbol key the dialog works on (the alert key), the last trade,
// bid, ask and currency received for that key, and the key of the alert being edited.
//
// Intake: trades ('2'), bids and asks ('3') and Level I ('6') of the alert key while the dialog
// subscribes it, and the trade engine's removal frame of a specific alert that fired or was
// cancelled in any window ("W,d,s").
// Nothing is written to a file.
//
// Threading: OnServerMessage runs on the dispatcher's or the trade engine's thread (with a
// registry or subscription lock held) and only copies into the ring; everything else runs on
// the user-interface thread, which drains the ring on WM_SERVER_DATA. The engine's alert lists
// are reached only through its locked accessors.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "shell/controls/FormViewUpdateWnd.h"
#include "shell/controls/MessageRing.h"
#include "trading/TradeEngine.h"

class CAlertSetupView;
class CSpecificAlertDlg;
class CAlertDefinition;
struct GeneralAlertValues;
namespace pf { class ListBox; }

// The specific-alert dialog of a window (defined with the dialog). Made at initial update.
std::unique_ptr<CSpecificAlertDlg> MakeSpecificAlertDlg(CAlertSetupView& owner);

// The quote the window keeps for its alert key.
struct AlertSetupQuote {
    static constexpr size_t kCurrencyChars = 7;

    double last = 0.0;
    double bid = 0.0;
    double ask = 0.0;
    std::string currency;   // from the key's last full Level I record; at most 7 characters
    // Whether a trade, a bid/ask or a Level I record of the key came since the key was set.
    bool received = false;
};

class CAlertSetupView : public CFormViewUpdateWnd {
    PF_DECLARE_MESSAGE_MAP()
public:
    static constexpr int kRingSlots = CMessageRing::kCapacityAlertSetup;
    static constexpr size_t kKeyChars = 49;         // the alert key and the previous key
    static constexpr size_t kFiredNameChars = 99;   // the name read from an alert's "W" frame

    CAlertSetupView();
    ~CAlertSetupView() override;

    // ---- intake ----
    // Copies the frame into the ring and posts WM_SERVER_DATA; returns at once.
    void OnServerMessage(const char* message, short* length, int32_t source) override;
    // One message as the drain takes it out (NUL-terminated or not; `length` bytes). False
    // when draining must stop until the next WM_SERVER_DATA ('*' or '$' status of the alert
    // key, after its message box). Public for the tests and the fuzz target.
    bool HandleFrame(const char* message, int length);
    // Drains the ring (the WM_SERVER_DATA handler's body); returns how many were handled.
    int Drain();
    // Messages not handled yet: in the ring, or taken out and waiting behind a stopped drain
    // (user-interface thread).
    int Pending() const;
    const std::shared_ptr<CMessageRing>& Ring() const { return ring_; }
    bool IsReady() const { return ready_.load(); }

    // ---- the two lists (form controls; null before the form exists) ----
    pf::ListBox* GeneralList() const;
    pf::ListBox* SpecificList() const;

    // ---- general alerts (buttons 33043..33046, 2259) ----
    void OnAddGeneralAlert();
    void OnEditGeneralAlert();
    void OnDeleteGeneralAlert();
    void OnDeleteAllGeneralAlerts();
    void OnSymbolList();

    // ---- specific alerts (alerts/AlertSetupPriceAlerts.cpp) ----
    void OnAddSpecificAlert();
    void OnEditSpecificAlert();
    void OnDeleteSpecificAlert();
    void OnDeleteAllSpecificAlerts();

    // ---- what the specific commands use ----
    // The window's one specific-alert dialog (made at initial update; valid while the window lives).
    CSpecificAlertDlg& SpecificDlg() const { return *specificDlg_; }
    bool HasSpecificDlg() const { return specificDlg_ != nullptr; }
    // The symbol key whose quote the window keeps; cut to kKeyChars. A different key forgets
    // the quote kept for the old one.
    const std::string& AlertKey() const { return alertKey_; }
    void SetAlertKey(std::string_view key);
    const AlertSetupQuote& Quote() const { return quote_; }
    void ResetQuote() { quote_ = AlertSetupQuote(); }
    // The key of the alert being edited or deleted (the unsubscription rule).
    const std::string& PreviousKey() const { return previousKey_; }
    void SetPreviousKey(std::string_view key);

    // ---- shared helpers ----
    // The order gate, asked before an alert's dialog opens; true after the box says why.
    bool RefusedByGate();
    // A message box captioned with the application title.
    void ShowBox(const std::string& text, unsigned flags);
    // The selected entry of a list box, empty (and false) without a selection.
    static bool SelectedText(const pf::ListBox* list, std::string& out);

    // ---- the general form values (the working copy between the dialogs and the request) ----
    const GeneralAlertValues& GeneralForm() const { return *generalForm_; }
    const std::string& GeneralName() const { return generalName_; }

protected:
    int OnCreate(pf::CREATESTRUCT* cs) override;
    void OnInitialUpdate() override;
    void OnDestroy() override;
    pf::LRESULT OnServerData(pf::WPARAM, pf::LPARAM);

private:
    // The removal frame of a fired or cancelled specific alert drops its row.
    void ApplyAlertFrame(const char* message, int length);
    bool HandleLevel1(const char* message, int length);
    // A general alert's set or delete through the order gate; false after the box says why it
    // did not go.
    // The set or delete of a general alert: the engine holds `after` (none: the alert is gone)
    // and the request goes through the gate; one that cannot go leaves the engine as it was and
    // says why.
    // A refused request ends `command` (when given) before its box: the command returns then.
    bool PostedOrSaid(const std::string& frame, const std::string& name, const std::optional<CAlertDefinition>& after,
                      CTradeEngine::CommandScope* command = nullptr);
    bool HoldsGeneralAlert(const std::string& name) const;

    std::shared_ptr<CMessageRing> ring_;
    std::atomic<bool> ready_{false};
    std::deque<std::string> held_;   // taken from the ring, not handled yet (user-interface thread)
    bool draining_ = false;
    std::unique_ptr<CSpecificAlertDlg> specificDlg_;
    std::unique_ptr<GeneralAlertValues> generalForm_;
    std::string generalName_;
    std::string alertKey_;
    std::string previousKey_;
    AlertSetupQuote quote_;

    // ---- specific alerts: private declarations of AlertSetupPriceAlerts.cpp ----
    // ---- end of the specific alerts' section ----
};
