/*
 * Builds the four stacked panes of the trade manager and routes its hotkeys. A key message passes
 * from a frame's PreTranslateMessage to TranslateKeys, which leaves the pressed combination in
 * m_keyText; the resulting command comes back through the message map to ForwardCommand, which
 * sends it with that text to the view in row 0. Both frame classes delegate to the same core and
 * differ here in their base class and in the pane that starts active.
 */
#include "trademgr/TradeMngChildWnd.h"

#include "hotkeys/AcceleratorManager.h"
#include "hotkeys/HotkeyStartup.h"
#include "platform/ui/doc/DocIds.h"
#include "trademgr/TradeManager.h"
#include "trademgr/TradeMngActivityLog.h"
#include "trademgr/TradeMngAutoOpenOrder.h"
#include "trademgr/TradeMngOpenOrder.h"
#include "trademgr/TradeMgrMessages.h"

// ---------------------------------------------------------------- shared

bool CTradeMngFrameCore::CreateRows(pf::FrameWnd& frame, pf::CreateContext* context, int activeRow) {
    // Row 0's view class comes from the template's context, so without it there is nothing to
    // build.
    if (context == nullptr || !context->m_pNewViewClass) return false;
    const pf::RECT rc = frame.GetClientRect();
    const int width = rc.right - rc.left;
    const int height = rc.bottom - rc.top;
    if (!m_wndSplitter.CreateStatic(&frame, kRows, 1, pf::WS_CHILD | pf::WS_VISIBLE, pf::AFX_IDW_PANE_FIRST)) return false;
    if (!m_wndSplitter.CreateView(0, 0, context->m_pNewViewClass, pf::SIZE{width, height / 3}, context)) return false;
    // Integer division: a client height of 600 gives row 0 a height of 200 and asks for 150 for
    // each lower row.
    const pf::SIZE lower{width, height / 4};
    if (!m_wndSplitter.CreateView(1, 0, [] { return new CTradeMngOpenOrder; }, lower, context)) return false;
    if (!m_wndSplitter.CreateView(2, 0, [] { return new CTradeMngActivityLog; }, lower, context)) return false;
    if (!m_wndSplitter.CreateView(3, 0, [] { return new CTradeMngAutoOpenOrder; }, lower, context)) return false;
    if (auto* view = dynamic_cast<pf::View*>(m_wndSplitter.GetPane(activeRow, 0))) frame.SetActiveView(view, false);
    return true;
}

CTradeManager* CTradeMngFrameCore::GetView() const {
    // Before CreateRows has made the splitter window there is no pane to ask for.
    if (m_wndSplitter.GetSafeHwnd() == pf::HWND{}) return nullptr;
    return dynamic_cast<CTradeManager*>(m_wndSplitter.GetPane(0, 0));
}

bool CTradeMngFrameCore::TranslateKeys(pf::FrameWnd& frame, pf::MSG* msg) {
    // The text of the very combination that was translated, as the template lookup needs.
    return m_Keys.PreTranslate(frame, *msg, m_keyText);
}

void CTradeMngFrameCore::ForwardCommand(pf::UINT commandId) {
    pf::UINT message = 0;
    switch (commandId) {
        case ID_TM_CANCEL_LAST_ORDER: message = WM_CANCEL_LAST_ORDER; break;
        case ID_TM_SELL_ALL_LONGS: message = WM_SELL_ALL_LONGS; break;
        case ID_TM_BUY_ALL_SHORTS: message = WM_BUY_ALL_SHORTS; break;
        case ID_TM_EXIT_ALL_POSITIONS: message = WM_EXIT_ALL_POSITIONS; break;
        case ID_TM_CANCEL_ALL_ORDERS: message = WM_CANCEL_ALL_ORDERS; break;
        case ID_TM_CANCEL_REPLACE: message = WM_CANCEL_REPLACE_FIRST; break;
        default: break;   // 255, 256: only the text goes
    }
    // Taken before the early return, so a command without a message still uses up the text, and
    // before the send, so keys pressed during the view's handling cannot change the text it was
    // given. The clear is needed because a moved-from string has no guaranteed content.
    const std::string copy = std::move(m_keyText);
    m_keyText.clear();
    CTradeManager* view = GetView();
    if (message == 0 || view == nullptr) return;
    // The view receives a pointer to this local string and must not keep it beyond the call. The
    // cancel of the last order gets 0, so its handler has no text to read.
    view->SendMessage(message, message == WM_CANCEL_LAST_ORDER ? 0 : reinterpret_cast<pf::WPARAM>(&copy), 0);
}

// ---------------------------------------------------------------- MDI frame

PF_BEGIN_MESSAGE_MAP(CTradeMngChildWnd, CPersistMDIChildFrame)
    ON_COMMAND_RANGE(ID_TM_CANCEL_LAST_ORDER, ID_TM_CANCEL_LAST_ORDER, OnHotkeyCommand)
    ON_COMMAND_RANGE(ID_TM_SELL_ALL_LONGS, 256, OnHotkeyCommand)
    ON_COMMAND_RANGE(ID_TM_CANCEL_ALL_ORDERS, ID_TM_CANCEL_ALL_ORDERS, OnHotkeyCommand)
    ON_COMMAND_RANGE(ID_TM_CANCEL_REPLACE, ID_TM_CANCEL_REPLACE, OnHotkeyCommand)
PF_END_MESSAGE_MAP()

bool CTradeMngChildWnd::OnCreateClient(pf::CREATESTRUCT*, pf::CreateContext* context) {
    // The MDI child starts with the open-order pane active.
    return m_Core.CreateRows(*this, context, 1);
}

bool CTradeMngChildWnd::PreTranslateMessage(pf::MSG* msg) {
    // Hotkeys come first; a translated message is finished here and does not reach the base class.
    if (m_Core.TranslateKeys(*this, msg)) return true;
    return CPersistMDIChildFrame::PreTranslateMessage(msg);
}

// ---------------------------------------------------------------- floating frame

PF_BEGIN_MESSAGE_MAP(CTradeMngChildWnd1, CPersistMDIChildFrame1)
    ON_COMMAND_RANGE(ID_TM_CANCEL_LAST_ORDER, ID_TM_CANCEL_LAST_ORDER, OnHotkeyCommand)
    ON_COMMAND_RANGE(ID_TM_SELL_ALL_LONGS, 256, OnHotkeyCommand)
    ON_COMMAND_RANGE(ID_TM_CANCEL_ALL_ORDERS, ID_TM_CANCEL_ALL_ORDERS, OnHotkeyCommand)
    ON_COMMAND_RANGE(ID_TM_CANCEL_REPLACE, ID_TM_CANCEL_REPLACE, OnHotkeyCommand)
PF_END_MESSAGE_MAP()

bool CTradeMngChildWnd1::OnCreateClient(pf::CREATESTRUCT*, pf::CreateContext* context) {
    // The floating frame starts with the trade manager view itself active.
    return m_Core.CreateRows(*this, context, 0);
}

bool CTradeMngChildWnd1::PreTranslateMessage(pf::MSG* msg) {
    if (m_Core.TranslateKeys(*this, msg)) return true;
    return CPersistMDIChildFrame1::PreTranslateMessage(msg);
}
