/*
 * Shows the connection log file as rows of a list. OnInitialUpdate runs FillList, which takes the
 * rows from ReadConnectionLogRows, inserts them and ends by calling OnSize to place the list and
 * set the final column widths. The file is read once per FillList, and afterwards the rows live
 * only in the list control.
 */
#include "shell/ConnectStatusView.h"

#include <fstream>

#include "platform/base/Path.h"
#include "platform/ui/controls/ListCtrl.h"
#include "res/ResourceIds.h"
#include "shell/ClientApp.h"
#include "shell/PersistFrames.h"
#include "shell/controls/WindowKinds.h"

std::vector<std::string> ReadConnectionLogRows(const std::string& path) {
    std::vector<std::string> rows;
    std::ifstream in(path, std::ios::binary);
    if (!in) return rows;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // A blank log line gets its own empty row here, because the cutting loop below runs zero
        // times for size 0.
        if (line.empty()) {
            rows.emplace_back();
            continue;
        }
        // A line of 2500 bytes is cut at 0, 1023 and 2046 into pieces of 1023, 1023 and 454;
        // substr stops at the line's end by itself.
        for (size_t at = 0; at < line.size(); at += CConnectStatusView::kMaxRowChars)
            rows.push_back(line.substr(at, CConnectStatusView::kMaxRowChars));
    }
    // The last line written goes on top.
    return {rows.rbegin(), rows.rend()};
}

CConnectStatusView::CConnectStatusView() : CFormViewUpdateWnd(IDD_CONNECT_STATUS) {}

pf::ListCtrl* CConnectStatusView::List() const { return dynamic_cast<pf::ListCtrl*>(GetDlgItem(IDC_CONNECT_STATUS_LIST)); }

int CConnectStatusView::OnCreate(pf::CREATESTRUCT* cs) {
    if (CFormViewUpdateWnd::OnCreate(cs) == -1) return -1;
    RegisterInKindOrClose(WindowKind::ConnectionStatus);
    return 0;
}

void CConnectStatusView::OnInitialUpdate() {
    CFormViewUpdateWnd::OnInitialUpdate();
    FillList();
    if (pf::FrameWnd* frame = GetParentFrame()) SetFrameTopMost(frame, true);
}

void CConnectStatusView::FillList() {
    pf::ListCtrl* list = List();
    if (list == nullptr) return;
    list->DeleteAllItems();
    // The remaining columns move down after each deletion, so index 0 is right until the call
    // fails on an empty header.
    while (list->DeleteColumn(0)) {
    }
    // The hidden first column keeps the list's shape of the other log windows.
    list->InsertColumn(0, "Refrence", pf::LVCFMT_LEFT, 0);
    list->InsertColumn(1, "Msg", pf::LVCFMT_LEFT, 60);
    const std::string dir = g_WorkingDir.empty() ? std::string(".") : g_WorkingDir;
    const std::vector<std::string> rows = ReadConnectionLogRows(pf::JoinPath(dir, "ConnectionStatus.txt"));
    for (size_t i = 0; i < rows.size(); ++i) {
        const int item = list->InsertItem(static_cast<int>(i), "");
        list->SetItemText(item, 1, rows[i]);
    }
    const pf::RECT rc = GetClientRect();
    // Called directly because the columns are new and no size message need follow; the width of 60
    // lasts only until this call.
    OnSize(0, rc.right - rc.left, rc.bottom - rc.top);
}

void CConnectStatusView::OnSize(pf::UINT type, int cx, int cy) {
    CFormViewUpdateWnd::OnSize(type, cx, cy);
    pf::ListCtrl* list = List();
    // An empty client area keeps the last layout.
    if (list == nullptr || cx <= 0 || cy <= 0) return;
    list->MoveWindow(0, 0, cx, cy);
    list->SetColumnWidth(0, 0);
    list->SetColumnWidth(1, cx);
}

void RegisterConnectStatusKind() {
    SetWindowKindFactories(WindowKind::ConnectionStatus,
                           WindowKindFactories{
                               [] { return std::make_unique<CConnectionViewDoc>(); },
                               [] { return new CChildFrame; },
                               [] { return new CChildFrame1; },
                               [] { return new CConnectStatusView; },
                           });
}
