/*
 * Answers the model's modal requests by blocking on the Qt thread until the user is done, then
 * writing the choice back into the request's data. RunModal picks the routine by kind. A model
 * dialog waits in RunNestedLoop, which rechecks its end condition after each pump of the event
 * loop bridge. Qt's own boxes run exec() instead, and follow one order: find the owner, become its
 * transient, queue the focus change, hold a NestedEnd on the bridge, then execute. The request's
 * result fields are filled in only after the box was accepted, except the custom colours.
 */
#include "gui/qt/ModalHostQt.h"

#include <QApplication>
#include <QColorDialog>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFontDialog>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QWindow>
#include <memory>

#include "gui/qt/EventLoop.h"
#include "gui/qt/FrameWidgets.h"
#include "gui/qt/PaintReplay.h"
#include "gui/qt/Presenter.h"
#include "platform/ui/Resource.h"
#include "platform/ui/WndTypes.h"
#include "platform/ui/dlg/CommonDialogs.h"
#include "platform/ui/dlg/Dialog.h"
#include "platform/ui/dlg/MessageBox.h"

namespace kvqt {
namespace {

QLocale Japanese() { return QLocale(QLocale::Japanese, QLocale::Japan); }

// The file dialog's size, type and date columns in the interface's language: the toolkit's model
// writes them in the system's locale and names a folder in English.
class JapaneseFileColumns : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    // Only the displayed text is replaced; every other role, and any source that is not a
    // QFileSystemModel, goes straight through. The index belongs to the proxy, so it is mapped to
    // the source before the file model is asked about it.
    QVariant data(const QModelIndex& index, int role) const override {
        auto* files = qobject_cast<QFileSystemModel*>(sourceModel());
        if (files == nullptr || role != Qt::DisplayRole) return QIdentityProxyModel::data(index, role);
        const QModelIndex source = mapToSource(index);
        switch (index.column()) {
            case 1:
                // A folder's size cell is left to the base model, and so is a file's type cell
                // below.
                if (!files->isDir(source)) return Japanese().formattedDataSize(files->size(source));
                break;
            case 2:
                if (files->isDir(source)) return QString::fromStdString(pf::LoadString(pf::AFX_IDS_FILE_DIALOG_FOLDER));
                break;
            case 3: return Japanese().toString(files->lastModified(source), QLocale::ShortFormat);
            default: break;
        }
        return QIdentityProxyModel::data(index, role);
    }
};

// While the file dialog is up, the toolkit's locale is Japanese (the types' descriptions).
class JapaneseLocaleScope {
public:
    JapaneseLocaleScope() { QLocale::setDefault(Japanese()); }
    ~JapaneseLocaleScope() { QLocale::setDefault(before_); }
private:
    // Set before the constructor's body runs: a default-built QLocale is a copy of the current
    // default, so this holds the locale in force before Japanese replaces it. Moving the capture
    // after setDefault would restore the wrong one.
    QLocale before_;
};

QString Q(const std::string& s) { return QString::fromStdString(s); }

QWidget* OwnerWidget(Presenter& p, pf::Wnd* owner) {
    QWidget* w = owner ? p.FindWidget(owner) : nullptr;
    // With no owner, or an owner that has no widget, the active window stands in; that can be
    // null, so callers must cope with having no owner at all.
    return w ? w->window() : QApplication::activeWindow();
}

// A box of Qt's own has no parent widget: its owner may be closed (and deleted) while the box
// runs, and a disabled owner would disable it. It stays above the owner as its transient.
void ShowOver(QWidget* box, QWidget* owner) {
    box->setWindowModality(Qt::ApplicationModal);
    Presenter::SetTransientOwner(box, owner);
}

// Once the box shows, it takes the keyboard (with no window manager nobody else gives it).
void TakeFocusWhenShown(QWidget* box) {
    // exec() blocks, so the call is queued: a zero timer fires once the box's own loop is running.
    // The box is also the timer's context, so a box destroyed earlier cancels it.
    QTimer::singleShot(0, box, [box] { Presenter::BringToFront(box); });
}

}  // namespace

pf::INT_PTR ModalHostQt::RunModal(pf::ModalRequest& r) {
    switch (r.kind) {
        case pf::ModalKind::Dialog:
        case pf::ModalKind::PropertySheet: return RunDialog(r);
        case pf::ModalKind::MessageBox: return RunMessageBox(r);
        case pf::ModalKind::FileOpen:
        case pf::ModalKind::FileSave: return RunFile(r);
        case pf::ModalKind::Color: return RunColor(r);
        case pf::ModalKind::Font: return RunFont(r);
        case pf::ModalKind::Print: return RunPrint(r);
        case pf::ModalKind::ContextMenu: return RunMenu(r);
    }
    return pf::ModalDefaultResult(r);
}

pf::INT_PTR ModalHostQt::RunDialog(pf::ModalRequest& r) {
    pf::Dialog* dlg = r.dialog;
    if (!dlg) return pf::IDCANCEL;
    // The handle is kept because the dialog's window may be destroyed while the loop runs.
    // IsWindow(h) has to be tested before anything is asked of dlg, in the loop's condition as
    // well as after it.
    const pf::HWND h = dlg->GetSafeHwnd();
    presenter_.Flush();
    if (QWidget* w = presenter_.WidgetFor(dlg)) {
        // Modality set on a window already shown takes effect only once it is shown again (the
        // presenter makes a modal dialog's widget modal from the start).
        if (w->windowModality() != Qt::ApplicationModal) {
            // A hidden widget needs no hide and show here, as the show() below is its first with
            // the new modality.
            const bool shown = w->isVisible();
            if (shown) w->hide();
            w->setWindowModality(Qt::ApplicationModal);
            if (shown) w->show();
        }
        w->show();
        Presenter::BringToFront(w);
    }
    RunNestedLoop([dlg, h] { return !pf::IsWindow(h) || dlg->IsEnded(); });
    if (!pf::IsWindow(h)) return pf::IDCANCEL;
    // The loop also returns when the model quits, with the dialog still open. Ending it as
    // cancelled gives the model a definite result to read.
    if (!dlg->IsEnded()) dlg->EndDialog(pf::IDCANCEL);
    return dlg->GetModalResult();
}

void ModalHostQt::RunNestedLoop(const std::function<bool()>& done) {
    if (done()) return;
    // Declared before the first pump and destroyed on return, so it covers both the direct pump
    // and the nested loop. The connection's context is the local loop, so it goes away with that
    // loop and the captured references do not outlive this call.
    const EventLoopBridge::NestedEnd end(presenter_.Bridge(), done);
    QEventLoop nested;
    QObject::connect(&presenter_.Bridge(), &EventLoopBridge::Pumped, &nested, [&] {
        if (done() || presenter_.Bridge().QuitSeen()) nested.quit();
    });
    presenter_.Bridge().Pump();
    // quit() has no effect on a loop that is not running yet. If the pump above already met the
    // condition, exec() would wait for another pump to notice, so the condition is tested again
    // first.
    if (!done() && !presenter_.Bridge().QuitSeen()) nested.exec();
}

// The box has no parent, so the caller owns it and must delete it.
QMessageBox* ModalHostQt::MakeMessageBox(const pf::ModalRequest& r) {
    auto* box = new QMessageBox();
    box->setWindowTitle(Q(r.caption));
    box->setText(Q(r.text));
    switch (r.flags & pf::MB_ICONMASK) {
        case pf::MB_ICONHAND: box->setIcon(QMessageBox::Critical); break;
        case pf::MB_ICONQUESTION: box->setIcon(QMessageBox::Question); break;
        case pf::MB_ICONEXCLAMATION: box->setIcon(QMessageBox::Warning); break;
        case pf::MB_ICONASTERISK: box->setIcon(QMessageBox::Information); break;
        default: break;
    }
    const std::vector<int> ids = pf::MessageBoxButtons(r.flags);
    const int def = pf::MessageBoxDefaultButton(r.flags);
    for (int id : ids) {
        // An id outside the cases below still gets a button, labelled OK, while its real id goes
        // into kvId.
        QMessageBox::StandardButton sb = QMessageBox::Ok;
        switch (id) {
            case pf::IDOK: sb = QMessageBox::Ok; break;
            case pf::IDCANCEL: sb = QMessageBox::Cancel; break;
            case pf::IDABORT: sb = QMessageBox::Abort; break;
            case pf::IDRETRY: sb = QMessageBox::Retry; break;
            case pf::IDIGNORE: sb = QMessageBox::Ignore; break;
            case pf::IDYES: sb = QMessageBox::Yes; break;
            case pf::IDNO: sb = QMessageBox::No; break;
            default: break;
        }
        QPushButton* b = box->addButton(sb);
        b->setProperty("kvId", id);
        if (id == def) box->setDefaultButton(b);
        // Escape answers with Cancel if there is one, or with the only button: a box with just OK
        // returns IDOK on Escape.
        if (id == pf::IDCANCEL || (ids.size() == 1)) box->setEscapeButton(b);
    }
    if (r.flags & pf::MB_TOPMOST) box->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    return box;
}

pf::INT_PTR ModalHostQt::RunMessageBox(pf::ModalRequest& r) {
    std::unique_ptr<QMessageBox> box(MakeMessageBox(r));
    // The owner can be deleted while the box runs; QPointer then turns null and the check after
    // exec() skips it.
    QPointer<QWidget> owner = OwnerWidget(presenter_, r.owner);
    ShowOver(box.get(), owner);
    TakeFocusWhenShown(box.get());
    const EventLoopBridge::NestedEnd pumpAll(presenter_.Bridge());
    box->exec();
    // Answered, it gives the keyboard back to its owner's window (with no window manager nobody
    // else does, and the keys typed next would go nowhere).
    QWidget* active = QApplication::activeWindow();
    // The keyboard returns to the owner only if no other visible window holds it, so a window
    // activated in the meantime keeps its focus.
    if (owner && owner->isVisible() && (active == nullptr || active == box.get() || !active->isVisible()))
        owner->activateWindow();
    // The default result stands when the box closed without a button being clicked.
    pf::INT_PTR answer = pf::ModalDefaultResult(r);
    if (QAbstractButton* b = box->clickedButton()) answer = b->property("kvId").toInt();
    return answer;
}

QString ModalHostQt::QtFilter(const std::string& filter) {
    QStringList parts;
    for (const auto& [desc, patterns] : pf::ParseFileFilter(filter)) {
        QString pats = Q(patterns);
        pats.replace(';', ' ');
        QString d = Q(desc);
        parts << (d.contains('(') ? d : d + " (" + pats + ")");
        if (!d.contains('(')) continue;
        // Qt reads the patterns from the parentheses: keep them those of the filter.
        parts.last() = d.left(d.indexOf('(')).trimmed() + " (" + pats + ")";
    }
    return parts.join(";;");
}

pf::INT_PTR ModalHostQt::RunFile(pf::ModalRequest& r) {
    pf::FileDialogData* d = r.file;
    if (!d) return pf::IDCANCEL;
    // Must come before the dialog is built, and is destroyed after it, so the dialog spends its
    // whole life under the Japanese locale.
    const JapaneseLocaleScope japanese;
    QFileDialog dlg(nullptr, Q(d->title));
    ShowOver(&dlg, OwnerWidget(presenter_, r.owner));
    TakeFocusWhenShown(&dlg);
    const bool save = r.kind == pf::ModalKind::FileSave;
    dlg.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dlg.setFileMode(save ? QFileDialog::AnyFile : (d->multiSelect ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile));
    // The column texts come from a proxy model, which only Qt's own dialog uses; a native one
    // would ignore it. The dialog is the proxy's parent and deletes it.
    dlg.setOption(QFileDialog::DontUseNativeDialog, true);
    dlg.setProxyModel(new JapaneseFileColumns(&dlg));
    const QString filters = QtFilter(d->filter);
    if (!filters.isEmpty()) {
        const QStringList list = filters.split(";;");
        dlg.setNameFilters(list);
        // filterIndex counts from 1, so 2 selects list[1]. A value outside 1 to the list's size
        // leaves the dialog's initial choice.
        if (d->filterIndex >= 1 && d->filterIndex <= list.size()) dlg.selectNameFilter(list[d->filterIndex - 1]);
    }
    if (!d->defaultExt.empty()) dlg.setDefaultSuffix(Q(d->defaultExt));
    if (!d->initialDir.empty()) dlg.setDirectory(Q(d->initialDir));
    if (!d->fileName.empty()) dlg.selectFile(Q(d->fileName));
    const EventLoopBridge::NestedEnd pumpAll(presenter_.Bridge());
    // Cancelling returns before any field is written, so the caller's paths, name and filter index
    // keep their old values.
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return pf::IDCANCEL;
    d->paths.clear();
    for (const QString& f : dlg.selectedFiles()) d->paths.push_back(f.toStdString());
    d->fileName = d->paths.front();
    // Back to counting from 1; a filter not found in the list gives -1 + 1 = 0.
    if (!filters.isEmpty()) d->filterIndex = static_cast<int>(filters.split(";;").indexOf(dlg.selectedNameFilter())) + 1;
    return pf::IDOK;
}

pf::INT_PTR ModalHostQt::RunColor(pf::ModalRequest& r) {
    pf::ColorDialogData* d = r.color;
    if (!d) return pf::IDCANCEL;
    // Qt keeps the custom colours for the whole process, not per dialog, so they are loaded from
    // the request before each run.
    for (int i = 0; i < 16; ++i) QColorDialog::setCustomColor(i, ToQColor(d->custom[static_cast<size_t>(i)]));
    QColorDialog dlg(ToQColor(d->color));
    ShowOver(&dlg, OwnerWidget(presenter_, r.owner));
    TakeFocusWhenShown(&dlg);
    const EventLoopBridge::NestedEnd pumpAll(presenter_.Bridge());
    // An invalid colour stands for a cancelled dialog. The return waits until the custom colours
    // are copied back, so edits to them are kept even on cancel.
    const QColor c = dlg.exec() == QDialog::Accepted ? dlg.selectedColor() : QColor();
    for (int i = 0; i < 16; ++i) {
        const QColor cc = QColorDialog::customColor(i);
        d->custom[static_cast<size_t>(i)] = pf::RGB(cc.red(), cc.green(), cc.blue());
    }
    if (!c.isValid()) return pf::IDCANCEL;
    d->color = pf::RGB(c.red(), c.green(), c.blue());
    return pf::IDOK;
}

pf::INT_PTR ModalHostQt::RunFont(pf::ModalRequest& r) {
    pf::FontDialogData* d = r.font;
    if (!d) return pf::IDCANCEL;
    QFontDialog dlg(ToQFont(pf::Font(d->font)));
    ShowOver(&dlg, OwnerWidget(presenter_, r.owner));
    TakeFocusWhenShown(&dlg);
    const EventLoopBridge::NestedEnd pumpAll(presenter_.Bridge());
    if (dlg.exec() != QDialog::Accepted) return pf::IDCANCEL;
    const QFont f = dlg.selectedFont();
    // A font sized in points has no pixel size (Qt reports -1), so it is converted at 96 dpi and
    // rounded: 10 pt gives 13.33 and is stored as 13. The height is stored negative, the LOGFONT
    // form for character height; ToQFont takes its absolute value.
    const int px = f.pixelSize() > 0 ? f.pixelSize() : static_cast<int>(f.pointSizeF() * 96.0 / 72.0 + 0.5);
    d->font.height = -px;
    d->font.faceName = f.family().toStdString();
    d->font.weight = f.weight();
    d->font.italic = f.italic() ? 1 : 0;
    d->font.underline = f.underline() ? 1 : 0;
    d->font.strikeOut = f.strikeOut() ? 1 : 0;
    // Tenths of a point: 10.5 pt gives 105. A font sized in pixels has no point size and is
    // converted back instead: 16 px gives 16 * 72 * 10 / 96 = 120, or 12 pt.
    d->pointSizeTenths = f.pointSizeF() > 0 ? static_cast<int>(f.pointSizeF() * 10 + 0.5) : px * 72 * 10 / 96;
    return pf::IDOK;
}

pf::INT_PTR ModalHostQt::RunPrint(pf::ModalRequest& r) {
    // No print support in the toolkit build: a plain question, answered with the default printer.
    pf::PrintDialogData* d = r.print;
    if (!d) return pf::IDCANCEL;
    QMessageBox box(QMessageBox::Question, Q(r.caption.empty() ? std::string("印刷") : r.caption),
                    QStringLiteral("既定のプリンタで印刷しますか?"), QMessageBox::Ok | QMessageBox::Cancel);
    ShowOver(&box, OwnerWidget(presenter_, r.owner));
    TakeFocusWhenShown(&box);
    const EventLoopBridge::NestedEnd pumpAll(presenter_.Bridge());
    if (box.exec() != QMessageBox::Ok) return pf::IDCANCEL;
    d->printer = "default";
    return pf::IDOK;
}

pf::INT_PTR ModalHostQt::RunMenu(pf::ModalRequest& r) {
    if (!r.menu || !r.menu->menu) return 0;
    QMenu menu;
    // Stays 0 when the menu closes without a choice, the same answer as for a missing menu.
    unsigned chosen = 0;
    FillQMenu(&menu, *r.menu->menu, [&chosen](unsigned id) { chosen = id; });
    // A loop of the toolkit's own, as a message box's: a dialog ending under the menu must not
    // hold the model's queue until the menu closes.
    const EventLoopBridge::NestedEnd pumpAll(presenter_.Bridge());
    menu.exec(QPoint(r.menu->screenPt.x, r.menu->screenPt.y));
    return chosen;
}

}  // namespace kvqt
