#pragma once
// Layouts: named sets of open windows. Each layout lives in its own folder below the data
// folder ("data/<name>/"): layout.ini with one [Windows<n>] entry per window (its kind name,
// the copy of its document in the folder, its normal rectangle and state), the main frame's
// entry last, [OBRI] Windows (entries plus one) and [ToolBar] Init; the copies of the
// windows' documents; and the link files. The list of names and the current layout are in
// MainIni [LayOut] (LayOutNum, LayOut1.., CurLayOut).
//
// The commands are members of CPersistMDIFrame (shell/PersistFrames.h): SaveLayout,
// RestoreLayout, OpenDefaultLayout and the four menu commands.
//
// Threading: the user-interface thread only.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/PersistFrames.h"
#include "shell/controls/WindowRegistry.h"

// The tiling request the default layout posts to the main frame.
inline constexpr pf::UINT WM_TILE_LAYOUT_WINDOWS = pf::WM_USER + 201;
inline constexpr size_t kMaxLayoutNameLength = 63;

// The nine characters a layout name may not hold: \ / : * ? " < > |
inline constexpr std::string_view kLayoutNameBadChars = "\\/:*?\"<>|";
// Empty when `name` may name a layout; otherwise why not. Refused: empty, longer than 63
// characters, one of the nine characters, ".", "..", control characters.
std::string CheckLayoutName(std::string_view name);
// The folder of layout `name` (an existing folder whose name differs only in case is used);
// none for a refused name.
std::optional<std::string> LayoutFolderPath(std::string_view name);

// The kind name a layout entry records for a window of `kind`; empty for kinds that are not
// saved (alert setup, VWAP, the connection window).
std::string LayoutKindName(WindowKind kind);
// The kind of an entry's FileName: cut at the first '.', then trailing '1's removed, then
// '2's, ... up to '9's; the result compared exactly with the accepted names. None when it
// matches none.
std::optional<WindowKind> LayoutEntryKind(std::string_view fileName);
// The document an entry's FilePath names, always inside `folder`: the last component of the
// path (either separator, trailing blanks dropped), matched without regard to case. Empty for
// an empty path or a last component that is no plain file name.
std::string LayoutDocumentPath(std::string_view filePath, const std::string& folder);
// The kind whose open count and limit an entry of `kind` must leave room in.
WindowKind LayoutLimitKind(WindowKind kind);

// [OBRI] Windows of a layout file: its window entries plus one, so never more than every slot
// of every registry a layout saves, the main frame's entry and one.
inline constexpr int kMaxLayoutWindows = 4000;
// That count as the file says it; 0 when absent. A value that is no number, below 0 or above
// kMaxLayoutWindows marks the file damaged: it is reported (ReportRefusedFile) and read as 0.
int ReadLayoutWindows(const std::string& iniPath);

// MainIni [LayOut]: the names LayOut1..LayOut<LayOutNum> that are not empty, in file order.
std::vector<std::string> ReadLayoutNames();
// Writes LayOutNum and LayOut1.. from `names`.
void WriteLayoutNames(const std::vector<std::string>& names);
// Removes `name` (ignoring case) from the list; when it is the current layout, CurLayOut
// becomes empty. The folder and its files stay.
void DeleteLayoutName(const std::string& name);
void SetCurrentLayoutName(const std::string& name);
// Case-insensitive ASCII comparison of layout names.
bool SameLayoutName(std::string_view a, std::string_view b);

// The default layout's rows: GeneralIni section, key, default, and the kind it opens.
struct DefaultLayoutRow {
    const char* section;
    const char* key;
    int defaultValue;
    WindowKind kind;
};
const std::vector<DefaultLayoutRow>& DefaultLayoutRows();
