#pragma once
// Resource images as the drawing layer's bitmaps. Header-only so that the resource tables do
// not need the drawing library; a user of these links platform_gdi.
#include <cstdint>

#include "platform/gdi/Objects.h"
#include "platform/ui/Resource.h"

namespace pf {

// The image's colours as a Bitmap (alpha is dropped: the drawing layer keeps COLORREF).
inline Bitmap ToBitmap(const ResourceImage& img) {
  if (img.width <= 0 || img.height <= 0) return Bitmap();
  return Bitmap::FromRgb32(img.width, img.height, img.pixels.data());
}

// Bitmap or icon `id` loaded from its file; a null Bitmap when absent or unreadable.
inline Bitmap LoadBitmapResource(std::uint32_t id) {
  auto img = LoadBitmapImage(id);
  return img ? ToBitmap(*img) : Bitmap();
}
inline Bitmap LoadIconResource(std::uint32_t id) {
  auto img = LoadIconImage(id);
  return img ? ToBitmap(*img) : Bitmap();
}

}  // namespace pf
