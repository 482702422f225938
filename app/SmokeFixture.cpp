/*
 * Shows a dialog holding one control of each listed kind and a frame with a tool bar and status
 * bar, then saves pictures of them and a text listing that sets the model beside the Qt widgets.
 * StartSmokeFixture builds both windows at once and leaves the capture to a timer, so the event
 * loop must run in between. The capture ends the loop with an exit code that tells how it went.
 * ScheduleScreenshot is separate and photographs the normal client after a delay.
 */
#include "SmokeFixture.h"

#include <QApplication>
#include <QAction>
#include <QDir>
#include <QLabel>
#include <QFile>
#include <QPixmap>
#include <QScreen>
#include <QTextStream>
#include <QTimer>
#include <QVariant>
#include <QWidget>
#include <cstdio>
#include <memory>

#include "gui/qt/BarWidgets.h"
#include "gui/qt/Presenter.h"
#include "platform/ui/Resource.h"
#include "platform/ui/WinApp.h"
#include "platform/ui/Wnd.h"
#include "platform/ui/controls/ControlTypes.h"
#include "platform/ui/controls/ComboBox.h"
#include "platform/ui/dlg/Dialog.h"
#include "platform/ui/doc/ControlBar.h"
#include "platform/ui/doc/Frame.h"

namespace {

using pf::ControlKind;

// Every control kind once; rectangles in dialog units.
pf::DialogTemplate FixtureTemplate() {
    pf::DialogTemplate t;
    t.id = 0;
    t.caption = "Smoke test fixture";
    t.style = pf::WS_POPUP | pf::WS_CAPTION | pf::WS_SYSMENU | pf::WS_VISIBLE;
    t.rect = {0, 0, 330, 230};
    // Adds the child and visible bits to each control's own style, so the calls below pass just
    // what is special to a control.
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

// A frame with a tool bar (three image buttons, the middle one a check button, and a combo
// box at a separator) and a status bar (the message pane and two indicators), beside the
// dialog, so that the screenshot shows both bars.
constexpr pf::UINT kBuy = 41001, kSell = 41002, kLink = 41003, kCombo = 41010;

// Supplies command handlers for the tool bar's buttons. The buttons do nothing when pressed;
// OnUpdateLink reports the link button as checked, which gives the listing a checked state to
// count.
class BarsFrame : public pf::FrameWnd {
protected:
    void OnButton() {}
    void OnUpdateLink(pf::CmdUI* ui) { ui->SetCheck(1); }
    PF_DECLARE_MESSAGE_MAP()
};

PF_BEGIN_MESSAGE_MAP(BarsFrame, pf::FrameWnd)
    ON_COMMAND(kBuy, OnButton)
    ON_COMMAND(kSell, OnButton)
    ON_COMMAND(kLink, OnButton)
    ON_UPDATE_COMMAND_UI(kLink, OnUpdateLink)
PF_END_MESSAGE_MAP()

// Three 16 x 16 glyphs: an up triangle, a down triangle, a chain link (two rings).
pf::Bitmap ButtonStrip() {
    constexpr int w = 48, h = 16;
    std::vector<pf::COLORREF> px(static_cast<size_t>(w * h), pf::RGB(192, 192, 192));
    // Pixels lie row by row across the whole 48-pixel strip, so each glyph is drawn by adding its
    // cell's offset of 0, 16 or 32 to x.
    auto at = [&px](int x, int y) -> pf::COLORREF& { return px[static_cast<size_t>(y * w + x)]; };
    for (int y = 3; y < 13; ++y)
        for (int x = 0; x < 16; ++x) {
            // Half the width grows by 0.7 pixel a row in whole numbers: row 3 gives 0 and draws
            // nothing, row 5 gives 1 (x 7 to 8), row 12 gives 6 (x 2 to 13).
            const int half = (y - 3) * 7 / 10;
            if (x >= 8 - half && x <= 7 + half) at(x, y) = pf::RGB(200, 0, 0);          // up
            // The same formula with the rows counted backwards: row 3 is the widest with 6, and
            // row 12 draws nothing.
            if (x >= 8 - (9 - (y - 3)) * 7 / 10 && x <= 7 + (9 - (y - 3)) * 7 / 10)
                at(16 + x, y) = pf::RGB(0, 0, 200);                                        // down
        }
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            // Squared distances from the centres (5, 8) and (10, 8). Values from 9 to 20 make a
            // ring between radius 3 and about 4.5, and with centres 5 apart the two rings overlap
            // like links.
            const int d1 = (x - 5) * (x - 5) + (y - 8) * (y - 8), d2 = (x - 10) * (x - 10) + (y - 8) * (y - 8);
            if ((d1 >= 9 && d1 <= 20) || (d2 >= 9 && d2 <= 20)) at(32 + x, y) = pf::RGB(0, 120, 0);
        }
    return pf::Bitmap(w, h, std::move(px));
}

// Holds the frame and its bars as members, so the single pointer that StartSmokeFixture returns
// keeps both windows alive.
class FixtureDialog : public pf::Dialog {
public:
    // Members go before the frame (reverse order): the bars' windows, then the frame's.
    BarsFrame frame;
    pf::ToolBar toolBar;
    pf::ComboBox combo;
    pf::StatusBar statusBar;

    // Stops at the first step that fails. The frame is shown last, so it does not appear half
    // built.
    bool MakeBars() {
        if (!frame.LoadFrame(0, pf::WS_OVERLAPPEDWINDOW, nullptr, nullptr, pf::RECT{560, 40, 1060, 240})) return false;
        frame.SetWindowText("Smoke test bars");
        // Positions count separators too: the link button is at index 3 and the last separator at
        // index 4, the indexes used by SetButtonStyle and SetControl below.
        const pf::UINT buttons[] = {kBuy, kSell, pf::ID_SEPARATOR, kLink, pf::ID_SEPARATOR};
        if (!toolBar.Create(&frame) || !toolBar.SetButtons(buttons, 5)) return false;
        toolBar.SetBitmap(ButtonStrip(), pf::SIZE{16, 16});
        toolBar.SetButtonStyle(3, pf::TBBS_CHECKBOX);
        if (!combo.Create(&toolBar, pf::RECT{0, 0, 110, 160}, kCombo, pf::WS_CHILD | pf::WS_VISIBLE | pf::CBS_DROPDOWNLIST))
            return false;
        combo.AddString("7203 トヨタ");
        combo.AddString("6758 ソニー");
        combo.SetCurSel(0);
        // The separator at index 4 gives the combo box its place, 110 wide like the combo's own
        // rectangle.
        if (!toolBar.SetControl(4, &combo, 110)) return false;
        const pf::UINT panes[] = {pf::ID_SEPARATOR, pf::ID_INDICATOR_CAPS, pf::ID_INDICATOR_NUM};
        if (!statusBar.Create(&frame) || !statusBar.SetIndicators(panes, 3)) return false;
        // The fixed width of 40 is what WriteBars later sets against the label's real width.
        statusBar.SetPaneInfo(1, pf::ID_INDICATOR_CAPS, pf::SBPS_NORMAL, 40);
        statusBar.SetPaneInfo(2, pf::ID_INDICATOR_NUM, pf::SBPS_NORMAL, 40);
        statusBar.SetPaneText(0, "Ready");
        statusBar.SetPaneText(1, "CAP");
        statusBar.SetPaneText(2, "NUM");
        // Runs the update handlers once by hand, so OnUpdateLink has its say before the frame is
        // shown.
        toolBar.OnUpdateCmdUI(&frame, true);
        frame.ShowWindow(pf::SW_SHOW);
        return true;
    }
};

// Widget classes keep their text under different property names: a label has text, a group box
// title, a combo box currentText. The first property that exists wins, even if its string is
// empty; a widget with none of them gives its window title.
QString ShownText(QWidget* w) {
    for (const char* prop : {"text", "title", "currentText", "plainText"}) {
        const QVariant v = w->property(prop);
        if (v.isValid() && v.canConvert<QString>()) return v.toString();
    }
    return w->windowTitle();
}

// The backslash has to be replaced first; done last, it would double the ones just added for tabs
// and line breaks. The result keeps a value inside its tab-separated field.
QString Esc(QString s) { return s.replace('\\', "\\\\").replace('\t', "\\t").replace('\n', "\\n"); }

// One line per bar: what its Qt bar shows against the model.
void WriteBars(kvqt::Presenter& presenter, FixtureDialog& dlg, QTextStream& out) {
    // Null when the bar has no widget of this type. The loops and fields below test for it, so the
    // line is still written, with "none" and zeros.
    auto* tb = dynamic_cast<kvqt::ToolBarView*>(presenter.FindWidget(&dlg.toolBar));
    int buttons = 0, icons = 0, checked = 0;
    for (int i = 0; tb && i < dlg.toolBar.GetCount(); ++i)
        if (QAction* a = tb->ActionAt(i)) {
            ++buttons;
            icons += a->icon().isNull() ? 0 : 1;
            checked += a->isChecked() ? 1 : 0;
        }
    QWidget* combo = presenter.FindWidget(&dlg.combo);
    // The combo field is 1 only if the combo's widget lies inside the tool bar's, not merely if it
    // exists.
    out << "bar=toolbar\twidget=" << (tb ? tb->metaObject()->className() : "none") << "\tvisible=" << (tb && tb->isVisible() ? 1 : 0)
        << "\tbuttons=" << buttons << "\ticons=" << icons << "\tchecked=" << checked
        << "\tcombo=" << (combo && tb && tb->isAncestorOf(combo) ? 1 : 0) << '\n';
    auto* sb = dynamic_cast<kvqt::StatusBarView*>(presenter.FindWidget(&dlg.statusBar));
    out << "bar=statusbar\twidget=" << (sb ? sb->metaObject()->className() : "none") << "\tvisible=" << (sb && sb->isVisible() ? 1 : 0);
    for (int i = 0; sb && i < dlg.statusBar.GetCount(); ++i) {
        const pf::RECT r = dlg.statusBar.GetItemRect(i);
        QLabel* l = sb->Pane(i);
        out << "\tpane" << i << "=\"" << (l ? Esc(l->text()) : QString()) << "\"";
        // Written as shown width over model width, so 40/40 means they agree; -1 stands for a pane
        // without a label. Pane 0 gets its text alone.
        if (i > 0) out << "\tpane" << i << "w=" << (l ? l->width() : -1) << "/" << (r.right - r.left);
    }
    out << '\n';
}

void WriteListing(kvqt::Presenter& presenter, FixtureDialog* dlg, const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
    // Declared after the file, so it is destroyed first and writes out its buffer while the file
    // is still open.
    QTextStream out(&f);
    WriteBars(presenter, *dlg, out);
    for (pf::Wnd* c : dlg->GetChildren()) {
        QWidget* w = presenter.FindWidget(c);
        // The model's rectangle is stored as edges and is turned into x, y, width and height
        // below, so mrect and wrect compare field by field. A control without a widget shows
        // "none" and a wrect of zeros.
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

// The caller must keep the returned window until the loop has ended, because the timer refers to
// the dialog and the presenter by reference. Exit codes are 2 if the dialog cannot be made, 3 if
// it has no widget and 0 once the files have been attempted.
std::unique_ptr<pf::Wnd> StartSmokeFixture(kvqt::Presenter& presenter, const std::string& folder) {
    auto owned = std::make_unique<FixtureDialog>();
    // Stays valid after owned is returned: moving the pointer does not move the dialog.
    FixtureDialog& dlg = *owned;
    const pf::DialogTemplate tmpl = FixtureTemplate();
    pf::Wnd* owner = pf::GetApp() ? pf::GetApp()->GetMainWnd() : nullptr;
    if (!dlg.CreateIndirect(tmpl, owner)) {
        std::fprintf(stderr, "smoke: the fixture dialog could not be made\n");
        pf::PostQuitMessage(2);
        return owned;
    }
    dlg.ShowWindow(pf::SW_SHOW);
    // Not fatal: the dialog can still be captured without the bars.
    if (!dlg.MakeBars()) std::fprintf(stderr, "smoke: the bars' frame could not be made\n");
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
        // Lets the raise and any waiting paints take effect before the pictures are taken.
        QApplication::processEvents();
        // The window as its widgets draw it, and the screen as the X server shows it.
        w->grab().save(dir + "/smoke.png");
        if (QWidget* bars = presenter.FindWidget(&dlg.frame)) bars->grab().save(dir + "/bars.png");
        // Window id 0 asks Qt for the whole screen, so this picture can also show what lies over
        // the dialog.
        if (QScreen* s = w->screen()) s->grabWindow(0).save(dir + "/smoke_screen.png");
        WriteListing(presenter, &dlg, dir + "/widgets.txt");
        std::printf("smoke: wrote %s/smoke.png and widgets.txt\n", qPrintable(dir));
        pf::PostQuitMessage(0);
    });
    return owned;
}

void ScheduleScreenshot(kvqt::Presenter& presenter, const std::string& path, int seconds) {
    // Copied, because the timer fires after the caller's string may be gone. The presenter is held
    // by reference and must outlive the timer.
    const QString p = QString::fromStdString(path);
    QTimer::singleShot(seconds * 1000, qApp, [&presenter, p] {
        presenter.Flush();
        pf::Wnd* main = pf::GetApp() ? pf::GetApp()->GetMainWnd() : nullptr;
        QWidget* w = main ? presenter.FindWidget(main) : nullptr;
        QPixmap shot;
        if (QScreen* s = QGuiApplication::primaryScreen()) shot = s->grabWindow(0);
        // Some platforms return no screen picture or a blank one. allGray() is true when every
        // pixel has equal red, green and blue, so an all-black grab counts too, and the main
        // window then draws itself instead. If there is no such widget, the first picture stays; a
        // null one fails to save and is reported.
        if ((shot.isNull() || shot.toImage().allGray()) && w) shot = w->window()->grab();
        if (shot.save(p)) std::printf("Kestrelvane PRO: screenshot saved to %s\n", qPrintable(p));
        else std::fprintf(stderr, "Kestrelvane PRO: could not save the screenshot to %s\n", qPrintable(p));
        std::fflush(stdout);
    });
}
