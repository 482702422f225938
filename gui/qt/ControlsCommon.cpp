// The view base, fonts and colours.
#include "gui/qt/ControlsCommon.h"

#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>
#include <vector>

#include "gui/qt/Presenter.h"
#include "platform/ui/Wnd.h"
#include "platform/ui/WndTypes.h"
#include "platform/ui/controls/Control.h"

namespace kvqt {

QFont QtFontFor(const pf::Font& font) {
    const pf::LogFont& lf = font.lf;
    QFont f;
    QStringList families;
    if (!lf.faceName.empty()) families << QString::fromStdString(lf.faceName);
    // Japanese glyphs whatever face the template names.
    families << QStringLiteral("Noto Sans CJK JP") << QStringLiteral("Noto Sans");
    f.setFamilies(families);
    // Negative: character height; positive: cell height (about 1.2 character heights).
    int px = 12;
    if (lf.height < 0) px = -lf.height;
    else if (lf.height > 0) px = std::max(1, lf.height * 5 / 6);
    f.setPixelSize(px);
    if (lf.weight > 0) f.setWeight(static_cast<QFont::Weight>(std::clamp(lf.weight, 100, 900)));
    f.setItalic(lf.italic != 0);
    f.setUnderline(lf.underline != 0);
    f.setStrikeOut(lf.strikeOut != 0);
    return f;
}


QColor QtColor(pf::COLORREF c) {
    if (c == pf::CLR_DEFAULT || c == pf::CLR_NONE) return {};
    return QColor(pf::GetRValue(c), pf::GetGValue(c), pf::GetBValue(c));
}

// ---------------------------------------------------------------- the ticker

namespace {

// Every view, for PollAll. Nothing ticks: a change made on any thread reaches the presenter
// as the control's invalidation (ControlView::Shown keeps that armed).
struct Registry {
    std::vector<ControlView*> views;

    void Add(ControlView* v) { views.push_back(v); }
    void Remove(ControlView* v) { views.erase(std::remove(views.begin(), views.end(), v), views.end()); }
    static Registry& Get() {
        static Registry r;
        return r;
    }
};

int applyingModel = 0;   // ApplyingModelScope's depth

// The user moving the focus onto a control (a click, Tab) moves the model's focus there too,
// so the control's own focus notifications (EN_SETFOCUS, EN_KILLFOCUS...) reach its parent.
// Focus Qt gives on its own (a window activated) is not the user's and is left alone.
class FocusFilter : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::FocusIn && applyingModel == 0) {
            const Qt::FocusReason why = static_cast<QFocusEvent*>(e)->reason();
            if (why == Qt::MouseFocusReason || why == Qt::TabFocusReason || why == Qt::BacktabFocusReason ||
                why == Qt::ShortcutFocusReason)
                if (auto* view = dynamic_cast<ControlView*>(watched))
                    if (pf::Wnd* w = view->Window(); w && pf::Wnd::GetFocus() != w) w->SetFocus();
        }
        return false;
    }
    static FocusFilter* Get() {
        static FocusFilter* f = new FocusFilter;
        return f;
    }
};

// A click into a window that is not yet active (one just given back by a closed dialog) gets no
// focus event until the activation arrives, and the model's focus, applied meanwhile, would take
// the caret from where the user clicked: the click decides. So does a click on a control that has
// Qt's focus already, which gets no focus event either: Qt gives an MDI child brought up by its
// title bar the caret of its last field while the model focuses the child's view, and the
// presenter's next round would move the caret to the view under the user's click. The press
// often lands on a part of the control (an editable combo box's or a date field's edit, a list's
// viewport or scroll bar): the control that takes the click is found as Qt finds the widget it
// focuses, the first one up from the press that takes click focus, and its nearest control.
class ClickFocusFilter : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() != QEvent::MouseButtonPress || applyingModel != 0 || !watched->isWidgetType()) return false;
        QWidget* w = static_cast<QWidget*>(watched);
        while (!(w->isEnabled() && (w->focusPolicy() & Qt::ClickFocus))) {
            if (w->isWindow() || w->parentWidget() == nullptr) return false;
            w = w->parentWidget();
        }
        // In the active window the press has just moved Qt's focus, and its focus event the
        // model's, unless the control had it already.
        const bool active = w->isActiveWindow();
        if (active && !w->hasFocus()) return false;
        for (QWidget* p = w; p != nullptr; p = p->isWindow() ? nullptr : p->parentWidget()) {
            if (auto* view = dynamic_cast<ControlView*>(p)) {
                pf::Wnd* m = view->Window();
                if (m == nullptr || pf::Wnd::GetFocus() == m) return false;
                // A window of the control's own with the model's focus (a list's in-place entry):
                // the control's handling of the press decides.
                if (active && m->IsChild(pf::Wnd::GetFocus())) return false;
                // A window the model disabled (one a modal box holds) takes no focus.
                for (pf::Wnd* up = m; up != nullptr; up = up->IsTopLevel() ? nullptr : up->GetParent())
                    if (!up->IsWindowEnabled()) return false;
                m->SetFocus();
                return false;
            }
            if (dynamic_cast<WndView*>(p) != nullptr) return false;   // a model window of its own
        }
        return false;
    }
    static void Install() {
        static QObject* on = nullptr;
        if (qApp == nullptr || on == qApp) return;
        on = qApp;
        qApp->installEventFilter(new ClickFocusFilter(qApp));
    }
    explicit ClickFocusFilter(QObject* parent) : QObject(parent) {}
};

}  // namespace

ApplyingModelScope::ApplyingModelScope() { ++applyingModel; }
ApplyingModelScope::~ApplyingModelScope() { --applyingModel; }
bool ApplyingModelScope::Active() { return applyingModel > 0; }

ControlView::ControlView(pf::Wnd* wnd, QWidget* widget) : widget_(widget), hwnd_(wnd->GetSafeHwnd()) {
    Registry::Get().Add(this);
    widget->installEventFilter(FocusFilter::Get());
    ClickFocusFilter::Install();
}

ControlView::~ControlView() { Registry::Get().Remove(this); }

void ControlView::PollAll() {
    // A poll may make or drop views (a tree rebuilt): walk a copy, skipping the dropped.
    const std::vector<ControlView*> copy = Registry::Get().views;
    for (ControlView* v : copy) {
        const auto& now = Registry::Get().views;
        if (std::find(now.begin(), now.end(), v) != now.end()) v->Poll();
    }
}

pf::Wnd* ControlView::Window() const { return hwnd_ ? pf::Wnd::FromHandle(hwnd_) : nullptr; }

void ControlView::WindowChanged(unsigned) { Sync(); }
void ControlView::WindowInvalidated() { Poll(); }
void ControlView::WindowDestroyed() { hwnd_ = nullptr; }

void ControlView::Poll() {
    pf::Wnd* wnd = Window();
    if (!wnd) return;
    uint64_t changes = 0;
    if (auto* c = dynamic_cast<pf::Control*>(wnd)) changes = c->GetChangeCount();
    if (changes == shownChanges_ && wnd->GetWindowText() == shownText_) {
        Shown(wnd);
        return;
    }
    Sync();
}

void ControlView::Shown(pf::Wnd* wnd) {
    // A control tells of its changes once until it is painted: painting the model (into its
    // recorder, not on screen) arms it again, so that a change made later on any thread
    // reaches the presenter as an invalidation instead of waiting for somebody to look.
    if (wnd->IsDirty()) wnd->UpdateWindow();
    // What the widget shows is as of the sync: a change since then, made while the notice was
    // still pending, told nobody and is told now.
    if (auto* c = dynamic_cast<pf::Control*>(wnd)) c->MarkShown(shownChanges_);
}

void ControlView::Sync() {
    pf::Wnd* wnd = Window();
    if (!wnd) return;
    if (auto* c = dynamic_cast<pf::Control*>(wnd)) shownChanges_ = c->GetChangeCount();
    shownText_ = wnd->GetWindowText();
    ++syncing_;
    const bool blocked = widget_->blockSignals(true);
    ApplyCommon(wnd);
    Refresh(wnd);
    widget_->blockSignals(blocked);
    --syncing_;
    if (Window() == wnd) Shown(wnd);
}

void ControlView::ApplyCommon(pf::Wnd* wnd) {
    // Where the presenter places every child (inside the parent's non-client border, or on a
    // list's rows).
    // The font and the fit are worked out again only when what they come from changed: a
    // control rewritten at feed rate keeps its rectangle and font.
    const QRect placed = Presenter::ChildGeometry(wnd, widget_);
    pf::Font font = wnd->GetFont();
    std::string text = wnd->GetWindowText();
    // Only a push button's fit reads its caption; any other control's fit is the same for
    // every one-line text (a price label rewritten at feed rate is measured once).
    if (!qobject_cast<QPushButton*>(widget_)) {
        const bool oneLine = text.find_first_not_of('&') != std::string::npos && text.find('\n') == std::string::npos;
        text = oneLine ? "1" : "";
    }
    if (!fit_ || fit_->placed != placed || !(fit_->font == font) || fit_->text != text) {
        QRect r = placed;
        QFont f = QtFontFor(font);
        FitText(text, f, r);
        fit_ = Fit{placed, std::move(font), std::move(text), r, f};
    }
    const QRect& r = fit_->rect;
    const QFont& f = fit_->qfont;
    if (widget_->geometry() != r && !PlacedByLayout(widget_)) widget_->setGeometry(r);
    const bool visible = (wnd->GetStyle() & pf::WS_VISIBLE) != 0;
    if (widget_->isHidden() == visible) widget_->setVisible(visible);
    const bool enabled = wnd->IsWindowEnabled();
    if (widget_->isEnabled() != enabled) widget_->setEnabled(enabled);
    if (widget_->font() != f) widget_->setFont(f);
}

// The template rectangles were made for a font whose Japanese glyphs were narrower and whose
// lines were lower than the CJK font drawn here: a one-line label grows down to a whole line,
// and a push button's caption that does not fit gets a smaller font, so no text is cut.
void ControlView::FitText(const std::string& utf8, QFont& f, QRect& r) const {
    const QString text = QString::fromStdString(utf8).remove(QLatin1Char('&'));
    if (text.isEmpty() || text.contains(QLatin1Char('\n'))) return;
    if (qobject_cast<QLabel*>(widget_) || qobject_cast<QCheckBox*>(widget_) || qobject_cast<QRadioButton*>(widget_)) {
        const int line = QFontMetrics(f).height();
        if (r.height() < line) r.setHeight(line);
        return;
    }
    if (!qobject_cast<QPushButton*>(widget_)) return;
    const int room = r.width() - 6;
    for (int px = f.pixelSize(); px > 8 && QFontMetrics(f).horizontalAdvance(text) > room; --px) f.setPixelSize(px - 1);
}

}  // namespace kvqt

// ---------------------------------------------------------------- the maker

#include "gui/qt/ControlsInternal.h"
#include "platform/ui/controls/CustomWnd.h"

namespace kvqt {

QWidget* MakeControlWidget(pf::Wnd* wnd, QWidget* parent) {
    if (!wnd || dynamic_cast<pf::CustomWnd*>(wnd)) return nullptr;   // painted
    QWidget* w = MakeBasicWidget(wnd, parent);
    if (!w) w = MakeListWidget(wnd, parent);
    if (!w) w = MakeTreeWidget(wnd, parent);
    if (!w) w = MakeRichWidget(wnd, parent);
    if (auto* view = dynamic_cast<ControlView*>(w)) view->Sync();
    return w;
}

}  // namespace kvqt
