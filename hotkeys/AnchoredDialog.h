#pragma once
// CAnchoredDialog: a resizable dialog whose controls follow its edges by their anchors, that
// cannot be made smaller than it was created and that remembers its size in the application
// profile (section GetProfileKey(), entries "CX" and "CY").
//
// Threading: the user-interface thread, like any window.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/dlg/Dialog.h"

class CAnchoredDialog : public pf::Dialog {
public:
    enum : uint32_t {
        ANCHOR_MOVE_X = 1,       // moves right with the right edge
        ANCHOR_MOVE_Y = 2,       // moves down with the bottom edge
        ANCHOR_STRETCH_X = 4,    // grows with the width (wins over ANCHOR_MOVE_X)
        ANCHOR_STRETCH_Y = 8,    // grows with the height (wins over ANCHOR_MOVE_Y)
    };
    // The non-client hit-test code of the bottom-right sizing border.
    static constexpr int kHitBottomRight = 17;

    explicit CAnchoredDialog(pf::UINT templateId, pf::Wnd* parent = nullptr);

    // Flags 0 records nothing.
    void AddAnchor(pf::UINT controlId, uint32_t flags);
    // The profile section of the size: the template id in lowercase hexadecimal.
    virtual std::string GetProfileKey() const;

    // The smallest window size (the creation size); 0 before creation.
    pf::SIZE GetMinTrackSize() const { return pf::SIZE{m_nMinWidth, m_nMinHeight}; }
    // The gripper square of the last paint, in client coordinates.
    const pf::RECT& GetGripperRect() const { return m_rcGripper; }
    bool IsSized() const { return m_bSized; }
    // The default hit test's answer `defaultHit` for a client point, turned into the
    // bottom-right sizing border inside the gripper square.
    int HitTestSizing(pf::POINT clientPt, int defaultHit) const;

protected:
    bool OnInitDialog() override;
    void OnSize(pf::UINT type, int cx, int cy) override;
    void OnPaint() override;
    void OnDestroy() override;

    std::vector<uint32_t> m_arrAnchors;   // (flags << 16) | control id
    int m_nMinWidth = 0;
    int m_nMinHeight = 0;
    int m_nLastWidth = 0;
    int m_nLastHeight = 0;
    bool m_bSized = false;
    bool m_bSaveSize = true;
    bool m_bGripper = true;
    pf::RECT m_rcGripper{};
    pf::UINT m_nDlgId = 0;

private:
    pf::RECT GripperRect() const;
};
