#pragma once
// Three small modal dialogs of the chart windows:
// - CDualAxisDlg ("２軸チャート "): the two tickers of a dual-axis or comparison chart;
// - CTickerListDlg ("ティッカーリスト"): shows or hides each ticker of a compare chart window,
//   one check box per ticker made at run time; the choices go back to the window however the
//   dialog is closed;
// - CTickChartConfigDlg ("ティックチャートコンフィギュア..."): ticks per candle of a tick chart.
//
// Threading: the user-interface thread.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/controls/Button.h"
#include "platform/ui/dlg/Dialog.h"

// ---- "２軸チャート " -----------------------------------------------------------------------------
// OK needs two tickers that differ (without regard to case); both come back in upper case.
// Empty ones keep the dialog open silently; equal ones select the second ticker for correction.
class CDualAxisDlg : public pf::Dialog {
public:
    enum { IDD = 256 };
    explicit CDualAxisDlg(pf::Wnd* parent = nullptr);

    std::string title = "Dual Axis Chart";
    std::string ticker1;
    std::string ticker2;

    // ASCII letters raised; other characters (multibyte ones whole) kept.
    static std::string ToUpperTicker(const std::string& s);

protected:
    bool OnInitDialog() override;
    void DoDataExchange(pf::DataExchange* pDX) override;
    void OnOK() override;
};

// ---- "ティッカーリスト" ---------------------------------------------------------------------------
// One ticker of the list, in the record layout the compare window hands over (padding-free,
// zero-filled names).
struct TickerListEntry {
    char name[64] = {};
    int32_t shown = 0;
};

// What the ticker list hands its choices back to (the compare chart window).
class ITickerListOwner {
public:
    virtual ~ITickerListOwner() = default;
    virtual void ApplyTickerVisibility(const TickerListEntry* entries, int count) = 0;
};

class CTickerListDlg : public pf::Dialog {
public:
    enum { IDD = 264 };
    static constexpr int kMaxTickers = 10;
    static constexpr pf::UINT kFirstCheckId = 34817;   // 0x8801 + i for ticker i

    explicit CTickerListDlg(pf::Wnd* parent = nullptr);

    // Copies up to kMaxTickers entries (a count outside 0..kMaxTickers is clamped); names are
    // cut to fit and always terminated.
    void SetTickers(const TickerListEntry* entries, int count);

    ITickerListOwner* owner = nullptr;
    std::array<TickerListEntry, kMaxTickers> tickers{};
    int tickerCount = 0;
    std::array<pf::HWND, kMaxTickers> checkBoxes{};

protected:
    bool OnInitDialog() override;
    void OnDestroy() override;

private:
    std::vector<std::unique_ptr<pf::Button>> boxes_;
};

// ---- "ティックチャートコンフィギュア..." -----------------------------------------------------------
// Any text is accepted here; the tick chart takes it only when it is a number above 0.
class CTickChartConfigDlg : public pf::Dialog {
public:
    enum { IDD = 255 };
    explicit CTickChartConfigDlg(pf::Wnd* parent = nullptr);

    std::string ticksText;

protected:
    void DoDataExchange(pf::DataExchange* pDX) override;
};
