#pragma once
// The connection status window: the connection log of this run ("ConnectionStatus.txt" in the
// working directory), newest line first, as it was when the window opened. At most one is open
// (its registry's limit); its document holds nothing and is never stored.
//
// Threading: the user-interface thread only.
#include <string>
#include <vector>

#include "platform/gdi/Objects.h"
#include "platform/ui/doc/Document.h"
#include "shell/controls/FormViewUpdateWnd.h"

namespace pf {
class ListCtrl;
}

class CConnectionViewDoc : public pf::Document {
public:
    // Nothing to keep: the window always shows the log afresh.
    void Serialize(pf::Archive&) override {}
};

class CConnectStatusView : public CFormViewUpdateWnd {
public:
    // Longest piece of a log line that one row holds; longer lines take several rows.
    static constexpr size_t kMaxRowChars = 1023;

    CConnectStatusView();

    pf::ListCtrl* List() const;

    int OnCreate(pf::CREATESTRUCT* cs) override;
    void OnInitialUpdate() override;
    void OnSize(pf::UINT type, int cx, int cy) override;

private:
    void FillList();
    pf::Brush m_brush{pf::RGB(255, 255, 255)};
};

// The rows of a log file, newest first: each line cut into pieces of at most kMaxRowChars
// (line ends dropped). Empty when the file cannot be read.
std::vector<std::string> ReadConnectionLogRows(const std::string& path);

// Supplies the connection window kind's document, frame and view (called once at start,
// before the templates are registered).
void RegisterConnectStatusKind();
