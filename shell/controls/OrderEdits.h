#pragma once
// CPriceEdit and CSharesEdit: the price and quantity edits of the order boxes. Releasing an
// arrow key (plain, with Shift, with Ctrl) or, with Ctrl, a keypad digit posts a message to
// the parent so that the box can step the value or run a keyboard order action; wParam is the
// edit's tag (0 price, 1 quantity), lParam 0. Ctrl wins over Shift. The key is then edited
// as usual. Nothing here records or logs the keys.
#include <cstdint>

#include "platform/ui/Messages.h"
#include "platform/ui/controls/Edit.h"

inline constexpr pf::UINT WM_EDIT_KEY_UP = pf::WM_USER + 790;
inline constexpr pf::UINT WM_EDIT_KEY_DOWN = pf::WM_USER + 791;
inline constexpr pf::UINT WM_EDIT_KEY_RIGHT = pf::WM_USER + 792;
inline constexpr pf::UINT WM_EDIT_KEY_LEFT = pf::WM_USER + 793;
inline constexpr pf::UINT WM_EDIT_CTRL_UP = pf::WM_USER + 800;
inline constexpr pf::UINT WM_EDIT_CTRL_DOWN = pf::WM_USER + 801;
inline constexpr pf::UINT WM_EDIT_CTRL_RIGHT = pf::WM_USER + 802;
inline constexpr pf::UINT WM_EDIT_CTRL_LEFT = pf::WM_USER + 803;
inline constexpr pf::UINT WM_EDIT_SHIFT_UP = pf::WM_USER + 804;
inline constexpr pf::UINT WM_EDIT_SHIFT_DOWN = pf::WM_USER + 805;
inline constexpr pf::UINT WM_EDIT_SHIFT_RIGHT = pf::WM_USER + 806;
inline constexpr pf::UINT WM_EDIT_SHIFT_LEFT = pf::WM_USER + 807;
inline constexpr pf::UINT WM_EDIT_CTRL_NUMPAD1 = pf::WM_USER + 823;   // 1..3: +823..+825
inline constexpr pf::UINT WM_EDIT_CTRL_NUMPAD4 = pf::WM_USER + 832;   // 4..9: +832..+837

// The message a released key posts, 0 when it posts none.
pf::UINT OrderEditKeyMessage(pf::UINT virtualKey, bool ctrlDown, bool shiftDown);

class COrderEditBase : public pf::Edit {
public:
    explicit COrderEditBase(int32_t tag) : m_nTag(tag) {}
    int32_t GetTag() const { return m_nTag; }

protected:
    void OnKeyDown(pf::UINT ch, pf::UINT repeat, pf::UINT flags) override;
    void OnKeyUp(pf::UINT ch, pf::UINT repeat, pf::UINT flags) override;
    void OnKillFocus(pf::Wnd* next) override;

private:
    int32_t m_nTag;
    uint8_t m_bCtrlDown = 0;
    uint8_t m_bShiftDown = 0;
};

class CPriceEdit : public COrderEditBase {
public:
    CPriceEdit() : COrderEditBase(0) {}
};

class CSharesEdit : public COrderEditBase {
public:
    CSharesEdit() : COrderEditBase(1) {}
};
