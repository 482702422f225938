#pragma once
// CTreeComboBox: a combo box whose drop-down is a tree (the futures DOM picks a contract from
// the contract tree). The box shows the tree's current text, the code of the chosen contract.
// A click toggles the tree; Down/Right and Up/Left move the tree's selection without opening
// it; Alt+Down opens it.
//
// CDropTree is the drop-down: the futures subsystem derives its contract tree from it and
// fills it in FillContracts. User-interface thread only.
#include <memory>
#include <string>

#include "platform/ui/controls/ComboBox.h"
#include "platform/ui/controls/TreeCtrl.h"

class CTreeComboBox;

class CDropTree : public pf::TreeCtrl {
public:
    // Fills the tree for the combo; the text is what the combo was made with.
    virtual void FillContracts(CTreeComboBox* combo, const std::string& text);
    // Shows the tree at a screen position with the given size.
    void ShowPopup(pf::POINT screenTopLeft, int width, int height);
    // Selects the next (or previous) visible item, takes its text as the current text and
    // tells the notify window. False when there is none.
    virtual bool MoveSelection(bool forward);
    const std::string& GetCurrentText() const { return m_strCurrent; }
    void SetCurrentText(std::string text) { m_strCurrent = std::move(text); }
    void SetNotifyWnd(pf::Wnd* wnd) { m_pNotify = wnd; }

private:
    std::string m_strCurrent;
    pf::Wnd* m_pNotify = nullptr;
};

class CTreeComboBox : public pf::ComboBox {
public:
    static constexpr int kDefaultDropHeight = 100;
    static constexpr int kButtonWidth = 16;   // the drop button at the face's right end

    CTreeComboBox();
    explicit CTreeComboBox(std::unique_ptr<CDropTree> tree);
    ~CTreeComboBox() override;

    // Creates the tree as a bordered popup owned by the combo's parent and fills it.
    bool CreateDropTree(const std::string& text, int width, int height);
    CDropTree& GetTree() { return *m_pTree; }
    int GetDropWidth() const { return m_nDropWidth; }
    int GetDropHeight() const { return m_nDropHeight; }
    void ShowTree();
    void HideTree();
    bool IsTreeVisible() const;

    bool PreTranslateMessage(pf::MSG* msg) override;
    // The face is the chosen contract's text and the drop-down is the tree, both its own.
    bool DrawsItself() const override { return true; }

protected:
    void OnLButtonDown(pf::UINT flags, pf::POINT pt) override;
    void OnLButtonDblClk(pf::UINT flags, pf::POINT pt) override { OnLButtonDown(flags, pt); }
    void OnDestroy() override;
    void Paint(pf::DC& dc) override;

private:
    std::unique_ptr<CDropTree> m_pTree;
    int m_nIndent = 0;
    int m_nDropWidth = 0;
    int m_nDropHeight = kDefaultDropHeight;
};
