#pragma once
// Replays a window's display list (what its DC calls drew) on a QPainter.
//
// Mix modes map to QPainter's composition modes (R2_XORPEN -> RasterOp_SourceXorDestination,
// R2_NOT -> RasterOp_NotDestination, ...); layers (block transfers with a raster operation or
// a stretch) are drawn into a QImage first and combined the same way. Raster operations need
// a raster paint device (QImage, or a widget on the raster back end).
#include <QColor>
#include <QFont>
#include <QImage>

#include "platform/gdi/DisplayList.h"

class QPainter;

namespace kvqt {

QColor ToQColor(pf::COLORREF c);
// The Qt font for a model font (pixel height from the LogFont; CJK fallback left to Qt).
QFont ToQFont(const pf::Font& font);
// Draws every command of `list` with the painter's current transform.
// `from`: the first command to draw (a window's picture starts with the recorder's black
// "never painted" fill, which the painted widget skips: see SkipUnpaintedFill).
void ReplayDisplayList(QPainter& painter, const pf::DisplayList& list, size_t from = 0);
// The dynamic property (a QStringList) of a widget a list was replayed on: the texts it drew cut
// by its edge or its clip, even condensed; empty when every text showed whole.
inline constexpr const char* kCutTextsProperty = "kvCutTexts";
// 1 when the list starts with the recorder's full-surface black fill of `size`, else 0.
size_t SkipUnpaintedFill(const pf::DisplayList& list, QSize size);
// The list drawn into a new image of `size` filled with `background` (tests, screenshots).
QImage RenderDisplayList(const pf::DisplayList& list, QSize size, QColor background = Qt::white);

}  // namespace kvqt
