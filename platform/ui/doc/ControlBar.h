#pragma once
// Control bars along a frame's edges.
// - ControlBar: the base: a child of the frame with a docking side (or floating), visible or
//   not; the frame lays the docked, visible bars out before its client (RecalcLayout).
//   Commands and notifications of controls on the bar go to the frame (its owner).
// - ToolBar: buttons with command ids and images cut from a strip bitmap (square images of
//   the strip's height), separators, check buttons, and controls placed at a separator's
//   position (a combo box). A click sends WM_COMMAND(id, 0) with lParam 0 to the frame;
//   OnUpdateCmdUI enables and checks the buttons through ON_UPDATE_COMMAND_UI (a command
//   nobody handles shows disabled).
// - StatusBar: panes by indicator id (the pane's text is the id's string; ID_SEPARATOR
//   makes a stretching pane), SetPaneText, widths and styles; pane 0 shows the idle message.
//
// Threading: button and pane state is kept under the bar's lock, so any thread may set a
// pane text or a button's state; creation, layout, painting and commands are for the
// user-interface thread.
#include <mutex>
#include <string>
#include <vector>

#include "platform/gdi/Objects.h"
#include "platform/ui/Wnd.h"
#include "platform/ui/doc/DocIds.h"

namespace pf {

class FrameWnd;

// Docking and alignment styles of control bars (the framework's CBRS_* values).
inline constexpr DWORD CBRS_ALIGN_LEFT = 0x1000;
inline constexpr DWORD CBRS_ALIGN_TOP = 0x2000;
inline constexpr DWORD CBRS_ALIGN_RIGHT = 0x4000;
inline constexpr DWORD CBRS_ALIGN_BOTTOM = 0x8000;
inline constexpr DWORD CBRS_ALIGN_ANY = 0xF000;
inline constexpr DWORD CBRS_TOP = CBRS_ALIGN_TOP;
inline constexpr DWORD CBRS_BOTTOM = CBRS_ALIGN_BOTTOM;

// Tool-bar button styles.
inline constexpr UINT TBBS_BUTTON = 0x0000;
inline constexpr UINT TBBS_SEPARATOR = 0x0001;
inline constexpr UINT TBBS_CHECKBOX = 0x0002;
inline constexpr UINT TBBS_GROUP = 0x0004;
inline constexpr UINT TBBS_CHECKGROUP = TBBS_GROUP | TBBS_CHECKBOX;

// Status-bar pane styles.
inline constexpr UINT SBPS_NORMAL = 0x0000;
inline constexpr UINT SBPS_NOBORDERS = 0x0100;
inline constexpr UINT SBPS_POPOUT = 0x0200;
inline constexpr UINT SBPS_DISABLED = 0x04000000;
inline constexpr UINT SBPS_STRETCH = 0x08000000;

class ControlBar : public Wnd {
public:
    ControlBar();
    ~ControlBar() override;

    // Where the bar is: AFX_IDW_DOCKBAR_TOP/BOTTOM/LEFT/RIGHT or AFX_IDW_DOCKBAR_FLOAT.
    UINT GetDockSide() const { return dockSide_; }
    bool IsFloating() const { return dockSide_ == AFX_IDW_DOCKBAR_FLOAT; }
    POINT GetFloatingPoint() const { return floatPt_; }
    void EnableDocking(DWORD style) { dockStyle_ = style; }
    DWORD GetDockingStyle() const { return dockStyle_; }
    bool IsVisible() const { return (GetStyle() & WS_VISIBLE) != 0; }
    FrameWnd* GetDockingFrame() const;

    // The bar's thickness across its side for the frame's layout (height when docked at the
    // top or bottom, width at the left or right).
    virtual int CalcThickness(bool horizontal) const = 0;
    // Runs the update handlers of the bar's items against `target` (the frame).
    virtual void OnUpdateCmdUI(FrameWnd* target, bool disableIfNoHandler) {}

    bool OnCommand(WPARAM wParam, LPARAM lParam) override;
    bool OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    void OnDestroy() override;

protected:
    LRESULT OnIdleUpdateCmdUIMsg(WPARAM wParam, LPARAM lParam);
    PF_DECLARE_MESSAGE_MAP()
    bool CreateBar(FrameWnd* parent, DWORD style, UINT id, UINT defaultSide);
    mutable std::mutex barLock_;

private:
    friend class FrameWnd;
    UINT dockSide_ = AFX_IDW_DOCKBAR_TOP;
    DWORD dockStyle_ = 0;
    POINT floatPt_{0, 0};
    FrameWnd* frame_ = nullptr;
};

class ToolBar : public ControlBar {
public:
    struct Button {
        UINT id = 0;
        UINT style = TBBS_BUTTON;
        int image = -1;        // index into the image strip; a separator's width instead
        bool enabled = true;
        int check = 0;         // 0, 1, 2 (indeterminate)
        bool pressed = false;  // the mouse is down on it
        RECT rect{};
    };

    ToolBar();
    ~ToolBar() override;

    bool Create(FrameWnd* parent, DWORD style = WS_CHILD | WS_VISIBLE | CBRS_TOP, UINT id = AFX_IDW_TOOLBAR);
    // Buttons in order, 0 = separator; images numbered along the non-separators.
    bool SetButtons(const UINT* ids, int count);
    // The image strip of bitmap resource `bitmapId` and the button ids.
    bool LoadToolBar(UINT bitmapId, const UINT* ids, int count);
    void SetBitmap(const Bitmap& strip, SIZE image);
    void SetSizes(SIZE button, SIZE image);

    int GetCount() const;
    int GetImageCount() const;
    // One image cut from the strip (null for a bad index), and the images' size.
    Bitmap GetImage(int image) const;
    SIZE GetImageSize() const;
    int CommandToIndex(UINT id) const;
    UINT GetItemID(int index) const;
    void GetItemRect(int index, RECT* rect) const;
    RECT GetItemRect(int index) const;
    UINT GetButtonStyle(int index) const;
    void SetButtonStyle(int index, UINT style);
    // For a separator `image` is its width.
    void SetButtonInfo(int index, UINT id, UINT style, int image);
    Button GetButton(int index) const;
    // A control placed at separator `index` (its width becomes the control's): the bar's
    // child, moved with the layout. Not owned.
    bool SetControl(int index, Wnd* control, int width);
    Wnd* GetControl(int index) const;

    void SetCheck(UINT id, int check);
    int GetCheck(UINT id) const;
    // For a bar outside a frame, whose buttons no command update reaches.
    void EnableButton(UINT id, bool enable);
    bool IsButtonEnabled(UINT id) const;

    int CalcThickness(bool horizontal) const override;
    void OnUpdateCmdUI(FrameWnd* target, bool disableIfNoHandler) override;

    void OnPaint() override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnLButtonDown(UINT flags, POINT pt) override;
    void OnLButtonUp(UINT flags, POINT pt) override;
    void OnCaptureChanged(Wnd* wnd) override;

private:
    void LayoutButtons();
    int HitTest(POINT pt) const;
    std::vector<Button> buttons_;
    std::vector<Wnd*> controls_;    // per button, null when none
    SIZE button_{23, 22};
    SIZE image_{16, 15};
    std::vector<Bitmap> images_;   // the strip cut into one bitmap per image
    int pressedIndex_ = -1;
};

class StatusBar : public ControlBar {
public:
    struct Pane {
        UINT id = 0;
        UINT style = SBPS_NORMAL;
        int width = 0;
        std::string text;
    };

    StatusBar();
    ~StatusBar() override;

    bool Create(FrameWnd* parent, DWORD style = WS_CHILD | WS_VISIBLE | CBRS_BOTTOM,
                UINT id = AFX_IDW_STATUS_BAR);
    // One pane per id; ID_SEPARATOR (0) makes a stretching pane without text.
    bool SetIndicators(const UINT* ids, int count);
    int GetCount() const;
    int CommandToIndex(UINT id) const;
    UINT GetItemID(int index) const;
    RECT GetItemRect(int index) const;
    void GetPaneInfo(int index, UINT& id, UINT& style, int& width) const;
    void SetPaneInfo(int index, UINT id, UINT style, int width);
    UINT GetPaneStyle(int index) const;
    void SetPaneStyle(int index, UINT style);
    // Any thread.
    bool SetPaneText(int index, const std::string& text, bool update = true);
    std::string GetPaneText(int index) const;

    int CalcThickness(bool horizontal) const override;
    void OnUpdateCmdUI(FrameWnd* target, bool disableIfNoHandler) override;
    void OnPaint() override;
    void OnSize(UINT type, int cx, int cy) override;

private:
    std::vector<RECT> PaneRects() const;
    std::vector<Pane> panes_;
};

}  // namespace pf
