#include "SmokeFixture.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPixmap>
#include <QScreen>
#include <QTextStream>
#include <QTimer>
#include <QVariant>
#include <QWidget>
#include <cstdio>
#include <memory>

#include "gui/qt/Presenter.h"
#include "platform/ui/Resource.h"
#include "platform/ui/WinApp.h"
#include "platform/ui/Wnd.h"
#include "platform/ui/controls/ControlTypes.h"
#include "platform/ui/dlg/Dialog.h"

namespace {

using pf::ControlKind;

// Every control kind once; rectangles in dialog units.
pf::DialogTemplate FixtureTemplate() {
    pf::DialogTemplate t;
    t.id = 0;
    t.caption = "Smoke test fixture";
    t.style = pf::WS_POPUP | pf::WS_CAPTION | pf::WS_SYSMENU | pf::WS_VISIBLE;
    t.rect = {0, 0, 330, 230};
    auto add = [&t](uint32_t id, ControlKind kind, std::string text, pf::DlgRect r, uint32_t style = 0) {
        pf::ControlTemplate c;
        c.id = id;
        c.kind = kind;
        c.text = std::move(text);
        c.rect = r;
        c.style = style | pf::WS_CHILD | pf::WS_VISIBLE;
        t.controls.push_back(std::move(c));
    };
    add(1001, ControlKind::Static, "Label 銘柄", {7, 7, 60, 10});
    add(1002, ControlKind::Edit, "7203", {70, 5, 60, 14}, pf::WS_BORDER);
    add(1003, ControlKind::PushButton, "Push", {140, 5, 50, 14});
    add(1004, ControlKind::DefPushButton, "Default", {195, 5, 50, 14});
    add(1005, ControlKind::CheckBox, "Check", {7, 25, 60, 10});
    add(1006, ControlKind::AutoCheckBox, "Auto check", {70, 25, 60, 10});
    add(1007, ControlKind::RadioButton, "Radio", {140, 25, 50, 10});
    add(1008, ControlKind::AutoRadioButton, "Auto radio", {195, 25, 60, 10});
    add(1009, ControlKind::GroupBox, "Group", {260, 5, 63, 40});
    add(1010, ControlKind::OwnerDrawButton, "Owner", {265, 17, 50, 14});
    add(1011, ControlKind::ComboSimple, "", {7, 42, 60, 40});
    add(1012, ControlKind::ComboDropDown, "", {70, 42, 60, 60});
    add(1013, ControlKind::ComboDropList, "", {140, 42, 60, 60});
    add(1014, ControlKind::ListBox, "", {7, 88, 60, 40}, pf::WS_BORDER);
    add(1015, ControlKind::ListControl, "", {70, 88, 130, 50}, pf::WS_BORDER | 0x0001 /* LVS_REPORT */);
    add(1016, ControlKind::Tree, "", {205, 60, 118, 50}, pf::WS_BORDER);
    add(1017, ControlKind::Tab, "", {7, 145, 120, 30});
    add(1018, ControlKind::Spin, "", {130, 145, 10, 14});
    add(1019, ControlKind::Progress, "", {145, 145, 80, 10});
    add(1020, ControlKind::DateTime, "", {230, 145, 93, 14});
    add(1021, ControlKind::RichEdit, "Rich text", {7, 180, 150, 40}, pf::WS_BORDER);
    add(1022, ControlKind::Slider, "", {165, 180, 120, 20});
    return t;
}

class FixtureDialog : public pf::Dialog {};

QString ShownText(QWidget* w) {
    for (const char* prop : {"text", "title", "currentText", "plainText"}) {
        const QVariant v = w->property(prop);
        if (v.isValid() && v.canConvert<QString>()) return v.toString();
    }
    return w->windowTitle();
}

QString Esc(QString s) { return s.replace('\\', "\\\\").replace('\t', "\\t").replace('\n', "\\n"); }

void WriteListing(kvqt::Presenter& presenter, pf::Wnd* dlg, const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
    QTextStream out(&f);
    for (pf::Wnd* c : dlg->GetChildren()) {
        QWidget* w = presenter.FindWidget(c);
        const pf::RECT r = c->GetRectInParent();
        const QRect g = w ? w->geometry() : QRect();
        out << "id=" << c->GetDlgCtrlID() << "\twidget=" << (w ? w->metaObject()->className() : "none")
            << "\tvisible=" << (w && w->isVisible() ? 1 : 0) << "\tmodel=\"" << Esc(QString::fromStdString(c->GetWindowText()))
            << "\"\tshown=\"" << (w ? Esc(ShownText(w)) : QString()) << "\"\tmrect=" << r.left << ',' << r.top << ','
            << (r.right - r.left) << ',' << (r.bottom - r.top) << "\twrect=" << g.x() << ',' << g.y() << ',' << g.width()
            << ',' << g.height() << '\n';
    }
}

}  // namespace

std::unique_ptr<pf::Wnd> StartSmokeFixture(kvqt::Presenter& presenter, const std::string& folder) {
    auto owned = std::make_unique<FixtureDialog>();
    FixtureDialog& dlg = *owned;
    const pf::DialogTemplate tmpl = FixtureTemplate();
    pf::Wnd* owner = pf::GetApp() ? pf::GetApp()->GetMainWnd() : nullptr;
    if (!dlg.CreateIndirect(tmpl, owner)) {
        std::fprintf(stderr, "smoke: the fixture dialog could not be made\n");
        pf::PostQuitMessage(2);
        return owned;
    }
    dlg.ShowWindow(pf::SW_SHOW);
    const QString dir = QString::fromStdString(folder);
    QDir().mkpath(dir);
    presenter.Flush();
    // Give the window system time to map and paint it before the picture is taken.
    QTimer::singleShot(1500, qApp, [&presenter, dir, &dlg] {
        presenter.Flush();
        QWidget* w = presenter.FindWidget(&dlg);
        if (!w) {
            std::fprintf(stderr, "smoke: no widget for the fixture dialog\n");
            pf::PostQuitMessage(3);
            return;
        }
        w->raise();
        QApplication::processEvents();
        // The window as its widgets draw it, and the screen as the X server shows it.
        w->grab().save(dir + "/smoke.png");
        if (QScreen* s = w->screen()) s->grabWindow(0).save(dir + "/smoke_screen.png");
        WriteListing(presenter, &dlg, dir + "/widgets.txt");
        std::printf("smoke: wrote %s/smoke.png and widgets.txt\n", qPrintable(dir));
        pf::PostQuitMessage(0);
    });
    return owned;
}

void ScheduleScreenshot(kvqt::Presenter& presenter, const std::string& path, int seconds) {
    const QString p = QString::fromStdString(path);
    QTimer::singleShot(seconds * 1000, qApp, [&presenter, p] {
        presenter.Flush();
        pf::Wnd* main = pf::GetApp() ? pf::GetApp()->GetMainWnd() : nullptr;
        QWidget* w = main ? presenter.FindWidget(main) : nullptr;
        QPixmap shot;
        if (QScreen* s = QGuiApplication::primaryScreen()) shot = s->grabWindow(0);
        if ((shot.isNull() || shot.toImage().allGray()) && w) shot = w->window()->grab();
        if (shot.save(p)) std::printf("Kestrelvane PRO: screenshot saved to %s\n", qPrintable(p));
        else std::fprintf(stderr, "Kestrelvane PRO: could not save the screenshot to %s\n", qPrintable(p));
        std::fflush(stdout);
    });
}
