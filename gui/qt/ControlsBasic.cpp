// The simple controls: static, edit, button, combo box, list box, tabs, spin, progress,
// slider and date-time picker, one Qt widget each.
#include <cctype>
#include <functional>

#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPointer>
#include <QApplication>
#include <QProgressBar>
#include <QProxyStyle>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QSlider>
#include <QStyleOptionComboBox>
#include <QStyleOptionGroupBox>
#include <QStylePainter>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTextBoundaryFinder>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "gui/qt/AsciiGlyphs.h"
#include "gui/qt/ControlsCommon.h"
#include "gui/qt/ControlsInternal.h"
#include "gui/qt/ImagesQt.h"
#include "gui/qt/PaintReplay.h"
#include "gui/qt/PresenterKeys.h"
#include "platform/gdi/DC.h"
#include "platform/ui/Input.h"
#include "platform/ui/Keys.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/Messages.h"
#include "platform/ui/WndTypes.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ComboBox.h"
#include "platform/ui/controls/DateTimeCtrl.h"
#include "platform/ui/controls/Edit.h"
#include "platform/ui/controls/ListBox.h"
#include "platform/ui/controls/ProgressCtrl.h"
#include "platform/ui/controls/SliderCtrl.h"
#include "platform/ui/controls/SpinButtonCtrl.h"
#include "platform/ui/controls/Static.h"
#include "platform/ui/controls/TabCtrl.h"

namespace kvqt {

QString Qs(const std::string& s) { return QString::fromStdString(s); }

void ModelClick(pf::Wnd* wnd, QPoint pt) {
    pf::InputInjector in;
    in.Click(wnd, pf::POINT{pt.x(), pt.y()});
}

bool ModelKeyDown(pf::Wnd* wnd, const QKeyEvent* e) {
    const KeyMapping k = MapQtKey(e->key(), (e->modifiers() & Qt::KeypadModifier) != 0);
    if (!wnd || k.vk == 0) return false;
    const pf::LPARAM flags = (e->isAutoRepeat() ? pf::LPARAM{1} << 30 : 0) | (k.extended ? pf::LPARAM{1} << 24 : 0) | 1;
    pf::SendMessage(wnd->GetSafeHwnd(), pf::WM_KEYDOWN, k.vk, flags);
    return true;
}

bool ModelKeyboardKeyDown(pf::Wnd* wnd, const QKeyEvent* e) {
    const KeyMapping k = MapQtKey(e->key(), (e->modifiers() & Qt::KeypadModifier) != 0);
    if (!wnd || k.vk == 0) return false;
    if (pf::GetKeyboardTarget() != wnd) return ModelKeyDown(wnd, e);
    pf::InputInjector().KeyDown(k.vk, 1, k.extended ? 1 : 0);
    return true;
}

bool ModelKeyboardKeyUp(const QKeyEvent* e) {
    if (e->isAutoRepeat()) return false;
    const KeyMapping k = MapQtKey(e->key(), (e->modifiers() & Qt::KeypadModifier) != 0);
    if (k.vk == 0 || pf::GetKeyState(static_cast<int>(k.vk)) >= 0) return false;
    pf::InputInjector().KeyUp(k.vk, k.extended ? 1 : 0);
    return true;
}

namespace {

// "&File" shows as "File" (a label has no mnemonics here); "&&" is one ampersand.
QString StripMnemonic(const std::string& text) {
    QString out;
    const QString s = Qs(text);
    for (int i = 0; i < s.size(); ++i) {
        if (s[i] == u'&' && i + 1 < s.size()) ++i;
        out += s[i];
    }
    return out;
}

// What a view last gave its widget: a control rewritten at feed rate keeps its colours, and
// building and comparing a palette each time was a good part of a busy window's refresh.
struct ShownColours {
    qint64 parentPalette = -2;
    pf::COLORREF text = pf::CLR_NONE, bk = pf::CLR_NONE;
};

void SetColours(QWidget* w, pf::COLORREF text, pf::COLORREF bk, ShownColours& shown) {
    const QPalette* parentPal = w->parentWidget() ? &w->parentWidget()->palette() : nullptr;
    const ShownColours now{parentPal ? parentPal->cacheKey() : -1, text, bk};
    if (now.parentPalette == shown.parentPalette && now.text == shown.text && now.bk == shown.bk) return;
    shown = now;
    const QColor t = QtColor(text), b = QtColor(bk);
    QPalette pal = parentPal ? *parentPal : QPalette();
    if (t.isValid()) {
        pal.setColor(QPalette::WindowText, t);
        pal.setColor(QPalette::Text, t);
    }
    if (b.isValid()) {
        pal.setColor(QPalette::Window, b);
        pal.setColor(QPalette::Base, b);
    }
    w->setAutoFillBackground(b.isValid());
    if (w->palette() != pal) w->setPalette(pal);
}

// ---------------------------------------------------------------- static

class StaticView : public QLabel, public ControlView {
    ShownColours colours_;

public:
    StaticView(pf::Static* s, QWidget* parent) : QLabel(parent), ControlView(s, this) {}

protected:
    void Refresh(pf::Wnd* w) override {
        auto* s = static_cast<pf::Static*>(w);
        const pf::DWORD style = s->GetStyle();
        const pf::DWORD type = style & pf::SS_TYPEMASK;
        setText((style & pf::SS_NOPREFIX) ? Qs(s->GetWindowText()) : StripMnemonic(s->GetWindowText()));
        Qt::Alignment a = (style & pf::SS_CENTERIMAGE) ? Qt::AlignVCenter : Qt::AlignTop;
        if (type == pf::SS_CENTER) a |= Qt::AlignHCenter;
        else if (type == pf::SS_RIGHT) a |= Qt::AlignRight;
        else a |= Qt::AlignLeft;
        // These setters lay the label out again and repaint it, changed or not.
        if (alignment() != a) setAlignment(a);
        if (const bool wrap = type == pf::SS_LEFT || type == pf::SS_CENTER || type == pf::SS_RIGHT; wordWrap() != wrap)
            setWordWrap(wrap);
        int frame = QFrame::NoFrame;
        if (type == pf::SS_ETCHEDHORZ) frame = QFrame::HLine | QFrame::Sunken;
        else if (type == pf::SS_ETCHEDVERT) frame = QFrame::VLine | QFrame::Sunken;
        else if (type == pf::SS_ETCHEDFRAME || type == pf::SS_BLACKFRAME) frame = QFrame::Box | QFrame::Sunken;
        else if (style & pf::SS_SUNKEN) frame = QFrame::Panel | QFrame::Sunken;
        // Setting a frame style lays the label out again even when it is the same.
        if (frameStyle() != frame) setFrameStyle(frame);
        SetColours(this, s->GetCtlTextColor(), s->GetCtlBkColor(), colours_);
    }
    void mousePressEvent(QMouseEvent* e) override {
        pf::Wnd* w = Window();
        if (w && (w->GetStyle() & pf::SS_NOTIFY)) ModelClick(w, e->position().toPoint());
        else QLabel::mousePressEvent(e);
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override { mousePressEvent(e); }
    void paintEvent(QPaintEvent* e) override {
        if (drawingPicture_ || !PaintPicture()) QLabel::paintEvent(e);
    }

private:
    // What a label's picture shows; any change paints it afresh.
    struct PictureKey {
        QString text;
        QSize size;
        QFont font;
        qint64 palette = 0;
        int alignment = 0, frame = 0;
        bool wrap = false, enabled = false, active = false;
        qreal ratio = 1;
        bool operator==(const PictureKey&) const = default;
    };
    PictureKey pictureKey_;
    QPixmap picture_;
    bool drawingPicture_ = false, picturePending_ = false;

    PictureKey KeyNow() const {
        return PictureKey{text(), size(), font(), palette().cacheKey(), static_cast<int>(alignment()), frameStyle(),
                          wordWrap(), isEnabled(), isActiveWindow(), devicePixelRatioF()};
    }
    // A filled label whose text the glyph table cannot draw (a caption in Japanese, a wrapped
    // line) repaints with its window's feed-rate updates, its text shaped and laid out each time:
    // painted the same twice, it is kept as a picture (made after the paint, outside it) and
    // copied from there.
    bool PaintPicture() {
        if (PaintPlainLine()) return true;
        // Only on a background of its own: text drawn over a transparent picture is blended
        // otherwise than over the window's pixels.
        if (!autoFillBackground() || !palette().brush(backgroundRole()).isOpaque() || !pixmap().isNull() ||
            (textInteractionFlags() & (Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard | Qt::TextEditable)))
            return false;
        PictureKey key = KeyNow();
        if (!(key == pictureKey_)) {
            pictureKey_ = std::move(key);
            picture_ = QPixmap();
            return false;
        }
        if (picture_.isNull()) {
            if (!picturePending_) {
                picturePending_ = true;
                QMetaObject::invokeMethod(this, [this] { MakePicture(); }, Qt::QueuedConnection);
            }
            return false;
        }
        QPainter p(this);
        p.drawPixmap(0, 0, picture_);
        return true;
    }
    void MakePicture() {
        picturePending_ = false;
        if (!(KeyNow() == pictureKey_) || !picture_.isNull()) return;
        QPixmap pm(size() * pictureKey_.ratio);
        pm.setDevicePixelRatio(pictureKey_.ratio);
        pm.fill(palette().color(backgroundRole()));   // opaque, as the window's pixels are
        drawingPicture_ = true;
        render(&pm, QPoint(), QRegion(), QWidget::RenderFlags());
        drawingPicture_ = false;
        picture_ = std::move(pm);
    }

    // A price label rewritten at feed rate: one line of plain ASCII goes out through the glyph
    // table, as QLabel would place it, without laying the text out and shaping it on every
    // repaint. A line too wide for the label stays one line, cut at the label's sides, where
    // QLabel would not wrap it (no word wrap, or one word). Anything else (a frame, a wrapped
    // line, rich text, a mnemonic, a disabled label) is QLabel's.
    bool PaintPlainLine() {
        if (!isEnabled() || frameWidth() != 0 || margin() != 0 || indent() > 0 || !pixmap().isNull() ||
            (textInteractionFlags() & (Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard | Qt::TextEditable)))
            return false;
        const QString t = text();
        if (t.isEmpty() || t.size() > 64) return false;
        char ascii[64];
        bool oneWord = true;   // no place a line could break at
        for (qsizetype i = 0; i < t.size(); ++i) {
            const char16_t c = t[i].unicode();
            if (c < 0x20 || c > 0x7e || c == '<' || c == '&') return false;
            ascii[i] = static_cast<char>(c);
            oneWord = oneWord && (std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == ',');
        }
        // "-0.61", "+2%": no place Qt would break either; ask its line breaker, as QLabel does.
        if (!oneWord && wordWrap()) {
            QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, t);
            oneWord = breaks.toNextBoundary() == t.size();
        }
        const QPalette pal = palette();
        QColor bk;
        if (autoFillBackground()) {
            const QBrush& b = pal.brush(backgroundRole());
            if (b.style() == Qt::SolidPattern) bk = b.color();
        }
        const std::shared_ptr<AsciiGlyphs> glyphs = AsciiGlyphs::For(font());
        const std::string_view line(ascii, static_cast<size_t>(t.size()));
        // QLabel wraps where the line's own width passes the label's, whole pixels or not.
        if (wordWrap() && !oneWord && glyphs->Width(line) > contentsRect().width()) return false;
        QPainter p(this);
        p.setFont(font());
        p.setPen(pal.color(foregroundRole()));
        return glyphs->Draw(p, contentsRect(), alignment(), line, bk,
                                             !wordWrap() || oneWord ? AsciiGlyphs::Fit::kOverflow : AsciiGlyphs::Fit::kWhole);
    }
};

// ---------------------------------------------------------------- edit

// Typing goes to the model as the edit's new text on the owner thread: SetWindowText there
// sends EN_UPDATE and EN_CHANGE when the text really changed.
void TypedIntoEdit(pf::Edit* e, QString text) {
    const pf::DWORD style = e->GetStyle();
    if (style & pf::ES_UPPERCASE) text = text.toUpper();
    if (style & pf::ES_LOWERCASE) text = text.toLower();
    e->SetWindowText(text.toStdString());
    e->SetModify(true);
}

int QtLimit(pf::UINT limit) { return limit > 0 && limit < 32767 ? static_cast<int>(limit) : 32767; }

class LineEditView : public QLineEdit, public ControlView {
    ShownColours colours_;

public:
    LineEditView(pf::Edit* e, QWidget* parent) : QLineEdit(parent), ControlView(e, this) {
        setFrame((e->GetStyle() & pf::WS_BORDER) || (e->GetExStyle() & pf::WS_EX_CLIENTEDGE));
        // Keys go to the model's edit (InputRouter); what Qt still edits itself (an input
        // method's text, its context menu's paste) comes back as the new text.
        connect(this, &QLineEdit::textEdited, [this](const QString& t) {
            auto* ed = static_cast<pf::Edit*>(Window());
            if (syncing() || !ed) return;
            const int caret = cursorPosition();
            TypedIntoEdit(ed, t);
            ed->SetSel(caret, caret);
            Sync();   // the model may have filtered it
        });
        // A caret placed or text selected with the mouse is the model's selection too.
        connect(this, &QLineEdit::selectionChanged, [this] { SelectionToModel(); });
        connect(this, &QLineEdit::cursorPositionChanged, [this] { SelectionToModel(); });
    }

protected:
    // Without the input router (a widget made on its own) Qt edits: a character typed into a
    // full field is dropped silently by Qt, while the model's own typing cuts it and tells the
    // parent (EN_MAXTEXT).
    void keyPressEvent(QKeyEvent* ev) override {
        auto* ed = static_cast<pf::Edit*>(Window());
        if (ed) setMaxLength(QtLimit(ed->GetLimitText()));
        const QString t = ev->text();
        if (ed && !isReadOnly() && !t.isEmpty() && t[0].isPrint() && !(ev->modifiers() & Qt::ControlModifier) &&
            text().size() - selectedText().size() >= maxLength())
            pf::SendMessage(ed->GetSafeHwnd(), pf::WM_CHAR, t[0].unicode(), 1);
        QLineEdit::keyPressEvent(ev);
    }
    void SelectionToModel() {
        auto* ed = static_cast<pf::Edit*>(Window());
        if (syncing() || !ed) return;
        if (hasSelectedText()) ed->SetSel(selectionStart(), selectionEnd());
        else ed->SetSel(cursorPosition(), cursorPosition());
    }
    void Refresh(pf::Wnd* w) override {
        auto* e = static_cast<pf::Edit*>(w);
        const pf::DWORD style = e->GetStyle();
        setEchoMode(e->IsPassword() ? QLineEdit::Password : QLineEdit::Normal);
        setReadOnly(e->IsReadOnly());
        setMaxLength(QtLimit(e->GetLimitText()));
        if ((style & pf::ES_NUMBER) && !validator())
            setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this));
        setAlignment((style & pf::ES_RIGHT) ? Qt::AlignRight : (style & pf::ES_CENTER) ? Qt::AlignHCenter : Qt::AlignLeft);
        const QString t = Qs(e->GetWindowText());
        if (text() != t) setText(t);
        // The model's caret and selection (it does the editing).
        int start = 0, end = 0;
        e->GetSel(start, end);
        const int n = static_cast<int>(t.size());
        start = std::clamp(start, 0, n);
        end = end < 0 ? n : std::clamp(end, 0, n);
        if (start != end) {
            if (selectionStart() != start || selectionEnd() != end) setSelection(start, end - start);
        } else if (hasSelectedText() || cursorPosition() != end) {
            setCursorPosition(end);
        }
        SetColours(this, e->GetCtlTextColor(), e->GetCtlBkColor(), colours_);
    }
};

class TextEditView : public QPlainTextEdit, public ControlView {
    ShownColours colours_;

public:
    TextEditView(pf::Edit* e, QWidget* parent) : QPlainTextEdit(parent), ControlView(e, this) {
        setProperty(kOwnKeysProperty, true);
        connect(this, &QPlainTextEdit::textChanged, [this] {
            auto* ed = static_cast<pf::Edit*>(Window());
            if (syncing() || !ed) return;
            QString t = toPlainText();
            t.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
            TypedIntoEdit(ed, t);
        });
    }

protected:
    void Refresh(pf::Wnd* w) override {
        auto* e = static_cast<pf::Edit*>(w);
        setReadOnly(e->IsReadOnly());
        QString t = Qs(e->GetWindowText());
        t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        if (toPlainText() != t) setPlainText(t);
        SetColours(this, e->GetCtlTextColor(), e->GetCtlBkColor(), colours_);
    }
};

// ---------------------------------------------------------------- buttons

// A click goes to the model's Click (which toggles automatic buttons and sends BN_CLICKED);
// the widget then shows what the model decided, whatever Qt toggled by itself.
template <class Base>
class ButtonView : public Base, public ControlView {
    ShownColours colours_;

public:
    ButtonView(pf::Button* b, QWidget* parent) : Base(parent), ControlView(b, this) {
        QObject::connect(this, &QAbstractButton::clicked, [this] {
            auto* btn = static_cast<pf::Button*>(Window());
            if (syncing() || !btn) return;
            btn->Click();
            ControlView::PollAll();   // radio siblings unchecked by the model
            Sync();
        });
    }

protected:
    void Refresh(pf::Wnd* w) override {
        auto* b = static_cast<pf::Button*>(w);
        this->setText(Qs(b->GetWindowText()));
        const int check = b->GetCheck();
        if constexpr (std::is_same_v<Base, QCheckBox>) {
            this->setTristate(b->GetButtonStyle() == pf::BS_3STATE || b->GetButtonStyle() == pf::BS_AUTO3STATE);
            this->setCheckState(check == pf::BST_CHECKED         ? Qt::Checked
                                : check == pf::BST_INDETERMINATE ? Qt::PartiallyChecked
                                                                 : Qt::Unchecked);
        } else if constexpr (std::is_same_v<Base, QRadioButton>) {
            this->setAutoExclusive(false);   // the model keeps the groups
            this->setChecked(check == pf::BST_CHECKED);
        } else {
            this->setDefault(b->IsDefault());
        }
        SetColours(this, b->GetCtlTextColor(), pf::CLR_DEFAULT, colours_);
    }
};

// A group box as its template was laid out: the frame's top edge runs through the middle of
// the caption, so the first row placed under the caption clears it. The toolkit's styles draw
// that edge below the whole caption line, across the controls of the first row.
class GroupBoxStyle : public QProxyStyle {
public:
    static constexpr int kCaptionInset = 8;

    QRect subControlRect(ComplexControl cc, const QStyleOptionComplex* opt, SubControl sc,
                         const QWidget* w) const override {
        const auto* g = qstyleoption_cast<const QStyleOptionGroupBox*>(opt);
        if (cc != CC_GroupBox || g == nullptr) return QProxyStyle::subControlRect(cc, opt, sc, w);
        const QRect r = opt->rect;
        const QFontMetrics& fm = opt->fontMetrics;
        switch (sc) {
            case SC_GroupBoxFrame: return r.adjusted(0, g->text.isEmpty() ? 0 : fm.height() / 2, 0, 0);
            case SC_GroupBoxLabel: {
                if (g->text.isEmpty()) return {};
                const int width = std::min(fm.horizontalAdvance(g->text) + 4, r.width() - 2 * kCaptionInset);
                return QRect(r.left() + kCaptionInset, r.top(), std::max(width, 0), fm.height());
            }
            case SC_GroupBoxContents: return r.adjusted(3, g->text.isEmpty() ? 3 : fm.height(), -3, -3);
            default: return QProxyStyle::subControlRect(cc, opt, sc, w);
        }
    }

    void drawComplexControl(ComplexControl cc, const QStyleOptionComplex* opt, QPainter* p,
                            const QWidget* w) const override {
        const auto* g = qstyleoption_cast<const QStyleOptionGroupBox*>(opt);
        if (cc != CC_GroupBox || g == nullptr) return QProxyStyle::drawComplexControl(cc, opt, p, w);
        const QRect frame = subControlRect(cc, opt, SC_GroupBoxFrame, w).adjusted(0, 0, -1, -1);
        const QRect label = subControlRect(cc, opt, SC_GroupBoxLabel, w);
        p->save();
        QRegion region(opt->rect);
        if (!label.isEmpty()) region -= QRegion(label);
        p->setClipRegion(region);
        // Etched: a shadow line with a light line inside it.
        p->setPen(opt->palette.color(QPalette::Mid));
        p->drawRect(frame.adjusted(0, 0, -1, -1));
        p->setPen(opt->palette.color(QPalette::Light));
        p->drawRect(frame.adjusted(1, 1, 0, 0));
        p->restore();
        if (!label.isEmpty())
            drawItemText(p, label.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic,
                         opt->palette, (opt->state & State_Enabled) != 0, g->text, QPalette::WindowText);
    }
};

QStyle* GroupBoxStyleInstance() {
    static QPointer<GroupBoxStyle> style;
    if (style.isNull()) {
        style = new GroupBoxStyle();
        style->setParent(qApp);
    }
    return style.data();
}

class GroupBoxView : public QGroupBox, public ControlView {
public:
    GroupBoxView(pf::Button* b, QWidget* parent) : QGroupBox(parent), ControlView(b, this) {
        // Its controls are its siblings: the frame never takes their clicks.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setStyle(GroupBoxStyleInstance());
    }

protected:
    void Refresh(pf::Wnd* w) override {
        setTitle(Qs(w->GetWindowText()));
        lower();
    }
};

// ---------------------------------------------------------------- combo box

// An owner-drawn item: what the model draws for it (the parent's WM_DRAWITEM or the combo's
// own DrawItem) replayed into r, on the list's background.
void PaintOwnerDrawnItem(QPainter& p, pf::ComboBox* cb, int index, const QRect& r, pf::UINT state, const QPalette& pal) {
    p.fillRect(r, pal.base());
    if (r.width() <= 0 || r.height() <= 0) return;
    pf::RecordingDC dc(r.width(), r.height());
    cb->DrawListItem(dc, index, pf::RECT{0, 0, r.width(), r.height()}, state);
    p.save();
    p.setClipRect(r);
    p.translate(r.topLeft());
    ReplayDisplayList(p, dc.List());
    p.restore();
}

// The dropped list's rows of an owner-drawn combo.
class OwnerDrawnItemDelegate : public QStyledItemDelegate {
public:
    OwnerDrawnItemDelegate(QComboBox* box, std::function<pf::ComboBox*()> model)
        : QStyledItemDelegate(box), box_(box), model_(std::move(model)) {}

    void paint(QPainter* p, const QStyleOptionViewItem& opt, const QModelIndex& index) const override {
        pf::ComboBox* cb = model_();
        if (!cb) return;
        const pf::UINT state = (opt.state & QStyle::State_Selected) ? pf::ODS_SELECTED | pf::ODS_FOCUS : 0;
        PaintOwnerDrawnItem(*p, cb, index.row(), opt.rect, state, opt.palette);
    }
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        return QSize(box_->width(), pf::ComboBox::kItemHeight);
    }

private:
    QComboBox* box_;
    std::function<pf::ComboBox*()> model_;
};

class ComboView : public QComboBox, public ControlView {
public:
    ComboView(pf::ComboBox* c, QWidget* parent) : QComboBox(parent), ControlView(c, this) {
        setEditable(c->GetKind() != pf::CBS_DROPDOWNLIST);
        setInsertPolicy(QComboBox::NoInsert);
        connect(this, &QComboBox::activated, [this](int index) {
            auto* cb = static_cast<pf::ComboBox*>(Window());
            if (syncing() || !cb) return;
            cb->PickItem(index);
            Sync();
        });
        if (isEditable()) {
            connect(lineEdit(), &QLineEdit::textEdited, [this](const QString& t) { Typed(t); });
        }
        if (c->IsOwnerDrawn())
            setItemDelegate(new OwnerDrawnItemDelegate(this, [this] { return static_cast<pf::ComboBox*>(Window()); }));
    }

    // The list drops as the model's does: CBN_DROPDOWN before it shows (the parent may fill it
    // then, so the items are read again).
    void showPopup() override {
        auto* cb = static_cast<pf::ComboBox*>(Window());
        if (cb && !syncing()) {
            cb->ShowDropDown(true);
            if (!Window()) return;
            Sync();
        }
        QComboBox::showPopup();
        FitListToItems();
    }
    // Qt hides the list before it reports the chosen item: the close-up waits for that report.
    // A pick closes the model's list itself (CBN_SELENDOK, CBN_CLOSEUP); without one the list
    // was dismissed, which is the model's Esc (CBN_SELENDCANCEL, CBN_CLOSEUP).
    void hidePopup() override {
        QComboBox::hidePopup();
        const pf::HWND h = static_cast<bool>(Window()) ? Window()->GetSafeHwnd() : pf::HWND();
        if (!h) return;
        QTimer::singleShot(0, this, [h] {
            auto* cb = dynamic_cast<pf::ComboBox*>(pf::Wnd::FromHandle(h));
            if (cb && cb->GetDroppedState()) pf::SendMessage(h, pf::WM_KEYDOWN, pf::VK_ESCAPE, 0);
        });
    }

private:
    // The list drops at the box's width, but Qt lays its rows out at their own width (a
    // menu-like row is wider than a narrow box): a row ran past the list's right edge, and a
    // click on that part fell outside the list and dismissed it. The list is widened to its
    // rows, kept on the screen.
    void FitListToItems() {
        QAbstractItemView* v = view();
        QWidget* list = v != nullptr ? v->window() : nullptr;
        if (list == nullptr || list == window() || !list->isVisible()) return;
        const int need = v->sizeHintForColumn(0) + list->width() - v->viewport()->width();
        if (need <= list->width()) return;
        QRect r = list->geometry();
        r.setWidth(need);
        if (const QScreen* s = screen()) {
            const QRect room = s->availableGeometry();
            if (r.right() > room.right()) r.moveRight(room.right());
            if (r.left() < room.left()) r.moveLeft(room.left());
        }
        list->setGeometry(r);
    }

    // The edit part's change as the user's keys on the model: the changed middle selected, then
    // typed over (or erased), so CBN_EDITUPDATE / CBN_EDITCHANGE and the matching selection
    // come from the combo itself.
    void Typed(const QString& t) {
        auto* cb = static_cast<pf::ComboBox*>(Window());
        if (syncing() || !cb) return;
        const std::u32string before = Qs(cb->GetWindowText()).toStdU32String();
        const std::u32string after = t.toStdU32String();
        size_t pre = 0;
        while (pre < before.size() && pre < after.size() && before[pre] == after[pre]) ++pre;
        size_t suf = 0;
        while (suf < before.size() - pre && suf < after.size() - pre &&
               before[before.size() - 1 - suf] == after[after.size() - 1 - suf])
            ++suf;
        cb->SetEditSel(static_cast<int>(pre), static_cast<int>(before.size() - suf));
        const pf::HWND h = cb->GetSafeHwnd();
        if (after.size() - pre - suf == 0) pf::SendMessage(h, pf::WM_CHAR, 0x08, 0);
        for (size_t i = pre; i < after.size() - suf; ++i) pf::SendMessage(h, pf::WM_CHAR, after[i], 0);
        if (Window()) Sync();
    }

protected:
    void Refresh(pf::Wnd* w) override {
        auto* c = static_cast<pf::ComboBox*>(w);
        const int n = c->GetCount();
        bool same = count() == n;
        for (int i = 0; same && i < n; ++i) same = itemText(i) == Qs(c->GetLBText(i));
        if (!same) {
            clear();
            for (int i = 0; i < n; ++i) addItem(Qs(c->GetLBText(i)));
        }
        const int sel = c->GetCurSel();
        if (currentIndex() != sel) setCurrentIndex(sel);
        if (isEditable() && lineEdit()->text() != Qs(c->GetWindowText())) lineEdit()->setText(Qs(c->GetWindowText()));
        // The template's height includes the dropped list: the closed box is one line.
        if (c->GetKind() != pf::CBS_SIMPLE) {
            const int h = std::min(height(), sizeHint().height());
            if (h > 0 && h != height()) resize(width(), h);
        }
        if (c->IsOwnerDrawn()) update();   // what the owner draws may change with any state
    }
    // An owner-drawn drop-list's box shows the selected item as the model draws it.
    void paintEvent(QPaintEvent* e) override {
        auto* cb = static_cast<pf::ComboBox*>(Window());
        if (!cb || !cb->IsOwnerDrawn() || isEditable()) {
            QComboBox::paintEvent(e);
            return;
        }
        QStylePainter p(this);
        QStyleOptionComboBox opt;
        initStyleOption(&opt);
        opt.currentText.clear();
        opt.currentIcon = QIcon();
        p.drawComplexControl(QStyle::CC_ComboBox, opt);
        const int cur = cb->GetCurSel();
        if (cur < 0) return;
        const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, this);
        PaintOwnerDrawnItem(p, cb, cur, field, hasFocus() ? pf::ODS_SELECTED | pf::ODS_FOCUS : 0, palette());
    }
};

// ---------------------------------------------------------------- list box

// Selection and double clicks go to the model as clicks on the item (the model scrolls to
// it first), so LBN_SELCHANGE / LBN_DBLCLK come from the model's own handling.
class ListBoxView : public QListWidget, public ControlView {
public:
    ListBoxView(pf::ListBox* l, QWidget* parent) : QListWidget(parent), ControlView(l, this) {
        setSelectionMode(QAbstractItemView::NoSelection);   // the model's selection is shown
    }

protected:
    void Refresh(pf::Wnd* w) override {
        auto* l = static_cast<pf::ListBox*>(w);
        const int n = l->GetCount();
        bool same = count() == n;
        for (int i = 0; same && i < n; ++i) same = item(i)->text() == Qs(l->GetText(i));
        if (!same) {
            clear();
            for (int i = 0; i < n; ++i) addItem(Qs(l->GetText(i)));
        }
        const bool multi = (l->GetStyle() & (pf::LBS_MULTIPLESEL | pf::LBS_EXTENDEDSEL)) != 0;
        const int cur = l->GetCurSel();
        const QPalette pal = palette();
        for (int i = 0; i < n; ++i) {
            const bool sel = multi ? l->GetSel(i) > 0 : i == cur;
            QListWidgetItem* it = item(i);
            it->setBackground(sel ? pal.brush(QPalette::Highlight) : QBrush());
            it->setForeground(sel ? pal.brush(QPalette::HighlightedText) : QBrush());
        }
    }
    void mousePressEvent(QMouseEvent* e) override {
        auto* l = static_cast<pf::ListBox*>(Window());
        const QModelIndex idx = indexAt(e->position().toPoint());
        if (!l || !idx.isValid() || e->button() != Qt::LeftButton) return;
        const int row = idx.row();
        const int perPage = std::max(1, l->GetClientRect().bottom / pf::ListBox::kItemHeight);
        if (row < l->GetTopIndex() || row >= l->GetTopIndex() + perPage) l->SetTopIndex(row);
        const int y = (row - l->GetTopIndex()) * pf::ListBox::kItemHeight + pf::ListBox::kItemHeight / 2;
        pf::WPARAM flags = pf::MK_LBUTTON;
        if (e->modifiers() & Qt::ControlModifier) flags |= pf::MK_CONTROL;
        if (e->modifiers() & Qt::ShiftModifier) flags |= pf::MK_SHIFT;
        const pf::LPARAM at = pf::MAKELPARAM(2, static_cast<uint16_t>(y));
        const bool dbl = e->type() == QEvent::MouseButtonDblClick;
        pf::SendMessage(l->GetSafeHwnd(), dbl ? pf::WM_LBUTTONDBLCLK : pf::WM_LBUTTONDOWN, flags, at);
        if (Window()) pf::SendMessage(l->GetSafeHwnd(), pf::WM_LBUTTONUP, flags & ~pf::WPARAM{pf::MK_LBUTTON}, at);
        if (Window()) Sync();
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override { mousePressEvent(e); }
};

// ---------------------------------------------------------------- tabs

class TabView : public QWidget, public ControlView {
public:
    TabView(pf::TabCtrl* t, QWidget* parent) : QWidget(parent), ControlView(t, this), bar_(new QTabBar(this)) {
        bar_->setDrawBase(true);
        bar_->installEventFilter(this);
        connect(bar_, &QTabBar::currentChanged, [this](int index) {
            auto* tab = static_cast<pf::TabCtrl*>(Window());
            if (syncing() || !tab) return;
            pf::RECT rc{};
            if (tab->GetItemRect(index, &rc)) ModelClick(tab, QPoint((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2));
            Sync();   // the parent may refuse (TCN_SELCHANGING)
        });
    }
    QTabBar* bar() const { return bar_; }

protected:
    // Arrow keys on the tabs are the model's (it asks the parent with TCN_SELCHANGING).
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (watched == bar_ && e->type() == QEvent::KeyPress) {
            auto* tab = static_cast<pf::TabCtrl*>(Window());
            if (tab && ModelKeyDown(tab, static_cast<QKeyEvent*>(e))) {
                if (Window()) Sync();
                return true;
            }
        }
        return QWidget::eventFilter(watched, e);
    }
    void Refresh(pf::Wnd* w) override {
        auto* t = static_cast<pf::TabCtrl*>(w);
        const bool blocked = bar_->blockSignals(true);
        const int n = t->GetItemCount();
        while (bar_->count() > n) bar_->removeTab(bar_->count() - 1);
        for (int i = 0; i < n; ++i) {
            if (i >= bar_->count()) bar_->addTab(Qs(t->GetItemText(i)));
            else if (bar_->tabText(i) != Qs(t->GetItemText(i))) bar_->setTabText(i, Qs(t->GetItemText(i)));
        }
        const pf::ImageList* images = t->GetImageList();
        shownImages_.resize(static_cast<size_t>(n), -2);
        for (int i = 0; i < n; ++i) {
            pf::TCITEM item;
            item.mask = pf::TCIF_IMAGE;
            const int image = images && t->GetItem(i, &item) ? item.iImage : -1;
            if (shownImages_[static_cast<size_t>(i)] == image && images == shownList_) continue;
            shownImages_[static_cast<size_t>(i)] = image;
            const QPixmap pm = ImageListPixmap(images, image);
            bar_->setTabIcon(i, pm.isNull() ? QIcon() : QIcon(pm));
        }
        shownList_ = images;
        bar_->setCurrentIndex(t->GetCurSel());
        bar_->setGeometry(0, 0, width(), std::max(bar_->sizeHint().height(), pf::TabCtrl::kTabHeight));
        bar_->blockSignals(blocked);
    }

private:
    QTabBar* bar_;
    std::vector<int> shownImages_;   // per tab, -2 not set yet
    const pf::ImageList* shownList_ = nullptr;
};

// ---------------------------------------------------------------- spin, progress, slider

class SpinView : public QWidget, public ControlView {
public:
    SpinView(pf::SpinButtonCtrl* s, QWidget* parent) : QWidget(parent), ControlView(s, this) {
        const bool horz = (s->GetStyle() & pf::UDS_HORZ) != 0;
        QBoxLayout* lay = horz ? static_cast<QBoxLayout*>(new QHBoxLayout(this)) : new QVBoxLayout(this);
        lay->setContentsMargins(0, 0, 0, 0);
        lay->setSpacing(0);
        up_ = new QToolButton(this);
        down_ = new QToolButton(this);
        up_->setArrowType(horz ? Qt::RightArrow : Qt::UpArrow);
        down_->setArrowType(horz ? Qt::LeftArrow : Qt::DownArrow);
        up_->setAutoRepeat(true);
        down_->setAutoRepeat(true);
        for (QToolButton* b : {up_, down_}) b->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
        if (horz) { lay->addWidget(down_); lay->addWidget(up_); }
        else { lay->addWidget(up_); lay->addWidget(down_); }
        connect(up_, &QToolButton::clicked, [this] { Step(+1); });
        connect(down_, &QToolButton::clicked, [this] { Step(-1); });
    }
    QToolButton* up() const { return up_; }
    QToolButton* down() const { return down_; }

protected:
    void Refresh(pf::Wnd*) override {}

private:
    void Step(int dir) {
        auto* s = static_cast<pf::SpinButtonCtrl*>(Window());
        if (!s) return;
        s->Step(dir);              // UDN_DELTAPOS, the buddy's number, WM_VSCROLL
        ControlView::PollAll();    // the buddy shows its new text now
    }
    QToolButton* up_;
    QToolButton* down_;
};

class ProgressView : public QProgressBar, public ControlView {
public:
    ProgressView(pf::ProgressCtrl* p, QWidget* parent) : QProgressBar(parent), ControlView(p, this) {
        setTextVisible(false);
    }

protected:
    void Refresh(pf::Wnd* w) override {
        auto* p = static_cast<pf::ProgressCtrl*>(w);
        int lo = 0, hi = 0;
        p->GetRange(lo, hi);
        setOrientation((p->GetStyle() & pf::PBS_VERTICAL) ? Qt::Vertical : Qt::Horizontal);
        setRange(std::min(lo, hi), std::max(lo, hi));
        setValue(p->GetPos());
        QPalette pal = palette();
        const QColor bar = QtColor(p->GetBarColor()), bk = QtColor(p->GetBkColor());
        if (bar.isValid()) pal.setColor(QPalette::Highlight, bar);
        if (bk.isValid()) pal.setColor(QPalette::Base, bk);
        if (pal != palette()) setPalette(pal);
    }
};

// The user's moves reach the model as its position and the WM_HSCROLL / WM_VSCROLL track-bar
// codes the parent expects, with the slider's handle.
class SliderView : public QSlider, public ControlView {
public:
    SliderView(pf::SliderCtrl* s, QWidget* parent) : QSlider(parent), ControlView(s, this) {
        connect(this, &QSlider::valueChanged, [this](int v) {
            if (syncing()) return;
            Report(isSliderDown() ? pf::TB_THUMBTRACK : pf::TB_THUMBPOSITION, v);
            if (!isSliderDown()) Report(pf::TB_ENDTRACK, v);
        });
        connect(this, &QSlider::sliderReleased, [this] { Report(pf::TB_ENDTRACK, value()); });
    }

protected:
    void Refresh(pf::Wnd* w) override {
        auto* s = static_cast<pf::SliderCtrl*>(w);
        const pf::DWORD style = s->GetStyle();
        setOrientation((style & pf::TBS_VERT) ? Qt::Vertical : Qt::Horizontal);
        setRange(s->GetRangeMin(), s->GetRangeMax());
        setSingleStep(std::max(1, s->GetLineSize()));
        setPageStep(std::max(1, s->GetPageSize()));
        if (style & pf::TBS_NOTICKS) setTickPosition(QSlider::NoTicks);
        else if (style & pf::TBS_BOTH) setTickPosition(QSlider::TicksBothSides);
        else if (style & pf::TBS_TOP) setTickPosition(QSlider::TicksAbove);
        else setTickPosition(QSlider::TicksBelow);
        const std::vector<int> tics = s->GetTicArray();
        setTickInterval(tics.empty() ? 0 : std::max(1, tics.front() - s->GetRangeMin()));
        if (!isSliderDown()) setValue(s->GetPos());
    }

private:
    void Report(pf::UINT code, int pos) {
        auto* s = static_cast<pf::SliderCtrl*>(Window());
        if (!s) return;
        s->SetPos(pos);
        pf::Wnd* parent = s->GetParent();
        if (!parent) return;
        const pf::UINT msg = (s->GetStyle() & pf::TBS_VERT) ? pf::WM_VSCROLL : pf::WM_HSCROLL;
        pf::SendMessage(parent->GetSafeHwnd(), msg,
                        pf::MAKEWPARAM(static_cast<uint16_t>(code), static_cast<uint16_t>(pos)),
                        s->GetSafeHwnd().ToLParam());
    }
};

// ---------------------------------------------------------------- date-time picker

// The model's pattern letters are Qt's, but for the AM/PM marker.
QString QtDateFormat(const std::string& pattern) {
    QString f = Qs(pattern);
    f.replace(QStringLiteral("tt"), QStringLiteral("AP"));
    return f;
}

class DateTimeView : public QDateTimeEdit, public ControlView {
public:
    DateTimeView(pf::DateTimeCtrl* d, QWidget* parent) : QDateTimeEdit(parent), ControlView(d, this) {
        // Without DTS_UPDOWN the field drops a month calendar; its showing and hiding are
        // DTN_DROPDOWN and DTN_CLOSEUP.
        if (!(d->GetStyle() & pf::DTS_UPDOWN)) {
            setCalendarPopup(true);
            if (QWidget* cal = calendarWidget()) cal->window()->installEventFilter(this);
        }
        connect(this, &QDateTimeEdit::dateTimeChanged, [this](const QDateTime& dt) {
            auto* dtc = static_cast<pf::DateTimeCtrl*>(Window());
            if (syncing() || !dtc) return;
            pf::SYSTEMTIME st;
            st.wYear = static_cast<uint16_t>(dt.date().year());
            st.wMonth = static_cast<uint16_t>(dt.date().month());
            st.wDay = static_cast<uint16_t>(dt.date().day());
            st.wDayOfWeek = static_cast<uint16_t>(pf::DayOfWeek(st.wYear, st.wMonth, st.wDay));
            st.wHour = static_cast<uint16_t>(dt.time().hour());
            st.wMinute = static_cast<uint16_t>(dt.time().minute());
            st.wSecond = static_cast<uint16_t>(dt.time().second());
            dtc->SetTimeByUser(&st);   // DTN_DATETIMECHANGE
            Sync();
        });
        // A click in the text picks the field the arrow keys then step, as the keys reach the model.
        connect(lineEdit(), &QLineEdit::cursorPositionChanged, [this] {
            auto* dtc = static_cast<pf::DateTimeCtrl*>(Window());
            if (syncing() || !dtc) return;
            dtc->SetFocusedFieldByUser(FieldLetter(currentSection()));
        });
    }

protected:
    static char FieldLetter(Section s) {
        switch (s) {
            case YearSection: return 'y';
            case MonthSection: return 'M';
            case DaySection: return 'd';
            case HourSection:
            case AmPmSection: return 'H';
            case MinuteSection: return 'm';
            case SecondSection: return 's';
            default: return 0;
        }
    }
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::Show || e->type() == QEvent::Hide) {
            if (auto* d = static_cast<pf::DateTimeCtrl*>(Window()))
                d->DropDownByUser(e->type() == QEvent::Show);
        }
        return QDateTimeEdit::eventFilter(watched, e);
    }
    void Refresh(pf::Wnd* w) override {
        auto* d = static_cast<pf::DateTimeCtrl*>(w);
        const QString fmt = QtDateFormat(d->GetFormat());
        if (!fmt.isEmpty() && displayFormat() != fmt) setDisplayFormat(fmt);
        pf::SYSTEMTIME st;
        if (d->GetTime(st) == pf::GDT_VALID) {
            const QDateTime dt(QDate(st.wYear, st.wMonth, st.wDay), QTime(st.wHour, st.wMinute, st.wSecond));
            if (dateTime() != dt) setDateTime(dt);
        }
        // The highlighted field follows the model's, which the arrow keys move.
        const char letter = d->GetFocusedFieldLetter();
        if (hasFocus() && letter != 0 && FieldLetter(currentSection()) != letter) {
            for (int i = 0; i < sectionCount(); ++i) {
                if (FieldLetter(sectionAt(i)) != letter) continue;
                setCurrentSectionIndex(i);
                break;
            }
        }
    }
};

}  // namespace

QWidget* MakeBasicWidget(pf::Wnd* wnd, QWidget* parent) {
    if (auto* s = dynamic_cast<pf::Static*>(wnd)) {
        if (s->PaintsItself()) return nullptr;   // the painted widget replays its drawing
        return new StaticView(s, parent);
    }
    if (auto* e = dynamic_cast<pf::Edit*>(wnd)) {
        if (e->GetStyle() & pf::ES_MULTILINE) return new TextEditView(e, parent);
        return new LineEditView(e, parent);
    }
    if (auto* b = dynamic_cast<pf::Button*>(wnd)) {
        switch (b->GetButtonStyle()) {
        case pf::BS_CHECKBOX:
        case pf::BS_AUTOCHECKBOX:
        case pf::BS_3STATE:
        case pf::BS_AUTO3STATE: return new ButtonView<QCheckBox>(b, parent);
        case pf::BS_RADIOBUTTON:
        case pf::BS_AUTORADIOBUTTON: return new ButtonView<QRadioButton>(b, parent);
        case pf::BS_GROUPBOX: return new GroupBoxView(b, parent);
        case pf::BS_OWNERDRAW: return nullptr;   // the painted widget replays the owner's drawing
        default: return new ButtonView<QPushButton>(b, parent);
        }
    }
    if (auto* c = dynamic_cast<pf::ComboBox*>(wnd)) {
        if (c->DrawsItself()) return nullptr;   // the painted widget replays its face, the mouse is its own
        return new ComboView(c, parent);
    }
    if (auto* l = dynamic_cast<pf::ListBox*>(wnd)) return new ListBoxView(l, parent);
    if (auto* t = dynamic_cast<pf::TabCtrl*>(wnd)) return new TabView(t, parent);
    if (auto* s = dynamic_cast<pf::SpinButtonCtrl*>(wnd)) return new SpinView(s, parent);
    if (auto* p = dynamic_cast<pf::ProgressCtrl*>(wnd)) return new ProgressView(p, parent);
    if (auto* s = dynamic_cast<pf::SliderCtrl*>(wnd)) return new SliderView(s, parent);
    if (auto* d = dynamic_cast<pf::DateTimeCtrl*>(wnd)) return new DateTimeView(d, parent);
    return nullptr;
}

}  // namespace kvqt
