#pragma once
// Message boxes. A box is a modal request (ModalHost.h) answered by the test's responder, the
// presenter, or by default; the call may come from any thread (see ModalHost.h).
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/dlg/ModalHost.h"

namespace pf {

// Buttons
inline constexpr unsigned MB_OK = 0x00000000;
inline constexpr unsigned MB_OKCANCEL = 0x00000001;
inline constexpr unsigned MB_ABORTRETRYIGNORE = 0x00000002;
inline constexpr unsigned MB_YESNOCANCEL = 0x00000003;
inline constexpr unsigned MB_YESNO = 0x00000004;
inline constexpr unsigned MB_RETRYCANCEL = 0x00000005;
inline constexpr unsigned MB_TYPEMASK = 0x0000000F;
// Icons
inline constexpr unsigned MB_ICONHAND = 0x00000010;
inline constexpr unsigned MB_ICONERROR = MB_ICONHAND;
inline constexpr unsigned MB_ICONSTOP = MB_ICONHAND;
inline constexpr unsigned MB_ICONQUESTION = 0x00000020;
inline constexpr unsigned MB_ICONEXCLAMATION = 0x00000030;
inline constexpr unsigned MB_ICONWARNING = MB_ICONEXCLAMATION;
inline constexpr unsigned MB_ICONASTERISK = 0x00000040;
inline constexpr unsigned MB_ICONINFORMATION = MB_ICONASTERISK;
inline constexpr unsigned MB_ICONMASK = 0x000000F0;
// Default button
inline constexpr unsigned MB_DEFBUTTON1 = 0x00000000;
inline constexpr unsigned MB_DEFBUTTON2 = 0x00000100;
inline constexpr unsigned MB_DEFBUTTON3 = 0x00000200;
inline constexpr unsigned MB_DEFMASK = 0x00000F00;
// Modality and placement
inline constexpr unsigned MB_APPLMODAL = 0x00000000;
inline constexpr unsigned MB_SYSTEMMODAL = 0x00001000;
inline constexpr unsigned MB_TASKMODAL = 0x00002000;
inline constexpr unsigned MB_SETFOREGROUND = 0x00010000;
inline constexpr unsigned MB_TOPMOST = 0x00040000;

// The string-table id of the application's title, the default caption of AfxMessageBox.
inline constexpr uint32_t AFX_IDS_APP_TITLE = 57344;

// The buttons of a box in order (IDOK, IDCANCEL, IDYES, ...), and the one Enter presses
// (MB_DEFBUTTONn; the first when n is past the end).
std::vector<int> MessageBoxButtons(unsigned flags);
int MessageBoxDefaultButton(unsigned flags);

// Shows the box modally over `owner` (null: the active window). Returns the button chosen.
int MessageBox(Wnd* owner, std::string_view text, std::string_view caption = {}, unsigned flags = MB_OK);
inline int MessageBox(std::string_view text, std::string_view caption = {}, unsigned flags = MB_OK) {
    return MessageBox(nullptr, text, caption, flags);
}
// Caption: the application's title (string 57344, else the application's name).
int AfxMessageBox(std::string_view text, unsigned flags = MB_OK);
// The text of string `id` (the id itself shown when the string is missing).
int AfxMessageBox(uint32_t stringId, unsigned flags = MB_OK);

// The same boxes asked without waiting for the answer, for threads that must never wait for a
// person (feed threads, ModalHost.h): the box is shown on the user-interface thread and `then`
// (may be empty) is called there with the button chosen, exactly once. On the user-interface
// thread the box is shown at once and `then` runs before the call returns. A box nobody can show
// (the stop event set, no user-interface thread) gives `then` IDCANCEL at once on the calling
// thread (PostToModalUiThread). `then` must own what it uses.
using MessageBoxAnswer = std::function<void(int)>;
void MessageBoxAsync(Wnd* owner, std::string_view text, std::string_view caption, unsigned flags, MessageBoxAnswer then);
void AfxMessageBoxAsync(std::string_view text, unsigned flags, MessageBoxAnswer then = {});
void AfxMessageBoxAsync(uint32_t stringId, unsigned flags, MessageBoxAnswer then = {});

// The application's title as message boxes show it.
std::string GetAppTitle();

}  // namespace pf
