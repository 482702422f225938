// The BMP reader of the resource images, on any bytes.

// link: platform_ui

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/ui/Resource.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto img = pf::DecodeBmp(std::span<const uint8_t>(data, size));
  if (img) {
    // What a caller relies on: the pixel count matches the size.
    if (img->pixels.size() != static_cast<size_t>(img->width) * static_cast<size_t>(img->height))
      __builtin_trap();
  }
  return 0;
}
