#pragma once
// A font's printable ASCII glyphs and advances, for the text a data window rewrites at feed
// rate (a list's cells, a price label): a short ASCII string goes out as one glyph run built in
// fixed buffers, or as a row of ready glyph tiles, with no text shaping and no allocation.
// Anything else takes QPainter::drawText.
#include <QColor>
#include <QFont>
#include <QGlyphRun>
#include <QImage>
#include <QPointF>
#include <QRawFont>
#include <QRect>
#include <array>
#include <memory>
#include <string_view>
#include <vector>

class QPainter;

namespace kvqt {

class AsciiGlyphs {
public:
    explicit AsciiGlyphs(const QFont& font);
    const QFont& Font() const { return font_; }
    // One table per font for every widget that draws in it (labels are many and small); a
    // holder keeps its table when the table is dropped from the few kept.
    static std::shared_ptr<AsciiGlyphs> For(const QFont& font);

    enum class Fit { kWhole, kElideRight, kOverflow };

    // Draws `text` in `r` aligned as `align` (horizontally; vertically centred, or on the top
    // line with Qt::AlignTop), over the background `bk` (invalid: none). False, with nothing
    // drawn, when the text is not plain ASCII, is long, or does not fit (with kElideRight: when
    // not even an ellipsis does), so that the caller draws it the general way. kElideRight
    // cuts a text too wide as QFontMetrics::elidedText does: what fits, then an ellipsis;
    // kOverflow lays it out at its alignment all the same, past the rectangle's sides, as Qt
    // lays out a line too wide (the painter's clip then cuts it).
    bool Draw(QPainter& p, const QRect& r, Qt::Alignment align, std::string_view text, const QColor& bk,
              Fit fit = Fit::kWhole);

    // Pixels wide of `text` as the tiles lay it out (whole-pixel advances); -1 when not ASCII.
    int TileWidth(std::string_view text) const;
    // Its width as Qt lays it out (the advances as they are), -1 when not ASCII.
    qreal Width(std::string_view text) const;

private:
    static constexpr int kFirst = 32, kLast = 126, kCount = kLast - kFirst + 1;
    static constexpr int kEllipsis = kCount;   // the tiles' slot after the ASCII ones
    static constexpr size_t kMaxRun = 64;
    static constexpr size_t kMaxTileSets = 32;

    // Glyphs drawn once per text colour, background, cell height and baseline into opaque
    // tiles of their advance's width: a text is then a row of plain copies, where blending
    // each glyph's coverage into the surface is what a repaint of every cell spent its time
    // on. Only on a 1:1 raster surface of a known format.
    struct TileSet {
        QRgb fg, bk;
        int height, baseline;
        QImage::Format format;
        std::array<QImage, kCount + 1> tiles;
    };

    bool DrawTiles(QPainter& p, const QRect& r, Qt::Alignment align, std::string_view text, size_t n,
                   bool ellipsis, const QColor& bk, int width);
    void DrawRun(QPainter& p, const QRect& r, Qt::Alignment align, std::string_view text, size_t n,
                 bool ellipsis, qreal width);
    int Baseline(const QRect& r, Qt::Alignment align) const;
    TileSet& Tiles(QRgb fg, QRgb bk, int height, int baseline, QImage::Format format);
    QImage MakeTile(int g, const TileSet& set) const;

    std::vector<std::unique_ptr<TileSet>> tileSets_;
    QFont font_;
    QRawFont raw_;
    QGlyphRun run_;
    bool ok_ = false;
    bool ellipsisOk_ = false;
    qreal ascent_ = 0, height_ = 0;
    // The ASCII glyphs, then the ellipsis (U+2026) in the last slot.
    quint32 glyph_[kCount + 1] = {};
    qreal advance_[kCount + 1] = {};
    int whole_[kCount + 1] = {};
    quint32 indexes_[kMaxRun + 1] = {};
    QPointF positions_[kMaxRun + 1];
};

}  // namespace kvqt
