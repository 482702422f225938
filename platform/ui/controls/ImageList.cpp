/*
 * Holds equally sized pictures as slices of bitmaps and draws them by index. Create sets the size
 * and must succeed before Add accepts anything; Add, Replace and Remove then change the vector,
 * and Draw works on a copy that GetImage takes under the lock.
 */
#include "platform/ui/controls/ImageList.h"

#include "platform/gdi/DC.h"

namespace pf {

bool ImageList::Create(int cx, int cy, unsigned flags, int initial, int) {
    if (cx <= 0 || cy <= 0) return false;
    std::lock_guard g(mu_);
    size_ = {cx, cy};
    flags_ = flags;
    created_ = true;
    // A second Create drops the pictures held so far, so indexes given out earlier no longer
    // apply.
    images_.clear();
    images_.reserve(static_cast<size_t>(initial > 0 ? initial : 0));
    return true;
}

bool ImageList::IsCreated() const {
    std::lock_guard g(mu_);
    return created_;
}

int ImageList::Add(const Bitmap& bmp, COLORREF mask) {
    std::lock_guard g(mu_);
    if (!created_ || bmp.IsNull()) return -1;
    const int first = static_cast<int>(images_.size());
    // A strip 48 pixels wide with cx 16 gives three images; a bitmap narrower than cx still gives
    // one.
    const int n = bmp.Width() >= size_.cx ? bmp.Width() / size_.cx : 1;
    for (int i = 0; i < n; ++i)
        images_.push_back(Image{bmp, MakeRect(i * size_.cx, 0, size_.cx, size_.cy), mask});
    return first;
}

int ImageList::Replace(int index, const Bitmap& bmp) {
    std::lock_guard g(mu_);
    if (index < 0 || index >= static_cast<int>(images_.size()) || bmp.IsNull()) return -1;
    images_[static_cast<size_t>(index)] = Image{bmp, MakeRect(0, 0, size_.cx, size_.cy), CLR_NONE};
    return index;
}

bool ImageList::Remove(int index) {
    std::lock_guard g(mu_);
    if (index == -1) {
        images_.clear();
        return true;
    }
    if (index < 0 || index >= static_cast<int>(images_.size())) return false;
    // Later pictures move down by one, so the indexes callers keep for them must move too.
    images_.erase(images_.begin() + index);
    return true;
}

int ImageList::GetImageCount() const {
    std::lock_guard g(mu_);
    return static_cast<int>(images_.size());
}

SIZE ImageList::GetImageSize() const {
    std::lock_guard g(mu_);
    return size_;
}

COLORREF ImageList::SetBkColor(COLORREF c) {
    std::lock_guard g(mu_);
    const COLORREF old = bk_;
    bk_ = c;
    return old;
}

COLORREF ImageList::GetBkColor() const {
    std::lock_guard g(mu_);
    return bk_;
}

bool ImageList::GetImage(int index, Image* out) const {
    std::lock_guard g(mu_);
    if (index < 0 || index >= static_cast<int>(images_.size())) return false;
    *out = images_[static_cast<size_t>(index)];
    return true;
}

bool ImageList::Draw(DC* dc, int index, POINT pt, unsigned style) const {
    Image img;
    // GetImage, GetImageSize and GetBkColor each lock mu_, which is not recursive, so Draw must
    // not hold it here.
    if (dc == nullptr || !GetImage(index, &img)) return false;
    const SIZE sz = GetImageSize();
    const COLORREF bk = GetBkColor();
    if ((style & ILD_TRANSPARENT) == 0 && bk != CLR_NONE) dc->FillSolidRect(MakeRect(pt.x, pt.y, sz.cx, sz.cy), bk);
    return dc->StretchBitmap(MakeRect(pt.x, pt.y, sz.cx, sz.cy), img.bitmap, img.src);
}

}  // namespace pf
