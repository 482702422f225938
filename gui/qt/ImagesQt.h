#pragma once
// The model's pictures as Qt pixmaps: a bitmap's pixels, one image of an image list (its mask
// colour made transparent). Pixmaps of image-list images are cached by the bitmap they come
// from, so a list repainting at feed rate converts each picture once.
#include <QImage>
#include <QPixmap>

#include "platform/gdi/Objects.h"

namespace pf {
class ImageList;
}

namespace kvqt {

// The loaded pixels of `bmp` (a null image for a null bitmap or one that only holds drawing).
QImage ToQImage(const pf::Bitmap& bmp);
// Image `index` of `list`; a null pixmap for no list or a bad index. Qt thread.
QPixmap ImageListPixmap(const pf::ImageList* list, int index);

}  // namespace kvqt
