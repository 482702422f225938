#pragma once
// Shared between the control widget files only.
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

QWidget* MakeBasicWidget(pf::Wnd* wnd, QWidget* parent);
QWidget* MakeListWidget(pf::Wnd* wnd, QWidget* parent);
QWidget* MakeTreeWidget(pf::Wnd* wnd, QWidget* parent);
QWidget* MakeRichWidget(pf::Wnd* wnd, QWidget* parent);

}  // namespace kvqt
