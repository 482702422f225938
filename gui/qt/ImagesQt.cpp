/*
 * Copies model bitmaps pixel by pixel into Qt images and cuts single image-list pictures out of
 * them. ImageListPixmap looks a picture up in a process-wide cache first; on a miss it converts
 * the whole bitmap with ToQImage, copies out the source rectangle, clears the mask colour and
 * stores the result.
 */
#include "gui/qt/ImagesQt.h"

#include <map>
#include <tuple>

#include "platform/ui/controls/ImageList.h"

namespace kvqt {

QImage ToQImage(const pf::Bitmap& bmp) {
    if (bmp.IsNull()) return {};
    const int w = bmp.Width(), h = bmp.Height();
    const auto& px = bmp.Pixels();
    // A pixel array that does not match width times height gives a null image, so the row and
    // column index below stays inside the array.
    if (w <= 0 || h <= 0 || px.size() != static_cast<size_t>(w) * static_cast<size_t>(h)) return {};
    QImage img(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const pf::COLORREF v = px[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)];
            line[x] = qRgb(pf::GetRValue(v), pf::GetGValue(v), pf::GetBValue(v));
        }
    }
    return img;
}

namespace {

struct Key {
    const void* data;
    int left, top, right, bottom;
    pf::COLORREF mask;
    bool operator<(const Key& o) const {
        return std::tie(data, left, top, right, bottom, mask) < std::tie(o.data, o.left, o.top, o.right, o.bottom, o.mask);
    }
};

struct Entry {
    pf::Bitmap keep;   // holds the bitmap alive, so its address is not reused under the key
    QPixmap pixmap;
};

constexpr size_t kMaxCached = 1024;

std::map<Key, Entry>& Cache() {
    static std::map<Key, Entry> cache;
    return cache;
}

}  // namespace

QPixmap ImageListPixmap(const pf::ImageList* list, int index) {
    pf::ImageList::Image im;
    if (!list || index < 0 || !list->GetImage(index, &im) || im.bitmap.IsNull()) return {};
    const Key key{im.bitmap.Data(), im.src.left, im.src.top, im.src.right, im.src.bottom, im.mask};
    auto& cache = Cache();
    if (auto it = cache.find(key); it != cache.end()) return it->second.pixmap;
    QImage all = ToQImage(im.bitmap);
    if (all.isNull()) return {};
    QImage part = all.copy(im.src.left, im.src.top, im.src.right - im.src.left, im.src.bottom - im.src.top);
    // qRgb sets alpha to 255 on both sides, so whole values compare equal; a match becomes 0,
    // fully transparent.
    if (im.mask != pf::CLR_NONE) {
        const QRgb m = qRgb(pf::GetRValue(im.mask), pf::GetGValue(im.mask), pf::GetBValue(im.mask));
        for (int y = 0; y < part.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(part.scanLine(y));
            for (int x = 0; x < part.width(); ++x)
                if (line[x] == m) line[x] = 0;
        }
    }
    // A full cache is emptied as a whole. Pixmaps already handed out stay valid, as QPixmap shares
    // its data by reference count.
    if (cache.size() >= kMaxCached) cache.clear();
    QPixmap pm = QPixmap::fromImage(part);
    cache.emplace(key, Entry{im.bitmap, pm});
    return pm;
}

}  // namespace kvqt
