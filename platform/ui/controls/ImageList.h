#pragma once
// ImageList: equally sized pictures kept by index, shared by lists, trees and tabs (they keep
// a pointer, never ownership, as the platform's controls do). Any thread; its own lock.
#include <mutex>
#include <vector>

#include "platform/gdi/Objects.h"
#include "platform/gdi/Types.h"

namespace pf {

class DC;

inline constexpr unsigned ILC_MASK = 0x1, ILC_COLOR = 0x0, ILC_COLOR24 = 0x18, ILC_COLOR32 = 0x20;
inline constexpr unsigned ILD_NORMAL = 0x0, ILD_TRANSPARENT = 0x1, ILD_SELECTED = 0x4;

class ImageList {
public:
    ImageList() = default;
    ImageList(const ImageList&) = delete;
    ImageList& operator=(const ImageList&) = delete;

    bool Create(int cx, int cy, unsigned flags = ILC_COLOR32, int initial = 0, int grow = 0);
    bool IsCreated() const;
    // Adds a picture, or a strip of pictures side by side (width a multiple of cx): each
    // cx-wide slice becomes one image. Returns the index of the first, -1 when not created
    // or the bitmap is null.
    int Add(const Bitmap& bmp, COLORREF mask = CLR_NONE);
    int Replace(int index, const Bitmap& bmp);
    bool Remove(int index);              // -1 removes all
    int GetImageCount() const;
    SIZE GetImageSize() const;
    COLORREF SetBkColor(COLORREF c);
    COLORREF GetBkColor() const;

    struct Image {
        Bitmap bitmap;
        RECT src;                        // the slice of the bitmap
        COLORREF mask = CLR_NONE;
    };
    // A copy of one image; false for a bad index.
    bool GetImage(int index, Image* out) const;
    // Draws image `index` at pt (its top-left).
    bool Draw(DC* dc, int index, POINT pt, unsigned style = ILD_NORMAL) const;

private:
    mutable std::mutex mu_;
    SIZE size_{};
    bool created_ = false;
    unsigned flags_ = 0;
    COLORREF bk_ = CLR_NONE;
    std::vector<Image> images_;
};

}  // namespace pf
