#pragma once
// CTickerSettingsDlg: the print colours and filters of a print window (ticker, time and sales,
// position monitor, stock order box): which quotes and trades become rows (level 1 or level 2,
// bids, asks, trades, minimum size, price step, market-participant filter) and the nine row
// colours. The owner copies its settings into the members, runs the dialog and, on OK, copies
// them back and applies them; the dialog stores and sends nothing.
//
// With m_level2Choices 0 (the stock order box) the level radios, the level-2 colours and the
// participant filter are disabled.
#include <array>
#include <string>

#include "platform/ui/dlg/Dialog.h"
#include "res/ids/Prints.h"
#include "shell/controls/ColorPickerCombo.h"

class CTickerSettingsDlg : public pf::Dialog {
public:
    enum { IDD = IDD_TICKER_SETTINGS };
    static constexpr int kColorCount = 16;
    static constexpr int kPriceSteps = 99;
    // The colours the combos offer, in their item order.
    static const std::array<pf::COLORREF, kColorCount> kColorTable;

    explicit CTickerSettingsDlg(pf::Wnd* parent = nullptr);

    int m_level2Choices = 1;
    int m_priceStep = 1;          // cents, 1 to 99
    int m_showBids = 0;
    int m_showAsks = 0;
    int m_showTrades = 0;
    int m_level1 = 0;
    int m_level2 = 0;             // the opposite of m_level1 once the dialog has run
    int m_mmidAll = 0;
    int m_mmidEcnOnly = 0;
    int m_mmidExceptEcn = 0;
    int m_mmidOne = 0;
    std::string m_mmidText;
    int m_minSize = 0;
    pf::COLORREF m_colorAtAsk = 0;
    pf::COLORREF m_colorAtBid = 0;
    pf::COLORREF m_colorAboveAsk = 0;
    pf::COLORREF m_colorLevel2Bid = 0;
    pf::COLORREF m_colorLevel2Ask = 0;
    pf::COLORREF m_colorLevel1Bid = 0;
    pf::COLORREF m_colorBelowBid = 0;
    pf::COLORREF m_colorLevel1Ask = 0;
    pf::COLORREF m_colorBetween = 0;

    // The minimum size a text stands for: its first 19 characters read as an integer (leading
    // blanks and a sign allowed, anything after the digits ignored); 0 for no number.
    static int ReadMinSize(std::string_view text);

protected:
    bool OnInitDialog() override;
    void DoDataExchange(pf::DataExchange* pDX) override;
    void OnOK() override;

    void OnColorChange(pf::UINT id);
    void OnShowBid();
    void OnShowAsk();
    void OnShowTrade();
    void OnLevel1();
    void OnLevel2();
    void OnMinSizeChange();
    void OnMmidRadio(pf::UINT id);
    void OnMmidTextChange();
    void OnPriceStepChange();

    PF_DECLARE_MESSAGE_MAP()

private:
    struct ColorControl {
        pf::UINT id;
        pf::COLORREF CTickerSettingsDlg::*member;
    };
    static const std::array<ColorControl, 9> kColorControls;
    static const std::array<pf::UINT, 4> kMmidRadios;

    int* MmidMember(pf::UINT id);
    void SetCheck(pf::UINT id, int on);
    void EnableMmidText(bool enable);
    void ApplyLevelRadios();

    std::array<CColorPickerCombo, 9> m_colorCombos;
};
