// Resource table: Frame.
#include "platform/ui/Resource.h"
#include "platform/ui/WndTypes.h"
#include "res/ResourceIds.h"
#include "res/Resources.h"

namespace res {
namespace {

using pf::ControlKind;

// Registers the main frame's messages and toolbar pictures, the connection log form and the
// download progress dialog. The file-not-found text ends in a colon and a space, leaving room for
// a name after it. The main toolbar picture is also the file LocateImageFolder probes for, so its
// path affects which image folder is chosen.
constexpr pf::StringEntry kStrings[] = {
    {IDS_UPDATE_FILE_NOT_FOUND, "サーバーにファイルが見つかりません: "},
    {IDS_CANCEL_TOO_SOON, "５秒後にオーダーのキャンセル可能です"},
    {IDR_CONNECTION_DOC, "\n接続\n接続\n接続 Files (*.con)\n.con\n接続.Document\n接続 Document"},
};

constexpr pf::ImageEntry kBitmaps[] = {
    {IDR_MAIN_TOOLBAR, "bitmaps/toolbar_main.bmp"},
    {IDR_ORDERBOX_TOOLBAR, "bitmaps/toolbar_orderbox.bmp"},
};

// The connection log fills the window; the view widens the list to the client area.
pf::DialogTemplate ConnectStatusForm() {
    pf::DialogTemplate d;
    d.id = IDD_CONNECT_STATUS;
    d.isForm = true;
    d.style = 0x40000000;  // child
    d.rect = {0, 0, 320, 160};
    // The two style bits are LVS_REPORT and LVS_SINGLESEL: rows in columns, with one selectable at
    // a time.
    d.controls = {
        {IDC_CONNECT_STATUS_LIST, ControlKind::ListControl, "", {0, 0, 320, 160}, 0x0001 | 0x0004, 0, {}},
    };
    return d;
}

pf::DialogTemplate DownloadProgressDialog() {
    pf::DialogTemplate d;
    d.id = IDD_DOWNLOAD_PROGRESS;
    d.caption = "Downloading";
    d.style = 0x80C80000;  // pop-up, caption, system menu
    d.rect = {0, 0, 230, 74};
    // The bar ends at 7 + 180 = 187, just before the percentage at 192, and Cancel is centred:
    // (230 - 50) / 2 = 90. With IDCANCEL as its id, the Escape key triggers the button too.
    d.controls = {
        {IDC_DOWNLOAD_PROGRESS, ControlKind::Progress, "", {7, 7, 180, 10}, 0, 0, {}},
        {IDC_DOWNLOAD_PERCENT, ControlKind::Static, "0%", {192, 8, 31, 8}, 0, 0, {}},
        {IDC_DOWNLOAD_STATUS, ControlKind::Static, "", {7, 24, 216, 20}, 0, 0, {}},
        {pf::IDCANCEL, ControlKind::PushButton, "Cancel", {90, 52, 50, 14}, 0x00010000, 0, {}},
    };
    return d;
}

}  // namespace

void RegisterFrame() {
    pf::RegisterStrings(kStrings);
    pf::RegisterDialog(DownloadProgressDialog());
    pf::RegisterDialog(ConnectStatusForm());
    pf::RegisterBitmaps(kBitmaps);
}

}  // namespace res
