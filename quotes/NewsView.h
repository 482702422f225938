#pragma once
// CNewsView: the news window, the frame of a headline reader: a category choice, a list of
// headlines (date, time, headline) and the story. No server message feeds it and it asks for
// nothing, so its list stays empty. It takes a slot of the "News" registry only for the open
// count and limit; it is no data window of the ring pattern.
//
// Threading: the user-interface thread only.
#include "platform/gdi/Objects.h"
#include "shell/controls/FormViewUpdateWnd.h"

namespace pf { class ComboBox; class Edit; class ListCtrl; }

class CNewsView : public CFormViewUpdateWnd {
    PF_DECLARE_MESSAGE_MAP()
public:
    CNewsView();
    ~CNewsView() override;

    pf::ListCtrl* Headlines() const;
    pf::Wnd* Story() const;
    pf::ComboBox* Category() const;
    bool IsInitialised() const { return m_bInitialised; }
    // The font chosen with "フォント"; the default data-window font until then.
    const pf::LogFont& GetLogFont() const { return m_LogFont; }

    // Empties the headline list and sizes each column to its heading.
    void ClearHeadlines();
    void OnFont();
    void OnColor() {}

protected:
    int OnCreate(pf::CREATESTRUCT* cs) override;
    void OnInitialUpdate() override;
    void OnSize(pf::UINT type, int cx, int cy) override;
    void OnContextMenu(pf::Wnd* wnd, pf::POINT screenPt) override;

private:
    void LayoutControls();

    pf::LogFont m_LogFont;
    pf::Font m_Font;
    bool m_bInitialised = false;
};
