// The stock box's lifetime, start-up, message map, colours, context menu and keyboard.
#include "stockbox/StockBox.h"

#include <cstdio>
#include <cstring>

#include "books/EcnColorDlg.h"
#include "hotkeys/AcceleratorManager.h"
#include "hotkeys/HotkeyStartup.h"
#include "hotkeys/ScriptHotkeyList.h"
#include "net/LocalLinkServer.h"
#include "net/Subscriptions.h"
#include "ordertools/FontSettingsDlg.h"
#include "platform/ui/Resource.h"
#include "platform/ui/controls/ControlFactory.h"
#include "platform/ui/dlg/CommonDialogs.h"
#include "platform/ui/dlg/DataExchange.h"
#include "platform/ui/doc/Frame.h"
#include "res/ResourceIds.h"
#include "shell/ClientApp.h"
#include "shell/MarketHours.h"
#include "shell/PersistFrames.h"
#include "shell/WindowLinks.h"
#include "shell/controls/KeyNames.h"
#include "shell/controls/SessionState.h"
#include "shell/controls/WindowRegistry.h"
#include "stockbox/StockBoxDoc.h"
#include "trading/AccountRecord.h"
#include "trading/TradeEngine.h"

namespace {

// Runs a stock window's view from creation to destruction and routes its messages, commands and
// keys to their handlers. OnCreate fills the controls, installs the feed hooks and starts the
// feed. OnInitialUpdate then copies the document's settings into m_Settings and on to the controls
// and the feed, and opens the stored symbol last. Quote workers reach the box's fields mainly by
// posting feed events, which OnFeedEvent handles on the window's thread. Colour and font changes
// go to m_Settings, the document and the controls together. OnDestroy stops the feed before
// anything else is taken down.
constexpr pf::UINT WM_TITLE_UPDATE = pf::WM_USER + 839;

}  // namespace

// Several ids share one handler, such as the three font commands, or the buy and bid hotkeys. The
// share presets rely on consecutive message numbers: WM_EDIT_CTRL_NUMPAD1 plus 0 to 2 are presets
// 1 to 3, and WM_EDIT_CTRL_NUMPAD4 plus 0 to 5 are presets 4 to 9, so the numbers following each
// base must stay free for them.
PF_BEGIN_MESSAGE_MAP(CStockBox, CFormViewUpdateWnd)
    ON_MESSAGE(WM_SPLITTER_MOVED, OnSplitterMoved)
    ON_MESSAGE(WM_COLUMN_ORDER, OnColumnOrder)
    ON_MESSAGE(WM_COLUMN_WIDTHS, OnColumnWidths)
    ON_MESSAGE(WM_TITLE_UPDATE, OnTitleUpdate)
    ON_MESSAGE(CStockBox::kFeedEventMessage, OnFeedEvent)
    ON_COMMAND(ID_SB_FONTS, OnFonts)
    ON_COMMAND(ID_SB_FONTS2, OnFonts)
    ON_COMMAND(ID_SB_FONTS3, OnFonts)
    ON_COMMAND(ID_SB_COLORS, OnColors)
    ON_COMMAND(ID_SB_HIDE_CLOSED_MM, OnHideClosedMarketMakers)
    ON_UPDATE_COMMAND_UI(ID_SB_HIDE_CLOSED_MM, OnUpdateHideClosedMarketMakers)
    ON_COMMAND(ID_SB_HIDE_MARKET_DATA, OnHideMarketData)
    ON_UPDATE_COMMAND_UI(ID_SB_HIDE_MARKET_DATA, OnUpdateHideMarketData)
    ON_COMMAND(ID_SB_HIDE_ORDER_ENTRY, OnHideOrderEntry)
    ON_UPDATE_COMMAND_UI(ID_SB_HIDE_ORDER_ENTRY, OnUpdateHideOrderEntry)
    ON_COMMAND(ID_SB_HIDE_VWAP, OnHideVwap)
    ON_UPDATE_COMMAND_UI(ID_SB_HIDE_VWAP, OnUpdateHideVwap)
    ON_COMMAND(ID_SB_HIDE_LEVEL2, OnHideLevel2)
    ON_UPDATE_COMMAND_UI(ID_SB_HIDE_LEVEL2, OnUpdateHideLevel2)
    ON_COMMAND(ID_SB_NOTHING, OnNothing)
    ON_COMMAND(ID_SB_LEVEL2_SOURCES, OnLevel2Sources)
    ON_COMMAND(ID_SB_MMID_FILTER, OnMmidFilter)
    ON_COMMAND(ID_SB_TS_BACKCOLOR, OnTimeAndSalesBackColor)
    ON_COMMAND(ID_SB_TS_SETTINGS, OnTimeAndSalesSettings)
    ON_COMMAND(ID_SB_TS_COLUMNS, OnTimeAndSalesColumns)
    ON_COMMAND(ID_SB_TS_HIDE, OnHideTimeAndSales)
    ON_UPDATE_COMMAND_UI(ID_SB_TS_HIDE, OnUpdateHideTimeAndSales)
    ON_BN_CLICKED(IDC_SB_QTY_UP, OnQuantityUp)
    ON_BN_CLICKED(IDC_SB_QTY_DOWN, OnQuantityDown)
    ON_BN_CLICKED(IDC_SB_PRICE_UP, OnPriceUp)
    ON_BN_CLICKED(IDC_SB_PRICE_DOWN, OnPriceDown)
    ON_CBN_SELCHANGE(IDC_SB_ORDER_TYPE, OnOrderTypeChange)
    ON_CBN_SELCHANGE(IDC_SB_QUALIFIER, OnQualifierChange)
    ON_CBN_SELCHANGE(IDC_SB_ROUTE, OnRouteChange)
    ON_CBN_SELCHANGE(IDC_SB_TIF, OnTifChange)
    ON_CBN_SELCHANGE(IDC_SB_DISPLAY, OnDisplayChange)
    // order entry
    ON_BN_CLICKED(IDC_SB_BUY, OnBuy)
    ON_BN_CLICKED(IDC_SB_SELL, OnSell)
    ON_BN_CLICKED(IDC_SB_SHORT, OnShort)
    ON_BN_CLICKED(IDC_SB_CANCEL, OnCancelOrder)
    ON_BN_CLICKED(IDC_SB_STOP, OnStop)
    ON_BN_CLICKED(IDC_SB_RESERVE, OnReserve)
    ON_NOTIFY(pf::NM_DBLCLK, IDC_SB_BID_LIST, OnBidListDoubleClick)
    ON_NOTIFY(pf::NM_DBLCLK, IDC_SB_ASK_LIST, OnAskListDoubleClick)
    ON_COMMAND(ID_SB_ORDER_DEFAULTS, OnSetDefaults)
    ON_MESSAGE(WM_EDIT_KEY_UP, OnPriceKeyUp)
    ON_MESSAGE(WM_EDIT_KEY_DOWN, OnPriceKeyDown)
    ON_MESSAGE(WM_EDIT_KEY_RIGHT, OnPriceKeyRight)
    ON_MESSAGE(WM_EDIT_KEY_LEFT, OnPriceKeyLeft)
    ON_EN_CHANGE(IDC_SB_QUANTITY, OnQuantityChange)
    ON_EN_CHANGE(IDC_SB_MMID, OnMmidChange)
    ON_EN_SETFOCUS(IDC_SB_PRICE, OnPriceFocus)
    ON_EN_KILLFOCUS(IDC_SB_PRICE, OnPriceKillFocus)
    // (end of order entry)
    // hotkey orders
    ON_COMMAND(ID_SB_HK_BUY, OnHotkeyBuy)
    ON_COMMAND(ID_SB_HK_BID, OnHotkeyBuy)
    ON_COMMAND(ID_SB_HK_SELL, OnHotkeySell)
    ON_COMMAND(ID_SB_HK_OFFER, OnHotkeySell)
    ON_COMMAND(ID_SB_HK_SHORT_SELL, OnHotkeyShort)
    ON_COMMAND(ID_SB_HK_SHORT_OFFER, OnHotkeyShort)
    ON_COMMAND(ID_SB_HK_AUTO_SHORT, OnHotkeyAutoShort)
    ON_COMMAND(ID_SB_HK_STOP, OnStopHotkey)
    ON_COMMAND(ID_SB_HK_RESERVE, OnReserveHotkey)
    ON_COMMAND(ID_SB_HK_SELL_ALL_LONGS, OnSellAllLongs)
    ON_COMMAND(ID_SB_HK_BUY_ALL_SHORTS, OnBuyAllShorts)
    ON_COMMAND(ID_SB_HK_EXIT_ALL, OnExitAllPositions)
    ON_COMMAND(ID_SB_HK_CANCEL_LAST, OnCancelLastHotkey)
    ON_COMMAND(ID_SB_HK_CANCEL_FIRST, OnCancelFirstHotkey)
    ON_COMMAND(ID_SB_HK_CANCEL_BOX, OnCancelBoxOrdersHotkey)
    ON_COMMAND(ID_SB_HK_CANCEL_ALL, OnCancelAllHotkey)
    // view commands and order helpers
    ON_MESSAGE(CStockBox::kLinkIdRequest, OnLinkIdRequest)
    ON_MESSAGE(WM_LINK_SYMBOL, OnLinkSymbol)
    ON_COMMAND(ID_SB_COLOR_BAND, OnToggleColourBand)
    ON_UPDATE_COMMAND_UI(ID_SB_COLOR_BAND, OnUpdateToggleColourBand)
    ON_COMMAND(ID_SB_ALWAYS_ON_TOP, OnToggleAlwaysOnTop)
    ON_UPDATE_COMMAND_UI(ID_SB_ALWAYS_ON_TOP, OnUpdateToggleAlwaysOnTop)
    ON_MESSAGE(WM_EDIT_CTRL_NUMPAD1, OnSharesPreset1)
    ON_MESSAGE(WM_EDIT_CTRL_NUMPAD1 + 1, OnSharesPreset2)
    ON_MESSAGE(WM_EDIT_CTRL_NUMPAD1 + 2, OnSharesPreset3)
    ON_MESSAGE(WM_EDIT_CTRL_NUMPAD4, OnSharesPreset4)
    ON_MESSAGE(WM_EDIT_CTRL_NUMPAD4 + 1, OnSharesPreset5)
    ON_MESSAGE(WM_EDIT_CTRL_NUMPAD4 + 2, OnSharesPreset6)
    ON_MESSAGE(WM_EDIT_CTRL_NUMPAD4 + 3, OnSharesPreset7)
    ON_MESSAGE(WM_EDIT_CTRL_NUMPAD4 + 4, OnSharesPreset8)
    ON_MESSAGE(WM_EDIT_CTRL_NUMPAD4 + 5, OnSharesPreset9)
    ON_COMMAND(CStockBox::kQuickSharesCommand, OnQuickShares)
    ON_COMMAND(CStockBox::kCancelReplaceCommand, OnCancelReplaceHotkey)
    ON_COMMAND(ID_SB_ACCOUNT_SWITCH, OnSwitchAccount)
    // (end of view commands and order helpers)
    // (end of hotkey orders)
PF_END_MESSAGE_MAP()

pf::LRESULT CStockBox::OnLinkSymbol(pf::WPARAM wParam, pf::LPARAM lParam) {
    // The message carries a bare pointer to the symbol text, so the text has to stay alive until
    // this handler is done with it.
    const char* symbol = reinterpret_cast<const char*>(wParam);
    if (symbol == nullptr) return 1;
    const auto type = static_cast<int32_t>(lParam);
    // This box takes the symbol first and then passes it on with the same type, naming itself as
    // the source of the broadcast.
    ReceiveLinkedSymbol(symbol, type);
    BroadcastLinkSymbol(this, symbol, type);
    return 1;
}

// The feed receives a reference to a box that is still under construction. Its workers are started
// later, in OnCreate, once the window and the hooks exist.
CStockBox::CStockBox()
    : CFormViewUpdateWnd(IDD_STOCKBOX),
      m_Level1Participants{"CINN", "ADFN", "AMEX", "NYSE", "PACF", "CHIC", "NASD",
                           "PHIL", "BOST", "CBOE", "ILND", "INET", "ARCA"},
      m_Feed(*this),
      m_DropTarget("Stocks") {}

// For a box that had a window this is the second Stop, after the one in OnDestroy, so Stop has to
// accept a repeated call as well as one without an earlier Start.
CStockBox::~CStockBox() {
    // Normally stopped in OnDestroy; a box that never got a window stops here.
    m_Feed.Stop();
}

// Gives null when the view has no document or one of another class, so callers have to test the
// result before using it.
CStockBoxDoc* CStockBox::GetStockDoc() const { return dynamic_cast<CStockBoxDoc*>(GetDocument()); }

// Maps a template control id to the member object that stands for it, or null when the box keeps
// no member for that id. CreateFormControl depends on it: a control with a new member needs a case
// here, or the member never receives its window.
pf::Wnd* CStockBox::MemberControl(pf::UINT id) {
    switch (id) {
        case IDC_SB_HIGH: return &m_High;
        case IDC_SB_LOW: return &m_Low;
        case IDC_SB_PREVCLOSE: return &m_PrevClose;
        case IDC_SB_OPEN: return &m_Open;
        case IDC_SB_LAST: return &m_Last;
        case IDC_SB_NETCHANGE: return &m_NetChange;
        case IDC_SB_SIZES: return &m_Sizes;
        case IDC_SB_EXCHANGE: return &m_Exchange;
        case IDC_SB_VOLUME: return &m_Volume;
        case IDC_SB_VW: return &m_VwValue;
        case IDC_SB_QUANTITY: return &m_QuantityEdit;
        case IDC_SB_PRICE: return &m_PriceEdit;
        case IDC_SB_ORDER_TYPE: return &m_OrderTypeCombo;
        case IDC_SB_QUALIFIER: return &m_QualifierCombo;
        case IDC_SB_ROUTE: return &m_RouteCombo;
        case IDC_SB_DISPLAY: return &m_DisplayCombo;
        case IDC_SB_MMID: return &m_MmidEdit;
        case IDC_SB_BUY: return &m_BuyButton;
        case IDC_SB_SELL: return &m_SellButton;
        case IDC_SB_SHORT: return &m_ShortButton;
        case IDC_SB_STOP: return &m_StopButton;
        case IDC_SB_CANCEL: return &m_CancelButton;
        case IDC_SB_RESERVE: return &m_ReserveButton;
        case IDC_SB_TIF: return &m_TifCombo;
        case IDC_SB_TIF_PERIOD: return &m_TifPeriodEdit;
        case IDC_SB_ACCOUNT: return &m_AccountCombo;
        case IDC_SB_STATUS: return &m_StatusEdit;
        case IDC_SB_VWAP_LINE: return &m_VwapLine;
        case IDC_SB_BID_CAPTION: return &m_BidCaption;
        case IDC_SB_ASK_CAPTION: return &m_AskCaption;
        case IDC_SB_TS_CAPTION: return &m_TimeSalesCaption;
        case IDC_SB_BID_LIST: return &m_BidList;
        case IDC_SB_ASK_LIST: return &m_AskList;
        case IDC_SB_TIME_SALES: return &m_TimeSales;
        default: break;
    }
    // The level totals have consecutive ids, so the offset from the first id is the array index:
    // IDC_SB_LEVEL_TOTAL1 + 3 gives m_LevelTotals[3].
    if (id >= IDC_SB_LEVEL_TOTAL1 && id < IDC_SB_LEVEL_TOTAL1 + kLevelTotals) return &m_LevelTotals[id - IDC_SB_LEVEL_TOTAL1];
    return nullptr;
}

// Builds the control the template describes, then lets the matching member take over its window. A
// control without a member goes back to the caller, which then owns it. A null result therefore
// means either that creation failed or that a member has taken the control.
std::unique_ptr<pf::Wnd> CStockBox::CreateFormControl(const pf::ControlTemplate& item, const pf::RECT& pixelRect) {
    std::unique_ptr<pf::Wnd> made = pf::CreateControlFromTemplate(item, this, pixelRect);
    pf::Wnd* member = MemberControl(item.id);
    if (!made || member == nullptr) return made;
    // The member object takes the template control's place; the form keeps no second copy.
    member->ReplaceWindow(made.get());
    // The temporary object is destroyed on this return, so the member must not hold on to it after
    // ReplaceWindow.
    return nullptr;
}

// Moves values between the edit fields and the members in the direction dx asks for. Each range or
// length check belongs to the transfer just above it, so the pairs have to stay together. The
// price may be negative, while the quantity and the time-in-force period start at 0.
void CStockBox::DoDataExchange(pf::DataExchange* dx) {
    pf::DDX_Text(dx, static_cast<int>(IDC_SB_PRICE), m_dPrice);
    pf::DDV_MinMaxDouble(dx, m_dPrice, -99999999.0, 99999999.0);
    pf::DDX_Text(dx, static_cast<int>(IDC_SB_QUANTITY), m_Settings.quantity);
    pf::DDV_MinMaxInt(dx, m_Settings.quantity, 0, 2147483647);
    // The status line is read, never written back: the quote worker writes the events of the
    // box's orders into it at any time, and a copy taken earlier would cover them.
    if (dx->m_bSaveAndValidate) pf::DDX_Text(dx, static_cast<int>(IDC_SB_STATUS), m_strStatusText);
    pf::DDX_Text(dx, static_cast<int>(IDC_SB_MMID), m_strMmid);
    pf::DDV_MaxChars(dx, m_strMmid, 4);
    pf::DDX_Text(dx, static_cast<int>(IDC_SB_TIF_PERIOD), m_Settings.tifPeriod);
    pf::DDV_MinMaxInt(dx, m_Settings.tifPeriod, 0, 2147483647);
}

// Stores the typed share quantity and period in the document without a full data exchange. Each
// field stands alone: with "abc" as the quantity and "30" as the period, the period is stored, the
// document keeps its old quantity, and the quantity's field name is added to notTaken. Without a
// document nothing is stored or reported. m_Settings is not changed here.
void CStockBox::TakeTypedFields(std::vector<std::string>& notTaken) {
    CStockBoxDoc* doc = GetStockDoc();
    if (doc == nullptr) return;
    // The setter comes in as a member pointer, so both fields share one parse and one range, 0 to
    // 2147483647, the same limits as in DoDataExchange.
    const auto take = [&](const pf::Edit& edit, uint32_t fieldName, void (CStockBoxDoc::*set)(int)) {
        if (const auto v = pf::ParseIntegerText(edit.GetWindowText(), 0, 2147483647))
            (doc->*set)(static_cast<int>(*v));
        else
            notTaken.push_back(pf::LoadString(fieldName));
    };
    take(m_QuantityEdit, IDS_LAYOUT_FIELD_SHARES, &CStockBoxDoc::SetDefaultQuantity);
    take(m_TifPeriodEdit, IDS_LAYOUT_FIELD_TIF_PERIOD, &CStockBoxDoc::SetTifPeriod);
}

// ---------------------------------------------------------------- creation and destruction

int CStockBox::OnCreate(pf::CREATESTRUCT* cs) {
    // The base class comes first, and its failure is passed on as -1 before the box registers
    // itself or starts the feed.
    if (CFormViewUpdateWnd::OnCreate(cs) == -1) return -1;
    // The symbol field is created in code and has no case in MemberControl, unlike the controls
    // that take their windows from the form template.
    m_SymbolEdit.Create(this, GetClientRect(), IDC_SB_SYMBOL,
                        pf::WS_CHILD | pf::WS_VISIBLE | pf::WS_BORDER | pf::WS_TABSTOP | pf::ES_AUTOHSCROLL |
                            pf::ES_WANTRETURN);
    m_SymbolEdit.SetView(this);
    RegisterInKindOrClose(WindowKind::Stocks);

    // These texts are more than labels: SelectStoredTif finds the stored time in force by
    // comparing it with the list text, so rewording an entry makes older stored values fall back
    // to the first one.
    for (const char* t : {"LMT", "MKT"}) m_OrderTypeCombo.AddString(t);
    for (const char* t : {"AON", "ANY"}) m_QualifierCombo.AddString(t);
    for (const char* t : {"Normal", "Not Display", "Subscriber Only"}) m_DisplayCombo.AddString(t);
    for (const char* t : {"DAY", "MIN", "GTC", "IOC"}) m_TifCombo.AddString(t);
    m_AccountCombo.AddString("0");
    m_AccountCombo.SetCurSel(0);
    m_DisplayCombo.SetCurSel(0);
    // Same limit of four characters as the check in DoDataExchange, applied while the user types.
    m_MmidEdit.SetLimitText(4);

    // The document's colours are not loaded yet, so these brushes use the initial settings.
    // OnInitialUpdate makes them again from the stored colours.
    MakeBrushes();
    m_SymbolEdit.SetWindowText("");
    m_strServerOrderId.clear();
    m_nLastOrderRef = -1;
    m_DropTarget.Register(this);
    // The hooks go in before Start, so that no worker can run without them.
    InstallFeedHooks();
    m_Feed.Start();
    return 0;
}

void CStockBox::OnDestroy() {
    // The workers go first: nothing may reach the box's controls or rings once it leaves.
    m_Feed.Stop();
    // An empty symbol means there is no subscription to give up. The removal names this box, so it
    // has to happen while the box still exists.
    if (m_szSymbol[0] != '\0') g_MainSubscriptions.Remove(m_szSymbol, this, SubscriptionMask());
    LeaveLinkGroup(this);
    m_DropTarget.Revoke();
    // The base class comes last, after the box has left the subscriptions, its link group and drag
    // and drop.
    CFormViewUpdateWnd::OnDestroy();
}

// Rebuilds the brushes that OnCtlColor hands out. They hold copies of the colours, so this has to
// run again whenever the level colours in m_Settings change.
void CStockBox::MakeBrushes() {
    m_brFace = pf::Brush{};
    m_brFace.color = pf::GetSysColor(pf::COLOR_BTNFACE);
    m_brBidCaption = pf::Brush{};
    m_brBidCaption.color = m_Feed.Level1().bidCaptionColor;
    m_brBlack = pf::Brush{};
    m_brBlack.color = pf::RGB(0, 0, 0);
    m_brWhite = pf::Brush{};
    m_brWhite.color = pf::RGB(255, 255, 255);
    // Band statics from the outside in: level colours 5, 4, 3, 2, 1.
    for (int i = 0; i < 5; ++i) {
        m_brLevels[i] = pf::Brush{};
        // Reverses the order: i = 0 takes levelColors[4] for the outermost static, and i = 4 takes
        // levelColors[0] for the innermost. The last two of the seven level colours have no brush
        // here.
        m_brLevels[i].color = m_Settings.levelColors[4 - i];
    }
}

// ---------------------------------------------------------------- start-up

void CStockBox::OnInitialUpdate() {
    // Copies the document's settings into m_Settings, the controls and the feed. The order
    // matters: settings are loaded before the steps that use them, and the box is marked
    // initialised only after the feed has its options. Without a document it stops early and the
    // box is never marked initialised.
    CStockBoxDoc* doc = GetStockDoc();
    CFormViewUpdateWnd::OnInitialUpdate();
    SetScrollSizes(1, pf::SIZE{0, 0});
    if (doc == nullptr) return;
    CStockBoxSettings& s = m_Settings;

    SetAlwaysOnTop(doc->GetAlwaysOnTop(), g_FloatingWindows.load() != 0);
    // Read back from the window instead of from the document, so the setting holds the state the
    // window reports after the call.
    s.alwaysOnTop = GetAlwaysOnTop();

    m_BuyButton.SetColors(pf::RGB(1, 1, 1), pf::RGB(0, 174, 0));
    m_SellButton.SetColors(pf::RGB(1, 1, 1), pf::RGB(255, 0, 0));
    m_ShortButton.SetColors(pf::RGB(1, 1, 1), pf::RGB(255, 172, 132));

    s.hideOrderEntry = doc->GetHideOrderEntry();
    s.hideVwap = doc->GetHideVwapLine();
    s.hideMarketData = doc->GetHideMarketData();
    s.hideLevel2 = doc->GetHideLevel2();
    s.hideColorBand = doc->GetHideColorBand();
    s.hideTimeSales = doc->GetHideTimeSales();
    for (int i = 0; i < 7; ++i) s.levelColors[i] = doc->GetLevelColor(i);
    m_crEcn = doc->GetEcnColor();
    // Needed a second time because the level colours have only now come from the document.
    MakeBrushes();

    m_Feed.SetupMontageColumns();

    s.priceStep = doc->GetPriceStep();
    s.quantity = doc->GetDefaultQuantity();
    s.quantityStep = doc->GetQuantityStep();
    CopyBoxText(s.defaultPriceSource, doc->GetDefaultPriceSource());
    s.downtickMode = doc->GetDowntickMode();
    s.downtickAmount = doc->GetDowntickAmount();
    s.upStep = doc->GetUpStep();
    s.downStep = doc->GetDownStep();
    s.rightStep = doc->GetRightStep();
    s.leftStep = doc->GetLeftStep();
    CopyBoxText(s.route, doc->GetRoute());

    for (CMontageListCtrl* list : {&m_BidList, &m_AskList}) {
        for (int i = 0; i < 7; ++i) list->SetLevelColor(i, s.levelColors[i]);
        list->SetEcnColor(m_crEcn);
        // The document holds the width in hundredths, so a width of 5 becomes a price step of
        // 0.05.
        list->SetLevelStep(doc->GetPriceLevelWidth() * 0.01);
    }

    s.hideClosedMarketMakers = doc->GetHideClosedMarketMakers();
    CopyBoxText(s.qualifier, doc->GetQualifier());
    CopyBoxText(s.orderType, doc->GetOrderType());
    CopyBoxText(s.tif, doc->GetTif());
    s.bookInet = doc->GetBookSwitch(CStockBoxDoc::INET);
    s.bookArca = doc->GetBookSwitch(CStockBoxDoc::ARCA);
    s.bookNasdaqL1 = doc->GetBookSwitch(CStockBoxDoc::NasdaqL1);
    s.bookNasdaqL2 = doc->GetBookSwitch(CStockBoxDoc::NasdaqL2);
    s.bookNyse = doc->GetBookSwitch(CStockBoxDoc::NYSE);
    s.bookInca = doc->GetBookSwitch(CStockBoxDoc::INCA);
    // A pointer into the document, not a copy: the settings see later changes to the filter, and
    // the pointer is valid only as long as the document lives.
    s.mmidFilter = &doc->GetMmidFilter();

    s.tifPeriod = doc->GetTifPeriod();
    SetEditInt(m_TifPeriodEdit, s.tifPeriod);
    SetEditInt(m_QuantityEdit, s.quantity);

    m_cTradeType = CurrentTradeType();

    // Needs both the stored text in s.tif, loaded above, and the list entries added in OnCreate.
    SelectStoredTif();

    m_bOutsideSession.store(g_MarketHours.IsOutsideSession("US") != 0 ? 1 : 0);

    LoadTimeSalesSettings();
    SetupTimeSales();
    ApplyStoredTimeSalesOrder();

    for (int i = 0; i < 3; ++i) {
        pf::LogFont lf;
        // A font the document does not have leaves the one already in the settings, so ApplyFonts
        // still has a value for each of the three.
        if (doc->GetFont(i, &lf)) s.logFonts[i] = lf;
    }
    ApplyFonts();
    SetCaptionFont();

    m_Splitter1.Create(pf::WS_CHILD | pf::WS_VISIBLE, pf::RECT{0, 0, 0, 0}, this, IDC_SB_SPLITTER1, false);
    m_Splitter2.Create(pf::WS_CHILD | pf::WS_VISIBLE, pf::RECT{0, 0, 0, 0}, this, IDC_SB_SPLITTER2, false);
    // Both splitters have to exist by now. They start as empty rectangles.
    ShowPanes();

    s.reserved = doc->GetReserved();

    // A symbol from the file goes into frames: one that could not stand in a frame is dropped.
    const std::string stored = doc->GetSymbol();
    if (IsUsableSymbolKey(stored)) {
        CopyBoxText(m_szSymbol, stored);
        m_strEditKey = stored;
    } else {
        m_szSymbol[0] = '\0';
        m_strEditKey.clear();
    }
    CopyBoxText(s.symbol, m_szSymbol);

    int32_t linkId = doc->GetLinkId();
    // The id is passed by address, and the document then stores what LinkIdOf reports for this
    // box, not the id that was asked for.
    JoinLinkGroup(this, "Stocks", &linkId, m_szSymbol);
    doc->SetLinkId(LinkIdOf(this));

    // The document gets its file name before the write below, which saves the settings together
    // with the link id set just above.
    NameDocumentFile();
    // A file that cannot be written leaves the box working on the document in memory.
    WriteWindowDocument(*doc);

    for (pf::Static& total : m_LevelTotals) total.SetWindowText("0");

    SyncFeedOptions();
    // The release order publishes everything written above: a thread that reads the flag as true
    // with acquire order also sees the finished settings. A step the workers depend on therefore
    // has to stay before this line.
    m_bInitialised.store(true, std::memory_order_release);
    m_Feed.MarkInitialised();

    // The stored symbol takes the path of a symbol set by hand or by a link: the same reset,
    // subscription and requests as in a box opened fresh on it.
    if (m_szSymbol[0] != '\0') {
        // A separate copy, so that neither the argument nor the text shown afterwards depends on
        // m_szSymbol staying unchanged during the call.
        const std::string key = m_szSymbol;
        ChangeSymbol(key.c_str(), false);
        m_SymbolEdit.ShowAllSelected(DisplaySymbol(key));
    }
}

// Gives the account type that the order rules work with, or a blank when there is no trade engine
// or no account. Types 'S', 'D' and 'P' are folded into 'M', the one type for which OnFeedEvent
// enables the short button; another type, such as 'C', is returned as it is.
char CStockBox::CurrentTradeType() const {
    char type = ' ';
    if (g_TradeEngine != nullptr)
        if (auto account = g_TradeEngine->GetAccount()) type = account->GetAccountType();
    if (type == 'S' || type == 'D' || type == 'P') type = 'M';
    return type;
}

// Selects the list entry whose text equals the stored time in force exactly. If none does, the
// first entry is taken and written to both the settings and the document: an unknown "XYZ" becomes
// "DAY" with the list filled in OnCreate. An empty list changes nothing.
void CStockBox::SelectStoredTif() {
    const int count = m_TifCombo.GetCount();
    for (int i = 0; i < count; ++i) {
        if (m_TifCombo.GetLBText(i) == m_Settings.tif) {
            m_TifCombo.SetCurSel(i);
            m_nTifSel = i;
            return;
        }
    }
    if (count <= 0) return;
    m_TifCombo.SetCurSel(0);
    m_nTifSel = 0;
    CopyBoxText(m_Settings.tif, m_TifCombo.GetLBText(0));
    // The document holds what the box shows: a symbol change reads its TIF from there.
    if (CStockBoxDoc* doc = GetStockDoc()) doc->SetTif(m_Settings.tif);
}

// Keeps the returned name in m_strTitle, which OnTitleUpdate later shows. Without a document the
// title stays as it was.
void CStockBox::NameDocumentFile() {
    CStockBoxDoc* doc = GetStockDoc();
    if (doc == nullptr) return;
    m_strTitle = NameWindowDocument(*doc, "Stock", ".sto");
}

// ---------------------------------------------------------------- hooks

void CStockBox::InstallFeedHooks() {
    // The hooks run on the quote worker. The level totals and the link broadcast are safe from
    // any thread; everything that reads or writes the box's own fields goes to its thread as a
    // message (dropped once the window is gone).
    const pf::HWND hwnd = GetSafeHwnd();
    // Captures the window handle by value, so posting does not touch the box object. The character
    // passes through unsigned char to keep codes above 127 from being sign-extended; OnFeedEvent
    // undoes the conversion.
    auto post = [hwnd](FeedEvent event, char arg) {
        pf::PostMessage(hwnd, kFeedEventMessage, static_cast<pf::WPARAM>(event),
                        static_cast<pf::LPARAM>(static_cast<unsigned char>(arg)));
    };
    CStockBoxFeedHooks hooks;
    hooks.broadcastSymbol = [this](std::string_view symbol) {
        // A string_view need not end in a null character, and the broadcast takes a C string,
        // hence the copy.
        const std::string key(symbol);
        BroadcastLinkSymbol(this, key.c_str(), 0);
    };
    hooks.serverLock = [post](bool locked) { post(locked ? kFeedServerLock : kFeedServerUnlock, 0); };
    hooks.refillRoutes = [post](char listing) { post(kFeedRefillRoutes, listing); };
    // The symbol is not sent along. The handler uses the box's symbol at the time it runs, which
    // may have changed since the event was posted.
    hooks.rebuildPosition = [post](std::string_view) { post(kFeedPosition, 0); };
    hooks.shortStatus = [post](char status) { post(kFeedShortStatus, status); };
    hooks.accountRecord = [post](const char*, int) { post(kFeedAccountRecord, 0); };
    hooks.levelTotals = [this] { UpdateLevelTotals(); };
    hooks.optionsChanged = [this](const CStockBoxFeedOptions&) { m_Feed.StoreOptions(m_Settings); };
    m_Feed.SetHooks(hooks);
}

// Receives the worker events posted through InstallFeedHooks, now on the window's thread, where
// the box's fields and controls may be changed. The argument is a listing or short status
// character for the events that carry one, and 0 for the others.
pf::LRESULT CStockBox::OnFeedEvent(pf::WPARAM event, pf::LPARAM arg) {
    const char c = static_cast<char>(static_cast<unsigned char>(arg));
    switch (static_cast<FeedEvent>(event)) {
        case kFeedServerLock: DisableOrderButtons(); break;
        // Unlocking does not simply enable every button: the route rules decide again which of
        // them may be used.
        case kFeedServerUnlock: ReapplyRouteRules(); break;
        case kFeedRefillRoutes:
            // The listing is remembered before the route list is filled for it.
            m_cListingExchange = c;
            FillRouteList(c);
            break;
        case kFeedPosition: UpdatePositionText(m_szSymbol); break;
        case kFeedShortStatus:
            // This event can only turn the short button off. Another status leaves the button as
            // it is, and among these events it is the account record that can turn it on.
            if ((c == 'T' || c == 't') && m_ShortButton.GetSafeHwnd()) m_ShortButton.EnableWindow(false);
            break;
        case kFeedAccountRecord:
            m_cTradeType = CurrentTradeType();
            if (m_AccountCombo.GetSafeHwnd()) m_AccountCombo.SetCurSel(0);
            // The short button is decided here only with a route and a symbol set and the server
            // unlocked; otherwise it keeps its state. Type 'M' with short status 'T' disables it,
            // and type 'M' with another status enables it.
            if (m_Settings.route[0] != '\0' && m_szSymbol[0] != '\0' && g_ServerLock.load() == 0 &&
                m_ShortButton.GetSafeHwnd()) {
                const char shortStatus = m_Feed.ShortStatus();
                m_ShortButton.EnableWindow(m_cTradeType == 'M' && shortStatus != 'T');
            }
            break;
    }
    return 0;
}

void CStockBox::OnServerMessage(const char* message, short* length, int32_t source) {
    m_Feed.OnServerMessage(message, length, source);
}

void CStockBox::OnActivateView(bool activate, pf::View* activateView, pf::View* deactiveView) {
    // The window check is needed because activation may come while the symbol field has no window.
    if (activate && m_SymbolEdit.GetSafeHwnd()) m_SymbolEdit.SetFocus();
    CFormViewUpdateWnd::OnActivateView(activate, activateView, deactiveView);
}

void CStockBox::FocusSymbol() {
    if (m_SymbolEdit.GetSafeHwnd()) m_SymbolEdit.SetFocus();
}

void CStockBox::SetEditInt(pf::Wnd& w, int value) {
    // The longest int, -2147483648, takes 11 characters and the terminator, so 16 bytes are
    // enough.
    char buf[16];
    std::snprintf(buf, sizeof buf, "%d", value);
    w.SetWindowText(buf);
}

void CStockBox::SetEditPrice(double value) {
    char buf[48];
    // Four decimals in every case, so 101.25 is shown as 101.2500. The extremes of the price range
    // in DoDataExchange fit the buffer easily, and snprintf cuts off a longer value instead of
    // overrunning.
    std::snprintf(buf, sizeof buf, "%.4f", value);
    m_PriceEdit.SetWindowText(buf);
}

void CStockBox::SyncFeedOptions() { m_Feed.LoadOptions(m_Settings); }

// ---------------------------------------------------------------- colours

const pf::Brush* CStockBox::OnCtlColor(pf::DC* dc, pf::Wnd* wnd, pf::UINT ctlColor) {
    // The base class's brush is the answer for every control that is not coloured below.
    const pf::Brush* def = CFormViewUpdateWnd::OnCtlColor(dc, wnd, ctlColor);
    if (wnd == nullptr || dc == nullptr) return def;
    const pf::UINT id = wnd->GetDlgCtrlID();
    // Colours the workers change are read from the feed, which keeps them under its lock.
    switch (id) {
        case IDC_SB_NETCHANGE:
            dc->SetTextColor(m_Feed.Level1().netChangeColor);
            dc->SetBkColor(m_brFace.color);
            dc->SetBkMode(pf::TRANSPARENT);
            return &m_brFace;
        case IDC_SB_BID_CAPTION:
            // The feed may have changed the colour since the last paint, so the brush is updated
            // on each request. It is a member because the caller uses the returned pointer after
            // this function has ended.
            m_brBidCaption.color = m_Feed.Level1().bidCaptionColor;
            dc->SetTextColor(pf::RGB(0, 0, 0));
            dc->SetBkColor(m_brBidCaption.color);
            dc->SetBkMode(pf::TRANSPARENT);
            return &m_brBidCaption;
        case IDC_SB_VWAP_LINE:
            dc->SetTextColor(m_Feed.Level1().vwapLineColor);
            dc->SetBkColor(pf::RGB(0, 0, 0));
            dc->SetBkMode(pf::TRANSPARENT);
            return &m_brBlack;
        case IDC_SB_STATUS: {
            // The colour belongs to whoever wrote the text shown: an order line of the feed or
            // an order step of the box.
            const CStockBoxStatusLine line = m_Feed.StatusLine();
            // The feed owns the colour only while the field shows exactly its latest line. Once
            // the box writes a different text, the comparison fails and m_crStatus applies. An
            // empty feed line never matches, so a cleared field also uses the box's colour.
            const bool fromFeed = !line.text.empty() && m_StatusEdit.GetWindowText() == line.text;
            dc->SetTextColor(fromFeed ? line.color : m_crStatus);
            dc->SetBkMode(pf::TRANSPARENT);
            return &m_brWhite;
        }
        default: break;
    }
    if (id >= IDC_SB_LEVEL_TOTAL1 && id < IDC_SB_LEVEL_TOTAL1 + kLevelTotals) {
        const int k = static_cast<int>(id - IDC_SB_LEVEL_TOTAL1);
        // The totals mirror around the middle: k = 3 and k = 6 both give ring 3, which is level 2,
        // and k = 0 and k = 9 both give ring 0. The formula fits ten totals; with more, the index
        // would become negative.
        const int ring = k < 5 ? k : 9 - k;   // 0 the outer pair (level 5) .. 4 the inner (level 1)
        dc->SetTextColor(pf::RGB(0, 0, 0));
        dc->SetBkColor(m_brLevels[ring].color);
        dc->SetBkMode(pf::TRANSPARENT);
        return &m_brLevels[ring];
    }
    return def;
}

// The dialog edits copies, so cancelling leaves everything as it was. On OK the colours go to the
// settings, the brushes, the document and both lists, which each keep their own. The ECN colour
// has its own slot in the dialog's array, next to the seven level colours.
void CStockBox::OnColors() {
    CStockBoxDoc* doc = GetStockDoc();
    CEcnColorDlg dlg(GetParentFrame());
    for (int i = 0; i < 7; ++i) dlg.m_Colors[static_cast<size_t>(i)] = m_Settings.levelColors[i];
    dlg.m_Colors[CEcnColorDlg::kEcn] = m_crEcn;
    if (dlg.DoModal() != pf::IDOK) return;
    for (int i = 0; i < 7; ++i) m_Settings.levelColors[i] = dlg.m_Colors[static_cast<size_t>(i)];
    m_crEcn = dlg.m_Colors[CEcnColorDlg::kEcn];
    // Has to follow the new level colours, since the brushes are built from m_Settings.
    MakeBrushes();
    if (doc != nullptr) {
        for (int i = 0; i < 7; ++i) doc->SetLevelColor(i, m_Settings.levelColors[i]);
        doc->SetEcnColor(m_crEcn);
    }
    for (CMontageListCtrl* list : {&m_BidList, &m_AskList}) {
        for (int i = 0; i < 7; ++i) list->SetLevelColor(i, m_Settings.levelColors[i]);
        list->SetEcnColor(m_crEcn);
        // Comes after all the colours are set, so the list works from the complete new set.
        list->RefreshLevelColors();
    }
    Invalidate();
}

// ---------------------------------------------------------------- context menu

void CStockBox::OnContextMenu(pf::Wnd*, pf::POINT screenPt) {
    // The menu is loaded afresh on each call, so its check marks have to be set from the current
    // settings each time. If the resource or its first submenu is missing, no menu appears.
    pf::Menu menu;
    if (!menu.LoadMenu(IDR_STOCKBOX_CONTEXT)) return;
    pf::Menu* popup = menu.GetSubMenu(0);
    if (popup == nullptr) return;
    const CStockBoxSettings& s = m_Settings;
    const std::pair<pf::UINT, int> checks[] = {
        {ID_SB_HIDE_CLOSED_MM, s.hideClosedMarketMakers}, {ID_SB_HIDE_MARKET_DATA, s.hideMarketData},
        {ID_SB_HIDE_ORDER_ENTRY, s.hideOrderEntry},       {ID_SB_HIDE_VWAP, s.hideVwap},
        {ID_SB_HIDE_LEVEL2, s.hideLevel2},                {ID_SB_TS_HIDE, s.hideTimeSales},
        {ID_SB_COLOR_BAND, s.hideColorBand}};
    for (const auto& [id, on] : checks) popup->CheckMenuItem(id, on != 0 ? pf::MF_CHECKED : pf::MF_UNCHECKED);
    PrepareAlwaysOnTopItem(*popup, ID_SB_ALWAYS_ON_TOP, g_FloatingWindows.load() != 0);
    // With TPM_RETURNCMD the chosen id is returned instead of being sent, and 0 means the menu was
    // dismissed. Sending it as WM_COMMAND then runs the same handler the message map uses for that
    // command.
    const pf::UINT cmd = pf::TrackPopupMenu(*popup, pf::TPM_RIGHTBUTTON | pf::TPM_RETURNCMD, screenPt, this);
    if (cmd != 0) SendMessage(pf::WM_COMMAND, cmd, 0);
}

// ---------------------------------------------------------------- keyboard

bool CStockBox::PreTranslateMessage(pf::MSG* msg) {
    // The hotkey table translates for this box itself, so the command reaches this box whatever
    // frame holds it, with the text of the very combination that was translated (the template
    // key).
    if (m_KeyCapture.PreTranslate(*this, *msg, m_strKeyText)) return true;
    // A script key (bound to no command): its text from the modifiers held at this very key-down.
    if (const std::string key = CHotkeyKeys::ScriptKey(*msg); !key.empty() && g_ScriptHotkeys.HasHotkey(key)) {
        pf::Wnd* focus = pf::Wnd::GetFocus();
        // The handle is kept, not the object pointer, because the script may destroy the window
        // that had the focus. The handle is looked up again afterwards, and a null result is
        // skipped.
        const pf::HWND focusH = focus != nullptr ? focus->GetSafeHwnd() : pf::HWND();
        g_ScriptHotkeys.RunHotkeyScript(key, *this);
        // The readiness check leaves the gate closed while the script runs.
        m_nHotkeyGate = 1;
        // A box the script showed took the focus with it: the next key goes where this one did.
        if (pf::Wnd::GetFocus() == nullptr)
            if (pf::Wnd* back = pf::Wnd::FromHandle(focusH)) back->SetFocus();
        // The key is used up here, so the focused control does not also receive it as input.
        return true;
    }
    return CFormViewUpdateWnd::PreTranslateMessage(msg);
}

// ---------------------------------------------------------------- fonts

void CStockBox::ApplyFonts() {
    // Turns the three stored descriptions into fonts and gives them to the controls: index 0 for
    // time and sales, 1 for the bid and ask lists with their captions, 2 for the remaining fields.
    // OnFonts and the document use the same numbering. A control that does not exist is skipped.
    for (int i = 0; i < 3; ++i) m_Settings.fonts[i] = pf::Font(m_Settings.logFonts[i]);
    const pf::Font& ts = m_Settings.fonts[0];
    const pf::Font& level2 = m_Settings.fonts[1];
    const pf::Font& level1 = m_Settings.fonts[2];
    for (pf::UINT id : {IDC_SB_TIME_SALES, IDC_SB_TS_CAPTION})
        if (pf::Wnd* w = GetDlgItem(id)) w->SetFont(ts);
    for (pf::UINT id : {IDC_SB_BID_LIST, IDC_SB_ASK_LIST, IDC_SB_BID_CAPTION, IDC_SB_ASK_CAPTION})
        if (pf::Wnd* w = GetDlgItem(id)) w->SetFont(level2);
    for (pf::UINT id : kMarketDataIds)
        if (pf::Wnd* w = GetDlgItem(id)) w->SetFont(level1);
    for (pf::UINT id : kOrderEntryIds)
        if (pf::Wnd* w = GetDlgItem(id)) w->SetFont(level1);
    for (pf::UINT id : {IDC_SB_VW_LABEL, IDC_SB_VW, IDC_SB_ZERO, IDC_SB_NETCHANGE, IDC_SB_ACCOUNT, IDC_SB_STATUS})
        if (pf::Wnd* w = GetDlgItem(id)) w->SetFont(level1);
}

void CStockBox::SetCaptionFont() {
    // The negative height asks for a character height of 11, not a cell height, as usual for
    // Windows fonts.
    m_CaptionFont = pf::Font::Create(-11, 0, 0, 0, pf::FW_BOLD, false, false, false, pf::ANSI_CHARSET,
                                     pf::OUT_STRING_PRECIS, pf::CLIP_STROKE_PRECIS, pf::DRAFT_QUALITY,
                                     pf::VARIABLE_PITCH | pf::FF_SWISS, "MS Sans Serif");
    m_VwapLine.SetFont(m_CaptionFont);
}

void CStockBox::OnFonts() {
    CFontSettingsDlg dlg(GetParentFrame());
    dlg.m_domeCaption = 0;
    dlg.m_timeOfSaleLogFont = m_Settings.logFonts[0];
    dlg.m_bookLogFont = m_Settings.logFonts[1];
    dlg.m_level1LogFont = m_Settings.logFonts[2];
    if (dlg.DoModal() != pf::IDOK) return;
    // The order has to match the indexes that ApplyFonts and the document use: time and sales,
    // book, level 1.
    const pf::LogFont chosen[3] = {dlg.m_timeOfSaleLogFont, dlg.m_bookLogFont, dlg.m_level1LogFont};
    CStockBoxDoc* doc = GetStockDoc();
    for (int i = 0; i < 3; ++i) {
        m_Settings.logFonts[i] = chosen[i];
        if (doc != nullptr) doc->SetFont(i, chosen[i]);
    }
    ApplyFonts();
    Invalidate();
}

// The document's title, not the frame's text: the frames show the document's title whenever they
// refresh theirs, and the main frame shows it too while the box is the active child (the only
// place it is seen when the child frame has no caption).
pf::LRESULT CStockBox::OnTitleUpdate(pf::WPARAM, pf::LPARAM) {
    // The message carries no text; the title is read from m_strTitle when it is handled, so
    // several updates in a row all show the latest one. Without a document the frame's own text is
    // set instead.
    if (pf::Document* doc = GetDocument()) doc->SetTitle(m_strTitle);
    else if (pf::FrameWnd* frame = GetParentFrame()) frame->SetWindowText(m_strTitle);
    return 0;
}
