/*
 * Replays the model's recorded drawing commands on a QPainter, strictly in order, since a later
 * command may combine with pixels an earlier one left. For each command Begin sets the clip and
 * the composition mode, then the branch for its type draws it, replacing that mode where the
 * command has its own. Bitmaps with recorded drawing and layers are first rendered into an image
 * through a recursive ReplayDisplayList, then copied to the target. Layer images are kept in a
 * small cache per thread. Texts that end up cut are collected during the replay and stored on the
 * widget at its end.
 */
#include "gui/qt/PaintReplay.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>
#include <QStringList>
#include <QVariant>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

namespace kvqt {
namespace {

// The model's right and bottom are exclusive, so plain differences give the size: left 10 and
// right 30 make 20 pixels, columns 10 to 29.
QRect ToQRect(const pf::RECT& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }

QRegion ToQRegion(const pf::Region& rgn) {
    QRegion out;
    for (const pf::RECT& r : rgn.Rects()) out += ToQRect(r);
    return out;
}

// The composition mode for a mix mode, and the colour to draw with (some modes need the
// pen colour inverted or ignore it).
struct Mix {
    QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver;
    bool skip = false;
    std::optional<QColor> fixed;   // R2_BLACK / R2_WHITE
    bool invertSource = false;
};

// Raster operations work on the bits of the colour, so R2_XORPEN drawn twice restores what was
// there. Black and white need no operation, only a fixed colour in place of the pen's. R2_COPYPEN
// and unlisted values take the default, plain drawing.
Mix MixFor(int rop2) {
    Mix m;
    switch (rop2) {
        case pf::R2_BLACK: m.fixed = Qt::black; break;
        case pf::R2_WHITE: m.fixed = Qt::white; break;
        case pf::R2_NOP: m.skip = true; break;
        case pf::R2_NOT: m.mode = QPainter::RasterOp_NotDestination; break;
        case pf::R2_XORPEN: m.mode = QPainter::RasterOp_SourceXorDestination; break;
        case pf::R2_NOTXORPEN: m.mode = QPainter::RasterOp_NotSourceXorDestination; break;
        case pf::R2_MASKPEN: m.mode = QPainter::RasterOp_SourceAndDestination; break;
        case pf::R2_MERGEPEN: m.mode = QPainter::RasterOp_SourceOrDestination; break;
        case pf::R2_NOTCOPYPEN: m.mode = QPainter::RasterOp_NotSource; break;
        case pf::R2_NOTMASKPEN: m.mode = QPainter::RasterOp_NotSourceOrNotDestination; break;
        case pf::R2_NOTMERGEPEN: m.mode = QPainter::RasterOp_NotSourceAndNotDestination; break;
        case pf::R2_MASKNOTPEN: m.mode = QPainter::RasterOp_NotSourceAndDestination; break;
        case pf::R2_MERGENOTPEN: m.mode = QPainter::RasterOp_NotSourceOrDestination; break;
        case pf::R2_MASKPENNOT: m.mode = QPainter::RasterOp_SourceAndNotDestination; break;
        case pf::R2_MERGEPENNOT: m.mode = QPainter::RasterOp_SourceOrNotDestination; break;
        default: break;
    }
    return m;
}

QColor MixColor(const Mix& m, pf::COLORREF c) { return m.fixed ? *m.fixed : ToQColor(c); }

QPen ToQPen(const pf::Pen& p, const Mix& m) {
    if (p.IsNull()) return Qt::NoPen;
    QPen pen(MixColor(m, p.color));
    // A width of 0 or less is drawn as one pixel. Flat caps stop a wide line at its end points,
    // where Qt's default square cap would carry it half its width further; miter joins keep
    // corners square.
    pen.setWidth(std::max(1, p.width));
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    switch (p.style) {
        case pf::PS_DASH: pen.setStyle(Qt::DashLine); break;
        case pf::PS_DOT: pen.setStyle(Qt::DotLine); break;
        case pf::PS_DASHDOT: pen.setStyle(Qt::DashDotLine); break;
        case pf::PS_DASHDOTDOT: pen.setStyle(Qt::DashDotDotLine); break;
        default: break;
    }
    return pen;
}

QBrush ToQBrush(const pf::Brush& b, const Mix& m) {
    if (b.IsNull()) return Qt::NoBrush;
    if (b.style == pf::BS_HATCHED) {
        // Indexed by the model's hatch number, so the order of this table matters. A number
        // outside 0 to 5 falls back to the horizontal pattern.
        static const Qt::BrushStyle kHatch[] = {Qt::HorPattern, Qt::VerPattern, Qt::FDiagPattern,
                                                Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
        const int i = (b.hatch >= 0 && b.hatch < 6) ? b.hatch : 0;
        return QBrush(MixColor(m, b.color), kHatch[i]);
    }
    return QBrush(MixColor(m, b.color));
}

// Prepares clip and composition for one command; false when it draws nothing.
bool Begin(QPainter& p, const pf::CmdBase& base, Mix* mixOut = nullptr) {
    Mix m = MixFor(base.rop2);
    if (m.skip) return false;
    // Replaces the clip of the command before instead of narrowing it, so each command depends on
    // its own clip alone. The region is in the painter's logical coordinates and moves with a
    // translated painter.
    p.setClipRegion(ToQRegion(base.clip));
    p.setCompositionMode(m.mode);
    if (mixOut) *mixOut = m;
    return true;
}

// Outlined shapes: the model's rectangles exclude the right and bottom edges, Qt's outline
// of QRect(x, y, w-1, h-1) with a 1-pixel pen covers exactly the model's pixels.
QRect Outline(const pf::RECT& r) { return QRect(r.left, r.top, r.right - r.left - 1, r.bottom - r.top - 1); }

// Builds the bitmap in three layers: black, then the loaded pixels if their count matches the
// size, then any drawing recorded on the bitmap. A bitmap that was only drawn on therefore starts
// from black. The caller has already set the composition mode.
void DrawImage(QPainter& p, const pf::ImageCmd& c) {
    if (c.bitmap.IsNull()) return;
    const int w = c.bitmap.Width(), h = c.bitmap.Height();
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::black);
    const auto& px = c.bitmap.Pixels();
    if (px.size() == static_cast<size_t>(w) * static_cast<size_t>(h)) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const pf::COLORREF v = px[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)];
                img.setPixel(x, y, qRgb(pf::GetRValue(v), pf::GetGValue(v), pf::GetBValue(v)));
            }
    }
    if (const pf::BitmapData* d = c.bitmap.Data(); d && !d->drawn.commands.empty()) {
        // The block ends this painter before the image is used as a source below.
        QPainter ip(&img);
        ReplayDisplayList(ip, d->drawn);
    }
    // Source and target rectangles may differ in size; Qt then scales the picture.
    p.drawImage(ToQRect(c.dst), img, ToQRect(c.src));
}

QPainter::CompositionMode RopMode(unsigned rop) {
    switch (rop) {
        case pf::SRCINVERT: return QPainter::RasterOp_SourceXorDestination;
        case pf::SRCAND: return QPainter::RasterOp_SourceAndDestination;
        case pf::SRCPAINT: return QPainter::RasterOp_SourceOrDestination;
        case pf::NOTSRCCOPY: return QPainter::RasterOp_NotSource;
        case pf::SRCERASE: return QPainter::RasterOp_SourceAndNotDestination;
        case pf::NOTSRCERASE: return QPainter::RasterOp_NotSourceAndNotDestination;
        // A plain copy, used for each code not listed above: the target's pixels are replaced, not
        // blended.
        default: return QPainter::CompositionMode_Source;
    }
}

}  // namespace

QColor ToQColor(pf::COLORREF c) { return QColor(pf::GetRValue(c), pf::GetGValue(c), pf::GetBValue(c)); }

QFont ToQFont(const pf::Font& font) {
    const pf::LogFont& lf = font.lf;
    QFont f(lf.faceName.empty() ? QString() : QString::fromStdString(lf.faceName));
    // The sign of the height is dropped and 0 means 12 pixels, so the size given to Qt is at least
    // 1.
    const int h = lf.height == 0 ? 12 : std::abs(lf.height);
    f.setPixelSize(std::max(1, h));
    // Rounded down to a multiple of ten and held within 100 to 900: 455 becomes 450, 1000 becomes
    // 900.
    f.setWeight(static_cast<QFont::Weight>(std::clamp(lf.weight / 10 * 10, 100, 900)));
    f.setItalic(lf.italic != 0);
    f.setUnderline(lf.underline != 0);
    f.setStrikeOut(lf.strikeOut != 0);
    return f;
}

// The model lays text out on fixed metrics, and what it puts beside a text starts where that
// text's box ends. Real glyphs are often wider: a text wider than its box is condensed (not
// below kMinStretch percent, where it would turn unreadable) so that it ends inside the box and
// its neighbour is not overdrawn. A text that fits keeps its font.
namespace {
constexpr int kMinStretch = 60;

QFont FitToBox(QFont font, const QString& text, int width, QPaintDevice* device) {
    if (width <= 0 || text.isEmpty()) return font;
    // Measured for the device painted on, as glyph advances depend on its resolution.
    const qreal natural = QFontMetricsF(font, device).horizontalAdvance(text);
    if (natural <= width) return font;
    // The first guess is the plain ratio, rounded down: a box of 80 for a text of 100 starts at 80
    // percent. If that still measures too wide, the loop tries 78, 76 and so on. It ends at
    // kMinStretch at the latest, where the font is returned even though the text may still
    // overflow.
    int stretch = std::max(kMinStretch, static_cast<int>(std::floor(100.0 * width / natural)));
    // Hinting rounds each glyph's advance: a few percent more may be needed.
    for (;;) {
        font.setStretch(stretch);
        if (stretch == kMinStretch || QFontMetricsF(font, device).horizontalAdvance(text) <= width) return font;
        stretch = std::max(kMinStretch, stretch - 2);
    }
}
}  // namespace

// Counts the leading commands a replay can leave out, in the form ReplayDisplayList takes as its
// start index. It is 1 only for a first command that fills exactly the whole area with black in
// plain copy mode: at 200 by 100, a fill of 0, 0, 200, 100 counts, one ending at 99 does not.
size_t SkipUnpaintedFill(const pf::DisplayList& list, QSize size) {
    if (list.commands.empty()) return 0;
    const auto* f = std::get_if<pf::FillCmd>(&list.commands.front());
    if (!f || f->rop2 != pf::R2_COPYPEN || f->brush.IsNull() || f->brush.color != pf::RGB(0, 0, 0)) return 0;
    return (f->rc.left == 0 && f->rc.top == 0 && f->rc.right == size.width() && f->rc.bottom == size.height()) ? 1 : 0;
}

void ReplayDisplayList(QPainter& p, const pf::DisplayList& list, size_t from) {
    // Texts a widget shows cut (past its edge or its clip even condensed) are listed on it, so
    // that what is cut on screen can be read off the widget.
    auto* widget = dynamic_cast<QWidget*>(p.device());
    QStringList cut;
    // Paired with the restore at the end, so the caller's clip, mode, pen and font survive the
    // replay.
    p.save();
    // Outlines are placed to cover exact pixels; smoothing would spread them over their
    // neighbours.
    p.setRenderHint(QPainter::Antialiasing, false);
    for (size_t i = from; i < list.commands.size(); ++i) {
        const pf::Command& cmd = list.commands[i];
        std::visit(
            [&](const auto& c) {
                using T = std::decay_t<decltype(c)>;
                Mix m;
                // Leaves the visitor for this command only; the loop goes on with the next.
                if (!Begin(p, c, &m)) return;
                if constexpr (std::is_same_v<T, pf::PixelCmd>) {
                    p.setPen(MixColor(m, c.color));
                    p.drawPoint(c.pt.x, c.pt.y);
                } else if constexpr (std::is_same_v<T, pf::LineCmd>) {
                    p.setPen(ToQPen(c.pen, m));
                    QPolygon poly;
                    for (const pf::POINT& pt : c.points) poly << QPoint(pt.x, pt.y);
                    p.drawPolyline(poly);
                } else if constexpr (std::is_same_v<T, pf::RectCmd>) {
                    // The fill covers the full rectangle, edges included, so it has to come before
                    // the outline.
                    if (!c.brush.IsNull()) p.fillRect(ToQRect(c.rc), ToQBrush(c.brush, m));
                    if (!c.pen.IsNull()) {
                        p.setPen(ToQPen(c.pen, m));
                        p.setBrush(Qt::NoBrush);
                        p.drawRect(Outline(c.rc));
                    }
                } else if constexpr (std::is_same_v<T, pf::FillCmd>) {
                    p.fillRect(ToQRect(c.rc), ToQBrush(c.brush, m));
                } else if constexpr (std::is_same_v<T, pf::InvertCmd>) {
                    // Replaces the mode Begin chose. This operation reads only the target, so the
                    // black passed to fillRect has no effect on the result.
                    p.setCompositionMode(QPainter::RasterOp_NotDestination);
                    p.fillRect(ToQRect(c.rc), Qt::black);
                } else if constexpr (std::is_same_v<T, pf::FocusRectCmd>) {
                    // White combined by XOR flips the pixels under the dots, so drawing the same
                    // focus rectangle again removes it.
                    p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
                    QPen pen(Qt::white);
                    pen.setStyle(Qt::DotLine);
                    p.setPen(pen);
                    p.setBrush(Qt::NoBrush);
                    p.drawRect(Outline(c.rc));
                } else if constexpr (std::is_same_v<T, pf::RoundRectCmd>) {
                    p.setPen(ToQPen(c.pen, m));
                    p.setBrush(ToQBrush(c.brush, m));
                    // The model gives the full width and height of the corner ellipse, Qt wants
                    // radii: a corner of 10 by 6 becomes 5 and 3.
                    p.drawRoundedRect(Outline(c.rc), c.corner.cx / 2.0, c.corner.cy / 2.0);
                } else if constexpr (std::is_same_v<T, pf::EllipseCmd>) {
                    p.setPen(ToQPen(c.pen, m));
                    p.setBrush(ToQBrush(c.brush, m));
                    p.drawEllipse(Outline(c.rc));
                } else if constexpr (std::is_same_v<T, pf::ArcCmd>) {
                    const QRectF r = Outline(c.rc);
                    const QPointF ctr = r.center();
                    auto angle = [&](const pf::POINT& pt) {
                        // Screen y grows downwards while Qt's angles run counterclockwise from
                        // three o'clock, hence the minus sign.
                        return std::atan2(-(pt.y - ctr.y()), pt.x - ctr.x()) * 180.0 / M_PI;
                    };
                    const double a0 = angle(c.start);
                    double span = angle(c.end) - a0;
                    // The arc always runs counterclockwise from start to end. From right (0) to
                    // top (90) the span is 90 degrees; from top to right it is -90 + 360 = 270.
                    // Equal angles give 360, the full ellipse.
                    if (span <= 0) span += 360.0;
                    // Qt takes angles in sixteenths of a degree, so 90 degrees is passed as 1440.
                    const int s16 = static_cast<int>(a0 * 16), sp16 = static_cast<int>(span * 16);
                    p.setPen(ToQPen(c.pen, m));
                    p.setBrush(c.kind == pf::ArcCmd::Arc ? QBrush(Qt::NoBrush) : ToQBrush(c.brush, m));
                    if (c.kind == pf::ArcCmd::Arc) p.drawArc(r, s16, sp16);
                    else if (c.kind == pf::ArcCmd::Pie) p.drawPie(r, s16, sp16);
                    else p.drawChord(r, s16, sp16);
                } else if constexpr (std::is_same_v<T, pf::PolygonCmd>) {
                    p.setPen(ToQPen(c.pen, m));
                    p.setBrush(ToQBrush(c.brush, m));
                    QPolygon poly;
                    for (const pf::POINT& pt : c.points) poly << QPoint(pt.x, pt.y);
                    p.drawPolygon(poly, c.fillMode == pf::WINDING ? Qt::WindingFill : Qt::OddEvenFill);
                } else if constexpr (std::is_same_v<T, pf::TextCmd>) {
                    // Text ignores the mix mode and is drawn plainly, as is its opaque background,
                    // which has to be filled before the glyphs.
                    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
                    const QRect box = ToQRect(c.box);
                    if (c.bkMode == pf::OPAQUE) p.fillRect(box, ToQColor(c.bkColor));
                    const QString text = QString::fromUtf8(c.text.data(), static_cast<qsizetype>(c.text.size()));
                    const QFont font = FitToBox(ToQFont(c.font), text, box.width(), p.device());
                    p.setFont(font);
                    p.setPen(ToQColor(c.color));
                    int align = Qt::AlignVCenter | Qt::AlignLeft;
                    // 6 centres the text on its box and 2 aligns it to the right; any other anchor
                    // aligns it to the left. The measuring and widening steps below must make the
                    // same distinction.
                    if (c.anchor == 6) align = Qt::AlignVCenter | Qt::AlignHCenter;
                    else if (c.anchor == 2) align = Qt::AlignVCenter | Qt::AlignRight;
                    if (widget != nullptr && !text.trimmed().isEmpty()) {
                        const int width = QFontMetrics(font, p.device()).horizontalAdvance(text);
                        // The column where the text starts. QRect::right() is the last column
                        // inside, so the right edge is right() + 1: for a box over 10 to 59 and a
                        // text 70 wide, a right-aligned text starts at 60 - 70 = -10.
                        const int x = c.anchor == 2 ? box.right() + 1 - width
                                      : c.anchor == 6 ? box.left() + (box.width() - width) / 2
                                                      : box.left();
                        // The visible area in the painter's coordinates: the widget's rectangle
                        // taken back through the transform, then narrowed to the clip. A text
                        // counts as cut if its first or last column lies outside it.
                        QRect room = p.transform().inverted().mapRect(QRect(QPoint(0, 0), widget->size()));
                        if (p.hasClipping()) room &= p.clipBoundingRect().toAlignedRect();
                        if (x < room.left() || x + width - 1 > room.right()) cut << text;
                    }
                    // What the narrowest font still cannot fit leaves the box on the side away
                    // from its anchor.
                    QRect r = box;
                    // drawText clips to its rectangle, so the rectangle is widened where overflow
                    // may go. The anchored edge stays put, and a centred box grows equally on both
                    // sides, so the text's position does not change.
                    if (c.anchor == 2) r.setLeft(r.left() - 4096);
                    else if (c.anchor == 6) r.adjust(-2048, 0, 2048, 0);
                    else r.setRight(r.right() + 4096);
                    p.drawText(r, align | Qt::TextSingleLine, text);
                } else if constexpr (std::is_same_v<T, pf::ImageCmd>) {
                    // An image combines by its own raster code, which replaces the mode derived
                    // from the mix mode.
                    p.setCompositionMode(RopMode(c.rop));
                    DrawImage(p, c);
                } else if constexpr (std::is_same_v<T, pf::LayerCmd>) {
                    if (!c.list) return;
                    const QRect src = ToQRect(c.src);
                    if (src.isEmpty()) return;
                    if (c.rop == pf::DSTINVERT) {
                        // Inverting the destination reads nothing of the layer.
                        p.setCompositionMode(QPainter::RasterOp_NotDestination);
                        p.fillRect(ToQRect(c.dst), Qt::black);
                        return;
                    }
                    // A kept picture (a chart window's layer) comes back unchanged on every
                    // paint: each is drawn once, and several windows do not evict one another.
                    // A freed picture never matches: the check goes through a weak_ptr.
                    struct CachedLayer {
                        std::weak_ptr<const pf::DisplayList> list;
                        QRect src;
                        QImage image;
                    };
                    constexpr size_t kMaxCachedLayers = 8;
                    // One cache per thread, so no lock is needed. The order of the entries is
                    // their order of use, the oldest in front.
                    thread_local std::vector<CachedLayer> cached;
                    // Done on each layer command, so the image of a freed list does not keep its
                    // memory or its place.
                    std::erase_if(cached, [](const CachedLayer& e) { return e.list.expired(); });
                    QImage layer;
                    const auto hit = std::find_if(cached.begin(), cached.end(), [&](const CachedLayer& e) {
                        // A match means the same list object and source rectangle; the contents
                        // are not compared. A list changed in place would still show its earlier
                        // image, so a new picture needs a new list object.
                        return e.src == src && e.list.lock() == c.list;
                    });
                    if (hit != cached.end()) {
                        // Taken before the rotation, which moves the entries and leaves this
                        // iterator on a different one.
                        layer = hit->image;
                        std::rotate(hit, hit + 1, cached.end());   // the newest use last
                    } else {
                        layer = QImage(src.size(), QImage::Format_RGB32);
                        layer.fill(Qt::black);
                        {
                            // May replay nested layers, which use the cache themselves.
                            QPainter lp(&layer);
                            // Brings the source's top left corner to the image's origin: with a
                            // source left of 100, what was recorded at x = 100 lands in column 0.
                            lp.translate(-src.left(), -src.top());
                            ReplayDisplayList(lp, *c.list);
                        }
                        // Checked after the nested replay, which may have added or removed entries
                        // itself. The front one is the least recently used.
                        if (cached.size() >= kMaxCachedLayers) cached.erase(cached.begin());
                        cached.push_back(CachedLayer{c.list, src, layer});
                    }
                    p.setCompositionMode(RopMode(c.rop));
                    p.drawImage(ToQRect(c.dst), layer);
                }
            },
            cmd);
    }
    p.restore();
    // Setting a property sends the widget a change event, so it is written only when the list
    // differs. A missing property reads as an empty list, so a widget with nothing cut never gets
    // one, and a text that fits again is taken off.
    if (widget != nullptr && widget->property(kCutTextsProperty).toStringList() != cut)
        widget->setProperty(kCutTextsProperty, cut);
}

// Replays the whole list from its first command on an image filled with the background, which
// shows wherever the list draws nothing.
QImage RenderDisplayList(const pf::DisplayList& list, QSize size, QColor background) {
    QImage img(size, QImage::Format_RGB32);
    img.fill(background);
    QPainter p(&img);
    ReplayDisplayList(p, list);
    return img;
}

}  // namespace kvqt
