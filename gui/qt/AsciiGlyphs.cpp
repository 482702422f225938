/*
 * Draws short printable ASCII strings from tables built once per font. The constructor records
 * glyph indexes and advances; Draw measures a text from them and tries DrawTiles, which copies
 * cached images on whole-pixel advances, then DrawRun, which emits one glyph run on fractional
 * advances. DrawTiles refuses surfaces it can't match before painting anything, so the run can
 * follow it cleanly. Tile images are made on first use and kept per colours, cell height, baseline
 * and format. Calls share the scratch arrays and the tile cache without a lock, so a table belongs
 * to one thread.
 */
#include "gui/qt/AsciiGlyphs.h"

#include <QPaintEngine>
#include <QPainter>
#include <QString>
#include <algorithm>
#include <cmath>

namespace kvqt {

// ok_ is set last, so any early return leaves a table whose Draw refuses every text.
AsciiGlyphs::AsciiGlyphs(const QFont& font) : font_(font), raw_(QRawFont::fromFont(font)) {
    // Glyphs only: a line under, over or through the text is Qt's to draw (a tile would cut it
    // at the glyph's edges, a glyph run leaves it out).
    if (!raw_.isValid() || font.underline() || font.strikeOut() || font.overline()) return;
    QString all;
    for (int c = kFirst; c <= kLast; ++c) all += QChar(c);
    all += QChar(0x2026);
    const QList<quint32> idx = raw_.glyphIndexesForString(all);
    // The slots are matched to characters by position, so anything but one glyph per character (95
    // and the ellipsis) makes the table unusable.
    if (idx.size() != kCount + 1) return;
    const QList<QPointF> adv = raw_.advancesForGlyphIndexes(idx);
    if (adv.size() != kCount + 1) return;
    for (int i = 0; i <= kCount; ++i) {
        // A missing glyph would draw as a box where Qt would fall back to another font.
        if (idx[i] == 0 && i != 0 && i != kEllipsis) return;
        glyph_[i] = idx[i];
        advance_[i] = adv[i].x();
        whole_[i] = static_cast<int>(std::lround(adv[i].x()));
    }
    // Without the ellipsis in the font Qt elides with three dots: that text goes the general way.
    ellipsisOk_ = idx[kEllipsis] != 0;
    ascent_ = raw_.ascent();
    height_ = raw_.ascent() + raw_.descent();
    run_.setRawFont(raw_);
    ok_ = true;
}

std::shared_ptr<AsciiGlyphs> AsciiGlyphs::For(const QFont& font) {
    // Painting is on the user-interface thread only; a few fonts serve every window.
    static std::vector<std::shared_ptr<AsciiGlyphs>> tables;
    for (auto& t : tables)
        if (t->Font() == font) return t;
    // The table added first goes, however recently it was used; erasing drops only this list's
    // share of it.
    if (tables.size() >= 16) tables.erase(tables.begin());
    tables.push_back(std::make_shared<AsciiGlyphs>(font));
    return tables.back();
}

int AsciiGlyphs::TileWidth(std::string_view text) const {
    int width = 0;
    for (const char c : text) {
        const auto ch = static_cast<unsigned char>(c);
        if (ch < kFirst || ch > kLast) return -1;
        width += whole_[ch - kFirst];
    }
    return width;
}

qreal AsciiGlyphs::Width(std::string_view text) const {
    qreal width = 0;
    for (const char c : text) {
        const auto ch = static_cast<unsigned char>(c);
        if (ch < kFirst || ch > kLast) return -1;
        width += advance_[ch - kFirst];
    }
    return width;
}

int AsciiGlyphs::Baseline(const QRect& r, Qt::Alignment align) const {
    // With top 10, height 20, ascent 12 and descent 4, the baseline is 22 at the top, 26 at the
    // bottom and 24 centred.
    if (align & Qt::AlignTop) return static_cast<int>(std::round(r.top() + ascent_));
    if (align & Qt::AlignBottom) return static_cast<int>(std::round(r.top() + r.height() - height_ + ascent_));
    return static_cast<int>(std::round(r.top() + (r.height() - height_) / 2 + ascent_));
}

// The two widths can disagree about fitting: ten glyphs of 6.6 pixels take 70 as tiles but 66 as a
// run, so in 68 pixels the run still shows the whole text.
bool AsciiGlyphs::Draw(QPainter& p, const QRect& r, Qt::Alignment align, std::string_view text, const QColor& bk,
                       Fit fit) {
    const size_t n = text.size();
    if (!ok_ || n == 0 || n > kMaxRun) return false;
    qreal width = 0;
    int tileWidth = 0;
    for (size_t i = 0; i < n; ++i) {
        const auto ch = static_cast<unsigned char>(text[i]);
        if (ch < kFirst || ch > kLast) return false;
        width += advance_[ch - kFirst];
        tileWidth += whole_[ch - kFirst];
    }
    // The tiles lay glyphs out on whole pixels, as the platform's own list draws them.
    const bool overflow = fit == Fit::kOverflow;
    if (bk.isValid() && (tileWidth <= r.width() || overflow) && DrawTiles(p, r, align, text, n, false, bk, tileWidth))
        return true;
    if (width <= r.width() || overflow) {
        DrawRun(p, r, align, text, n, false, width);
        return true;
    }
    if (fit != Fit::kElideRight || !ellipsisOk_) return false;
    // What fits before the ellipsis, measured as it will be drawn.
    const bool tiles = bk.isValid() && tileWidth > r.width();
    size_t keep = 0;
    if (tiles) {
        int used = whole_[kEllipsis];
        // With an ellipsis of 12 and glyphs of 7, a width of 50 keeps five: 12 + 35 = 47, and a
        // sixth would make 54.
        while (keep < n && used + whole_[static_cast<unsigned char>(text[keep]) - kFirst] <= r.width())
            used += whole_[static_cast<unsigned char>(text[keep++]) - kFirst];
        if (used > r.width()) return false;
        if (DrawTiles(p, r, align, text, keep, true, bk, used)) return true;
    }
    qreal used = advance_[kEllipsis];
    // The count starts again because fractional advances may keep a different number of
    // characters.
    keep = 0;
    while (keep < n && used + advance_[static_cast<unsigned char>(text[keep]) - kFirst] <= r.width())
        used += advance_[static_cast<unsigned char>(text[keep++]) - kFirst];
    if (used > r.width()) return false;
    DrawRun(p, r, align, text, keep, true, used);
    return true;
}

// Needs n <= kMaxRun, which Draw checks; the arrays have one more slot for the ellipsis. Only the
// starting x is rounded, and later glyphs keep their fractional positions.
void AsciiGlyphs::DrawRun(QPainter& p, const QRect& r, Qt::Alignment align, std::string_view text, size_t n,
                          bool ellipsis, qreal width) {
    qreal x = r.left();
    if (align & Qt::AlignRight) x = r.left() + r.width() - width;
    else if (align & Qt::AlignHCenter) x = r.left() + (r.width() - width) / 2;
    x = std::round(x);
    size_t k = 0;
    for (; k < n; ++k) {
        const int g = static_cast<unsigned char>(text[k]) - kFirst;
        indexes_[k] = glyph_[g];
        positions_[k] = QPointF(x, 0);
        x += advance_[g];
    }
    if (ellipsis) {
        indexes_[k] = glyph_[kEllipsis];
        positions_[k++] = QPointF(x, 0);
    }
    // The run refers to these arrays instead of copying them, so they are members that outlive the
    // call.
    run_.setRawData(indexes_, positions_, static_cast<int>(k));
    p.drawGlyphRun(QPointF(0, Baseline(r, align)), run_);
}

bool AsciiGlyphs::DrawTiles(QPainter& p, const QRect& r, Qt::Alignment align, std::string_view text, size_t n,
                            bool ellipsis, const QColor& bk, int width) {
    // A widget's painter draws into its window's backing store: that is the surface.
    QPaintEngine* engine = p.paintEngine();
    QPaintDevice* dev = engine && engine->type() == QPaintEngine::Raster ? engine->paintDevice() : nullptr;
    // Tiles are rendered at one image pixel per device pixel, so scaling or rotation would
    // resample them. The device type check also makes the cast to QImage below valid.
    if (!dev || dev->devType() != QInternal::Image || dev->devicePixelRatio() != 1.0 ||
        p.deviceTransform().type() > QTransform::TxTranslate)
        return false;
    const QImage::Format format = static_cast<QImage*>(dev)->format();
    if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32_Premultiplied) return false;
    // The baseline is passed relative to the cell's top, so rows of equal height share tiles
    // wherever they stand.
    TileSet& set = Tiles(p.pen().color().rgb(), bk.rgb(), r.height(), Baseline(r, align) - r.top(), format);
    int x = r.left();
    if (align & Qt::AlignRight) x = r.left() + r.width() - width;
    else if (align & Qt::AlignHCenter) x = r.left() + (r.width() - width) / 2;
    const auto put = [&](int g) {
        QImage& tile = set.tiles[static_cast<size_t>(g)];
        if (tile.isNull()) tile = MakeTile(g, set);
        p.drawImage(QPoint(x, r.top()), tile);
        x += whole_[g];
    };
    for (size_t k = 0; k < n; ++k) put(static_cast<unsigned char>(text[k]) - kFirst);
    if (ellipsis) put(kEllipsis);
    return true;
}

// Each set is held by pointer, so the returned reference survives growth of the vector, but not
// the set's own eviction, oldest first, by a later call.
AsciiGlyphs::TileSet& AsciiGlyphs::Tiles(QRgb fg, QRgb bk, int height, int baseline, QImage::Format format) {
    for (auto& t : tileSets_)
        if (t->fg == fg && t->bk == bk && t->height == height && t->baseline == baseline && t->format == format)
            return *t;
    if (tileSets_.size() >= kMaxTileSets) tileSets_.erase(tileSets_.begin());
    tileSets_.push_back(std::make_unique<TileSet>(TileSet{fg, bk, height, baseline, format, {}}));
    return *tileSets_.back();
}

QImage AsciiGlyphs::MakeTile(int g, const TileSet& set) const {
    // At least one pixel wide, since a zero advance would give a null image, which can't be
    // painted on and would look unmade at every use.
    QImage tile(std::max(whole_[g], 1), set.height, set.format);
    tile.fill(QColor::fromRgb(set.bk));
    QPainter tp(&tile);
    tp.setFont(font_);
    tp.setPen(QColor::fromRgb(set.fg));
    tp.drawText(QPointF(0, set.baseline), QString(g == kEllipsis ? QChar(0x2026) : QChar(g + kFirst)));
    return tile;
}

}  // namespace kvqt
