#pragma once
// CVWAPCalculation: the VWAP calculator ("VWAP 計算表"). The user enters a stock or futures
// symbol and picks a date and time range; "計算" asks the chart server for the volume-weighted
// average price over it and the window shows the value the server answers. Nothing is
// subscribed and no file is written.
//
// Threading: the window belongs to the user-interface thread. OnServerMessage runs on the
// dispatcher thread under the VWAP registry's lock: it compares the reply's symbol with the
// window's key (under the key's lock) and only copies a matching reply into the ring, then
// posts WM_SERVER_DATA; OnServerData drains the ring on the user-interface thread.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/Clock.h"
#include "platform/ui/controls/ControlTypes.h"
#include "quotes/VWAPCalculationDoc.h"
#include "shell/controls/FormViewUpdateWnd.h"
#include "shell/controls/MessageRing.h"
#include "shell/controls/SymbolEdit.h"

namespace pf { class DateTimeCtrl; }

// ---- the pieces of the request and the reply ----

// Whole days (seconds / 86,400, truncated) from `start` back to `now`; negative for a start in
// the future.
int64_t VwapWholeDaysBack(const pf::SYSTEMTIME& start, const pf::LocalDateTime& now);
// SOH "H" kind digit, key, ",YYYYMMDD,HHMMSS,YYYYMMDD,HHMMSS" ETX: the dates of `startDate`
// and `endDate`, the times of `startTime` and `endTime`. nullopt for a key a frame cannot carry
// (empty, too long, a separator or control byte in it) or a kind digit other than 1 or 2.
std::optional<std::string> ComposeVwapRequest(int kindDigit, std::string_view key, const pf::SYSTEMTIME& startDate,
                                              const pf::SYSTEMTIME& startTime, const pf::SYSTEMTIME& endDate,
                                              const pf::SYSTEMTIME& endTime);
// Comma field `n` of a chart-server message counted from byte 3 (field 0 the symbol), up to a
// comma, NUL, ETX or the end, cut to `maxChars`. Empty when the message is shorter.
std::string VwapReplyField(const char* message, int length, int n, size_t maxChars);

class CVWAPCalculation : public CFormViewUpdateWnd {
    PF_DECLARE_MESSAGE_MAP()
public:
    static constexpr const char* kKindName = "VWAPCalculation";
    static constexpr int kRingSlots = CMessageRing::kCapacityVWAP;
    static constexpr size_t kMaxKeyChars = 20;
    static constexpr size_t kMaxResultChars = 30;
    static constexpr size_t kMaxTypedChars = 60;
    static constexpr int64_t kMaxDaysBack = 7;

    CVWAPCalculation();
    ~CVWAPCalculation() override;

    CVWAPCalculationDoc* GetVWAPDoc() const;

    // ---- hooks ----
    int32_t SetSymbol(const char* symbolKey, int32_t instrumentType) override;
    void OnServerMessage(const char* message, short* length, int32_t source) override;

    // ---- commands ----
    void OnCalculate();
    void OnCloseButton();

    // ---- state for tests and the presenter ----
    CSymbolEdit& SymbolEntry() { return m_SymbolEdit; }
    pf::DateTimeCtrl* Picker(pf::UINT id) const;
    std::string GetSymbolKey() const;
    int32_t GetInstrumentType() const;
    std::string GetResultText() const;
    const std::shared_ptr<CMessageRing>& Ring() const { return m_pRing; }
    bool IsInitialised() const { return m_bInitialised.load(); }

protected:
    int OnCreate(pf::CREATESTRUCT* cs) override;
    void OnInitialUpdate() override;
    void OnDestroy() override;
    pf::LRESULT OnServerData(pf::WPARAM, pf::LPARAM);

private:
    // The stored picker values into the pickers, and back.
    void ShowPickers();
    void ReadPickers();
    void ApplyReply(const char* message, int length);

    CSymbolEdit m_SymbolEdit;
    std::shared_ptr<CMessageRing> m_pRing;
    std::atomic<bool> m_bInitialised{false};

    // Set by SetSymbol on the user-interface thread, read by OnServerMessage on the dispatcher.
    mutable std::mutex m_SymbolLock;
    std::string m_strSymbolKey;
    int32_t m_nInstrumentType = 0;

    // The four picker values (user-interface thread).
    pf::SYSTEMTIME m_StartDate, m_StartTime, m_EndDate, m_EndTime;
};
