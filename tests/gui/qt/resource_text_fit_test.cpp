// Every dialog template and form view of the resource tables, at its own size, with the font
// the presenter draws template controls in (the default GUI font through the CJK face): each
// label, button, check box, radio button and group caption is wide enough for its text, so the
// screen never shows a cut word.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QGroupBox>
#include <QImage>
#include <QStyle>
#include <algorithm>
#include <iterator>
#include <sstream>
#include <string>

#include "controls_fixture.h"
#include "gui/qt/ControlsCommon.h"
#include "platform/gdi/Objects.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/Resource.h"
#include "res/DialogBuilder.h"
#include "res/ResourceIds.h"
#include "res/ids/EuroBox.h"
#include "res/ids/OptionChain.h"
#include "res/ids/OptionForms.h"
#include "res/Resources.h"

namespace {

using pf::ControlKind;

// What the control draws: its text without mnemonic marks.
QString Shown(const std::string& text) {
    QString s = QString::fromStdString(text);
    s.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    s.remove(QLatin1Char('&'));
    s.replace(QChar(0x01), QLatin1Char('&'));
    return s;
}

bool IsTextStatic(const pf::ControlTemplate& c) {
    const uint32_t type = c.style & 0x1F;   // SS_TYPEMASK
    // Left, centred, right, simple and left-no-wrap statics show their text; icons, bitmaps,
    // frames and owner-drawn ones (a line sample paints over its text) do not.
    return c.text != res::tpl::kSampleText && (type <= 2 || type == 0xB || type == 0xC);
}

// The width a control needs for its text beside what its kind draws, in pixels; 0 when the
// control shows no text of its own.
int Needed(const pf::ControlTemplate& c, const QFontMetrics& fm, const QStyle& style) {
    const QString text = Shown(c.text);
    if (text.trimmed().isEmpty()) return 0;
    const int advance = fm.horizontalAdvance(text);
    switch (c.kind) {
        case ControlKind::Static: return IsTextStatic(c) ? advance : 0;
        case ControlKind::PushButton:
        case ControlKind::DefPushButton: return advance + 6;   // the room the button's frame leaves
        case ControlKind::CheckBox:
        case ControlKind::AutoCheckBox:
            return style.pixelMetric(QStyle::PM_IndicatorWidth) + style.pixelMetric(QStyle::PM_CheckBoxLabelSpacing) +
                   advance;
        case ControlKind::RadioButton:
        case ControlKind::AutoRadioButton:
            return style.pixelMetric(QStyle::PM_ExclusiveIndicatorWidth) +
                   style.pixelMetric(QStyle::PM_RadioButtonLabelSpacing) + advance;
        case ControlKind::GroupBox: return advance + 16;   // the caption's inset from the frame
        default: return 0;
    }
}

// Dialog units free to the right of a control: up to the next control on its line, or the
// template's edge (what a wider control may take without covering another).
int RoomToTheRight(const pf::DialogTemplate& t, const pf::ControlTemplate& c) {
    int edge = t.rect.cx;
    for (const pf::ControlTemplate& o : t.controls) {
        if (&o == &c || o.kind == ControlKind::GroupBox || o.rect.x < c.rect.x + 1) continue;
        const bool sameLine = o.rect.y < c.rect.y + c.rect.cy && c.rect.y < o.rect.y + o.rect.cy;
        if (sameLine) edge = std::min(edge, o.rect.x);
    }
    return edge - c.rect.x - c.rect.cx;
}

// Lines a word-wrapping static's rectangle holds (a short one grows to one line on screen).
int LinesHeld(const pf::ControlTemplate& c, int height, const QFontMetrics& fm) {
    if (c.kind != ControlKind::Static || (c.style & 0x1F) > 2) return 1;
    return std::max(1, height / fm.height());
}

// Forms whose window places every control itself when it is sized: their template rectangles are
// never shown. The GUI suite checks these windows on screen.
bool PlacedByItsWindow(uint32_t id) {
    static constexpr uint32_t kPlaced[] = {IDD_STOCKBOX,     IDD_FORM_TSE,          IDD_FORM_HKE,   IDD_XETRA,
                                           IDD_OPTION_CHAIN, IDD_FUTURES_BOX,       IDD_FUTURES_DOME,
                                           IDD_FUTURES_DEPTH, IDD_OPTION_ORDER_BOX, IDD_OPEN_ORDERS_FORM,
                                           IDD_INFO_BAR,     IDD_BASKETS,           IDD_BULLET};
    return std::find(std::begin(kPlaced), std::end(kPlaced), id) != std::end(kPlaced);
}

TEST(ResourceTextFit, EveryTemplateControlIsWideEnoughForItsText) {
    qtctl::App();
    res::RegisterAll();
    const QFont font = kvqt::QtFontFor(pf::StockFont(pf::DEFAULT_GUI_FONT));
    const QFontMetrics fm(font);
    const QStyle& style = *QApplication::style();
    std::ostringstream cut;
    int checked = 0, failures = 0;
    for (uint32_t id : pf::DialogTemplateIds()) {
        if (PlacedByItsWindow(id)) continue;
        const pf::DialogTemplate* t = pf::FindDialogTemplate(id);
        ASSERT_NE(t, nullptr);
        const pf::DialogBaseUnits base = pf::GetDialogBaseUnits(*t);
        for (const pf::ControlTemplate& c : t->controls) {
            const int need = Needed(c, fm, style);
            if (need == 0) continue;
            ++checked;
            const pf::RECT px = pf::MapDialogRect(c.rect, base);
            const int lines = LinesHeld(c, px.Height(), fm);
            bool fits = need <= px.Width();
            if (!fits && lines > 1) {
                const QRect wrapped = fm.boundingRect(QRect(0, 0, px.Width(), 10000), Qt::TextWordWrap, Shown(c.text));
                fits = wrapped.width() <= px.Width() && wrapped.height() <= lines * fm.height();
            }
            if (fits) continue;
            ++failures;
            cut << "  dialog " << id << " \"" << t->caption << "\" control " << c.id << " "
                << pf::ControlKindName(c.kind) << " \"" << c.text << "\": " << px.Width() << " px for " << need
                << " px (" << c.rect.cx << " dlu, needs " << (need * 4 + base.x - 1) / base.x << ", "
                << RoomToTheRight(*t, c) << " free to its right)\n";
        }
    }
    EXPECT_GT(checked, 500) << "the tables were not read";
    EXPECT_EQ(failures, 0) << "texts cut at the template's size:\n" << cut.str();
}

// The last pixel row, from the box's top, of the top edge of the frame a group box draws,
// read off its picture to the right of its caption; -1 when it draws none there.
int FrameTopEdgeBottom(QWidget& box) {
    QImage img(box.size(), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    box.render(&img, QPoint(), QRegion(), QWidget::RenderFlags());
    const int x = box.width() - 6;
    int y = 0;
    while (x >= 0 && y < box.height() && qAlpha(img.pixel(x, y)) == 0) ++y;
    if (x < 0 || y >= box.height()) return -1;
    // The edge ends where the box's inside (what it shows below the edge) begins.
    const QRgb inside = img.pixel(x, (y + box.height()) / 2);
    while (y + 1 < box.height() && img.pixel(x, y + 1) != inside) ++y;
    return y;
}

class ResourceGroupFrames : public qtctl::ControlsQtTest {};

// A control of a group's first row stands below the top edge of the frame the presenter draws
// for the group box: the edge never runs across it.
TEST_F(ResourceGroupFrames, NoControlStandsUnderTheTopEdgeOfItsGroupsFrame) {
    res::RegisterAll();
    const QFont font = kvqt::QtFontFor(pf::StockFont(pf::DEFAULT_GUI_FONT));
    std::ostringstream covered;
    int boxes = 0, failures = 0;
    for (uint32_t id : pf::DialogTemplateIds()) {
        if (PlacedByItsWindow(id)) continue;
        const pf::DialogTemplate* t = pf::FindDialogTemplate(id);
        ASSERT_NE(t, nullptr);
        const pf::DialogBaseUnits base = pf::GetDialogBaseUnits(*t);
        for (const pf::ControlTemplate& g : t->controls) {
            if (g.kind != ControlKind::GroupBox || Shown(g.text).trimmed().isEmpty()) continue;
            const pf::RECT box = pf::MapDialogRect(g.rect, base);
            pf::Button button;
            ASSERT_TRUE(button.Create(&parent_, pf::MakeRect(0, 0, box.Width(), box.Height()), 1,
                                      pf::WS_CHILD | pf::WS_VISIBLE | pf::BS_GROUPBOX, g.text.c_str()));
            std::unique_ptr<QWidget> view(kvqt::MakeControlWidget(&button, host_.get()));
            ASSERT_NE(view, nullptr);
            kvqt::ControlView::PollAll();
            view->setFont(font);
            view->setGeometry(0, 0, box.Width(), box.Height());
            ASSERT_FALSE(static_cast<QGroupBox*>(view.get())->title().isEmpty());
            const int edge = FrameTopEdgeBottom(*view);
            view.reset();
            button.DestroyWindow();
            ASSERT_GE(edge, 0) << "dialog " << id << " group \"" << g.text << "\" draws no frame";
            ++boxes;
            for (const pf::ControlTemplate& c : t->controls) {
                if (&c == &g || c.kind == ControlKind::GroupBox) continue;
                const pf::RECT r = pf::MapDialogRect(c.rect, base);
                const bool inside = r.left >= box.left && r.right <= box.right && r.top >= box.top && r.top < box.bottom;
                if (!inside || r.top > box.top + edge) continue;
                ++failures;
                covered << "  dialog " << id << " \"" << t->caption << "\" group \"" << g.text << "\": control " << c.id
                        << " " << pf::ControlKindName(c.kind) << " \"" << c.text << "\" at " << c.rect.y - g.rect.y
                        << " dlu under the box's top, " << r.top - box.top << " px; the frame's edge ends at " << edge
                        << " px\n";
            }
        }
    }
    EXPECT_GT(boxes, 50) << "the tables were not read";
    EXPECT_EQ(failures, 0) << "controls under a group frame's top edge:\n" << covered.str();
}

}  // namespace
