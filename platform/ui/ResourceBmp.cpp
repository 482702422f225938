// The BMP reader. It reads files, so every field is checked before it is used and every size is
// computed in 64 bits.
#include <bit>
#include <cstring>

#include "platform/ui/Resource.h"

namespace pf {
namespace {

constexpr uint32_t kBiRgb = 0;
constexpr uint32_t kBiBitfields = 3;

uint32_t U16(std::span<const uint8_t> b, size_t at) {
  return static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8;
}
uint32_t U32(std::span<const uint8_t> b, size_t at) {
  return U16(b, at) | U16(b, at + 2) << 16;
}

// One channel taken out by its mask and scaled to 8 bits.
struct Channel {
  uint32_t mask = 0;
  int shift = 0;
  int bits = 0;

  explicit Channel(uint32_t m) : mask(m) {
    if (m) {
      shift = std::countr_zero(m);
      bits = std::popcount(m);
    }
  }
  // A mask must be one run of bits.
  bool Contiguous() const { return mask == 0 || ((mask >> shift) & ((mask >> shift) + 1)) == 0; }
  uint32_t Get(uint32_t px) const {
    if (!mask) return 0;
    const uint32_t v = (px & mask) >> shift;
    if (bits >= 8) return v >> (bits - 8);
    return v * 255u / ((1u << bits) - 1u);
  }
};

}  // namespace

std::optional<ResourceImage> DecodeBmp(std::span<const uint8_t> b) {
  constexpr size_t kFileHeader = 14;
  if (b.size() < kFileHeader + 4 || b[0] != 'B' || b[1] != 'M') return std::nullopt;
  const uint64_t offBits = U32(b, 10);
  const uint64_t infoSize = U32(b, 14);

  int64_t width = 0, height = 0;
  uint32_t planes = 0, bpp = 0, compression = kBiRgb;
  if (infoSize == 12) {
    if (b.size() < kFileHeader + 12) return std::nullopt;
    width = U16(b, 18);
    height = U16(b, 20);
    planes = U16(b, 22);
    bpp = U16(b, 24);
  } else if (infoSize == 40 || infoSize == 52 || infoSize == 56 || infoSize == 108 ||
             infoSize == 124) {
    if (b.size() < kFileHeader + infoSize) return std::nullopt;
    width = static_cast<int32_t>(U32(b, 18));
    height = static_cast<int32_t>(U32(b, 22));
    planes = U16(b, 26);
    bpp = U16(b, 28);
    compression = U32(b, 30);
  } else {
    return std::nullopt;
  }
  if (planes != 1) return std::nullopt;

  const bool topDown = height < 0;
  if (topDown) height = -height;
  if (width <= 0 || height <= 0 || width > kMaxImageSide || height > kMaxImageSide)
    return std::nullopt;

  uint64_t headerEnd = kFileHeader + infoSize;
  Channel r(0x00FF0000), g(0x0000FF00), bl(0x000000FF), a(0);
  const bool plainRgb = compression == kBiRgb && (bpp == 24 || bpp == 32);
  if (plainRgb) {
    // The default masks above.
  } else if (bpp == 32 && compression == kBiBitfields && infoSize >= 40) {
    // The masks follow a 40-byte header, or sit inside a longer one at the same place.
    if (infoSize == 40) headerEnd += 12;
    if (b.size() < kFileHeader + 40 + 12) return std::nullopt;
    r = Channel(U32(b, 54));
    g = Channel(U32(b, 58));
    bl = Channel(U32(b, 62));
    if (infoSize >= 56) a = Channel(U32(b, 66));
    if (!r.mask || !g.mask || !bl.mask) return std::nullopt;
    if (!r.Contiguous() || !g.Contiguous() || !bl.Contiguous() || !a.Contiguous())
      return std::nullopt;
  } else {
    return std::nullopt;
  }

  const uint64_t bytesPerPixel = bpp / 8;
  const uint64_t rowBytes = static_cast<uint64_t>(width) * bytesPerPixel;
  const uint64_t stride = (rowBytes + 3) / 4 * 4;
  if (offBits < headerEnd) return std::nullopt;
  // The last row's padding is often left out: do not ask for it.
  const uint64_t need = offBits + stride * static_cast<uint64_t>(height - 1) + rowBytes;
  if (need > b.size()) return std::nullopt;

  ResourceImage img;
  img.width = static_cast<int>(width);
  img.height = static_cast<int>(height);
  img.pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
  bool anyAlpha = false;
  for (int64_t y = 0; y < height; ++y) {
    const int64_t srcRow = topDown ? y : height - 1 - y;
    const uint8_t* row = b.data() + offBits + stride * static_cast<uint64_t>(srcRow);
    uint32_t* dst = img.pixels.data() + static_cast<size_t>(y * width);
    for (int64_t x = 0; x < width; ++x) {
      const uint8_t* p = row + x * static_cast<int64_t>(bytesPerPixel);
      uint32_t px;
      if (bpp == 24) {
        px = 0xFF000000u | static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[1]) << 8 |
             p[0];
      } else if (compression == kBiRgb) {
        // The fourth byte is usually unused; it is taken as alpha only if some pixel sets it.
        px = static_cast<uint32_t>(p[3]) << 24 | static_cast<uint32_t>(p[2]) << 16 |
             static_cast<uint32_t>(p[1]) << 8 | p[0];
        anyAlpha = anyAlpha || p[3] != 0;
      } else {
        const uint32_t v = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
        const uint32_t alpha = a.mask ? a.Get(v) : 0xFFu;
        px = alpha << 24 | r.Get(v) << 16 | g.Get(v) << 8 | bl.Get(v);
      }
      dst[x] = px;
    }
  }
  if (bpp == 32 && compression == kBiRgb) {
    img.hasAlpha = anyAlpha;
    if (!anyAlpha)
      for (auto& px : img.pixels) px |= 0xFF000000u;
  } else {
    img.hasAlpha = a.mask != 0;
  }
  return img;
}

}  // namespace pf
