#pragma once
// Shared between the control widget files only.
#include <QKeyEvent>
#include <QPoint>
#include <QString>
#include <string>

class QWidget;
namespace pf {
class Wnd;
}

namespace kvqt {

QString Qs(const std::string& s);
// A left click the model handles as the user's (owner thread, handled before returning).
void ModelClick(pf::Wnd* wnd, QPoint pt);
// A key the user pressed on a control's widget, as the model's WM_KEYDOWN to that control
// (its keyboard handling: selection moves and their notifications). False when the key has no
// virtual-key code (text only): the widget keeps it.
bool ModelKeyDown(pf::Wnd* wnd, const QKeyEvent* e);
// The same key as a keyboard's when `wnd` is the model's keyboard target: the model's key state
// (a Ctrl held over F6), the PreTranslateMessage chain (the frame's hotkeys and accelerators, a
// dialog's keys), the control, then its character. Otherwise as ModelKeyDown.
bool ModelKeyboardKeyDown(pf::Wnd* wnd, const QKeyEvent* e);
// A key released over such a control: true when the model held it down and has let it go
// (WM_KEYUP to the keyboard target); false leaves the release to the widget.
bool ModelKeyboardKeyUp(const QKeyEvent* e);

QWidget* MakeBasicWidget(pf::Wnd* wnd, QWidget* parent);
QWidget* MakeListWidget(pf::Wnd* wnd, QWidget* parent);
QWidget* MakeTreeWidget(pf::Wnd* wnd, QWidget* parent);
QWidget* MakeRichWidget(pf::Wnd* wnd, QWidget* parent);

}  // namespace kvqt
