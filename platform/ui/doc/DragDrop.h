#pragma once
// Clipboard formats, the process's clipboard, and drag-and-drop between windows.
//
// - Formats: RegisterClipboardFormat(name) gives one number per name (0xC000..; the same
//   table as RegisterWindowMessage, as on the platform); CF_TEXT is UTF-8 text here.
// - DataObject: bytes per format (a drag's payload, a clipboard's content).
// - Clipboard: one per process, any thread (its own lock).
// - Drag and drop: a window registers a DropTarget; DoDragDrop runs the drag from a source
//   window until the left button is released (a nested loop; the mouse is captured, so the
//   injector's or the presenter's moves and release drive it). Over each window the nearest
//   registered target (the window or a parent) answers OnDragEnter/OnDragOver with the effect
//   it would take (by default: Ctrl held = copy, else move, limited to what the source
//   allows); release over a target that answered an effect calls OnDrop; Esc or a lost
//   capture cancels. DoDragDrop returns the effect done (DROPEFFECT_NONE when refused).
// - Files from outside: DragAcceptFiles marks a window; DropFiles (the presenter's or a
//   test's) sends it WM_DROPFILES with the paths.
//
// A payload carries values, never pointers (window handles are checked by the receiver).
// Data dropped from another program arrives marked IsFromOutside.
// Threading: formats and the clipboard from any thread; drags on the user-interface thread.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/Wnd.h"

namespace pf {

inline constexpr UINT CF_TEXT = 1;
inline constexpr UINT CF_UNICODETEXT = 13;
inline constexpr UINT CF_HDROP = 15;

using DROPEFFECT = DWORD;
inline constexpr DROPEFFECT DROPEFFECT_NONE = 0;
inline constexpr DROPEFFECT DROPEFFECT_COPY = 1;
inline constexpr DROPEFFECT DROPEFFECT_MOVE = 2;
inline constexpr DROPEFFECT DROPEFFECT_LINK = 4;

// 0 for an empty name or one longer than kMaxClipboardFormatName.
inline constexpr size_t kMaxClipboardFormatName = 255;
UINT RegisterClipboardFormat(std::string_view name);
// The name of a registered format; empty for a standard or unknown one.
std::string GetClipboardFormatName(UINT format);
// The number of a format already registered by name, or 0; never registers. Formats offered by
// other programs are looked up with it: no window here accepts a format nobody registered,
// and registering every offered name would fill the table that window messages share.
UINT FindClipboardFormat(std::string_view name);

class DataObject {
public:
    void SetData(UINT format, std::vector<uint8_t> bytes);
    void SetText(std::string_view utf8);   // CF_TEXT
    std::optional<std::vector<uint8_t>> GetData(UINT format) const;
    std::optional<std::string> GetText() const;
    bool IsDataAvailable(UINT format) const { return data_.count(format) != 0; }
    std::vector<UINT> GetFormats() const;
    void Empty() { data_.clear(); }
    bool IsEmpty() const { return data_.empty(); }
    // Set by the presenter on data another program dropped: what it names (window handles,
    // link ids) belongs to that program, never to a window here.
    void SetFromOutside(bool outside) { fromOutside_ = outside; }
    bool IsFromOutside() const { return fromOutside_; }

private:
    std::map<UINT, std::vector<uint8_t>> data_;
    bool fromOutside_ = false;
};

// The process-local clipboard.
namespace Clipboard {
void Empty();
void SetData(UINT format, std::vector<uint8_t> bytes);   // adds to what is there
void SetText(std::string_view utf8);
std::optional<std::vector<uint8_t>> GetData(UINT format);
std::optional<std::string> GetText();
bool IsFormatAvailable(UINT format);
DataObject GetContents();
uint32_t GetSequenceNumber();   // grows with every change
}  // namespace Clipboard

class DropTarget {
public:
    virtual ~DropTarget();
    // Registers for `wnd` (one target per window; a second registration replaces).
    bool Register(Wnd* wnd);
    void Revoke();
    Wnd* GetWindow() const;

    // pt: the window's client coordinates; keyState: MK_* flags.
    virtual DROPEFFECT OnDragEnter(Wnd* wnd, const DataObject& data, DWORD keyState, POINT pt);
    virtual DROPEFFECT OnDragOver(Wnd* wnd, const DataObject& data, DWORD keyState, POINT pt);
    virtual void OnDragLeave(Wnd* wnd) {}
    // True: the drop was taken (DoDragDrop then reports `effect`).
    virtual bool OnDrop(Wnd* wnd, const DataObject& data, DROPEFFECT effect, POINT pt) { return false; }
    // Whether the default OnDragEnter/Over accept this data (default: any).
    virtual bool CanAccept(const DataObject& data) const { return true; }

    // What the default handlers answer: none when CanAccept refuses; copy with Ctrl, else move.
    static DROPEFFECT DefaultEffect(DWORD keyState, DROPEFFECT allowed);

private:
    HWND hwnd_;
};

// The registered target of `wnd` or its nearest parent with one (null when none).
DropTarget* FindDropTarget(Wnd* wnd, Wnd** owner = nullptr);
// The effects the running drag's source allows (0 when no drag runs).
DROPEFFECT GetDragAllowedEffects();
bool IsDragging();

// Runs a drag from `source` (which gets the capture) until the left button goes up (drop),
// Esc or the capture is lost (cancel). Returns the effect done.
DROPEFFECT DoDragDrop(Wnd* source, const DataObject& data, DROPEFFECT allowed);

// The loop a drag waits in. Without a host DoDragDrop runs the thread's MessageLoop until the
// drag ends; a presenter whose toolkit owns the thread's loop installs a host that keeps its
// own input flowing (into the model's queue) and pumps the model until `done` holds, or until
// the program quits (the drag is then cancelled). Called on the user-interface thread only.
using DragLoopHost = std::function<void(const std::function<bool()>& done)>;
// Installs `host` (empty: none) and returns the one it replaces.
DragLoopHost SetDragLoopHost(DragLoopHost host);

// WM_DROPFILES: wParam points at this record while the message is sent.
struct DropFilesInfo {
    std::vector<std::string> files;
    POINT pt;   // in the receiving window's client coordinates
};
// The framework's query on a file drop (index 0xFFFFFFFF: the count; else the length).
UINT DragQueryFile(const DropFilesInfo* drop, UINT index, std::string* out);

// Files from outside: only a window with WS_EX_ACCEPTFILES (or under one) takes them.
void DragAcceptFiles(Wnd* wnd, bool accept = true);
// Sends WM_DROPFILES to the window at `screenPt` (or its nearest accepting parent); false
// when none accepts.
bool DropFiles(POINT screenPt, const std::vector<std::string>& paths);
bool DropFilesOn(Wnd* wnd, const std::vector<std::string>& paths, POINT clientPt = {0, 0});

}  // namespace pf
