#pragma once
// The trade manager's frames: a static splitter of four stacked rows, the trade manager view
// (row 0) over the open-order, activity-log and auto-order panes. CTradeMngChildWnd is the MDI
// child, CTradeMngChildWnd1 the floating frame; the kind's template uses one or the other as
// [FloatingWnd] Enable says. Each frame captures the key combination being pressed as a key
// text, translates keys through the application's hotkey table and passes the trade manager's
// hotkey commands on to the view with that text.
//
// Threading: user-interface thread only. The messages to the view are sent, so the copy of the
// key text outlives the view's handling.
#include <string>

#include "platform/ui/MessageMap.h"
#include "platform/ui/doc/Splitter.h"
#include "shell/PersistFrames.h"
#include "hotkeys/HotkeyKeys.h"

class CTradeManager;

// What both frames do; `frame` is the frame itself.
class CTradeMngFrameCore {
public:
    static constexpr int kRows = 4;

    // Steps 1 to 5 of the client's creation: the splitter, row 0 from the template's view
    // class at a third of the client height, rows 1 to 3 at a quarter each, then `activeRow`
    // made the active view. False at the first failure.
    bool CreateRows(pf::FrameWnd& frame, pf::CreateContext* context, int activeRow);
    // Key capture, then the hotkey table; true when the message was translated into a command.
    bool TranslateKeys(pf::FrameWnd& frame, pf::MSG* msg);
    // The command handlers' body: copy and empty the key text and send `message` to the view
    // with the copy (249 sends 0, 255 and 256 only empty the text).
    void ForwardCommand(pf::UINT commandId);

    CTradeManager* GetView() const;
    pf::SplitterWnd& Splitter() { return m_wndSplitter; }
    CHotkeyKeys& Keys() { return m_Keys; }
    // The key text the next forwarded command takes.
    std::string& KeyText() { return m_keyText; }
    const std::string& KeyText() const { return m_keyText; }
    void BuildKeyText() { m_keyText = m_Keys.Capture().Text(); }
    void ClearKeyState() { m_Keys.Reset(); }

private:
    pf::SplitterWnd m_wndSplitter;
    CHotkeyKeys m_Keys;
    std::string m_keyText;
};

class CTradeMngChildWnd : public CPersistMDIChildFrame {
    PF_DECLARE_MESSAGE_MAP()
public:
    CTradeMngChildWnd() = default;
    bool OnCreateClient(pf::CREATESTRUCT* cs, pf::CreateContext* context) override;
    bool PreTranslateMessage(pf::MSG* msg) override;

    void BuildKeyText() { m_Core.BuildKeyText(); }
    void ClearKeyState() { m_Core.ClearKeyState(); }
    const std::string& GetKeyText() const { return m_Core.KeyText(); }
    CTradeMngFrameCore& Core() { return m_Core; }

protected:
    void OnHotkeyCommand(pf::UINT id) { m_Core.ForwardCommand(id); }

private:
    CTradeMngFrameCore m_Core;
};

class CTradeMngChildWnd1 : public CPersistMDIChildFrame1 {
    PF_DECLARE_MESSAGE_MAP()
public:
    CTradeMngChildWnd1() = default;
    bool OnCreateClient(pf::CREATESTRUCT* cs, pf::CreateContext* context) override;
    bool PreTranslateMessage(pf::MSG* msg) override;

    void BuildKeyText() { m_Core.BuildKeyText(); }
    void ClearKeyState() { m_Core.ClearKeyState(); }
    const std::string& GetKeyText() const { return m_Core.KeyText(); }
    CTradeMngFrameCore& Core() { return m_Core; }

protected:
    void OnHotkeyCommand(pf::UINT id) { m_Core.ForwardCommand(id); }

private:
    CTradeMngFrameCore m_Core;
};
