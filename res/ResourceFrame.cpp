// Resource table: Frame.
#include "platform/ui/Resource.h"
#include "platform/ui/WndTypes.h"
#include "res/ResourceIds.h"
#include "res/Resources.h"

namespace res {
namespace {

using pf::ControlKind;

constexpr pf::StringEntry kStrings[] = {
    {IDS_UPDATE_FILE_NOT_FOUND, "The file was not found on the server: "},
};

pf::DialogTemplate DownloadProgressDialog() {
    pf::DialogTemplate d;
    d.id = IDD_DOWNLOAD_PROGRESS;
    d.caption = "Downloading";
    d.style = 0x80C80000;  // pop-up, caption, system menu
    d.rect = {0, 0, 230, 74};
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
}

}  // namespace res
