#include "platform/gdi/Types.h"

#include <array>
#include <atomic>

namespace pf {

namespace {

// The platform's classic grey scheme.
constexpr std::array<COLORREF, COLOR_COUNT> kDefaults = {
    RGB(192, 192, 192),  // scroll bar
    RGB(0, 128, 128),    // desktop
    RGB(0, 0, 128),      // active caption
    RGB(128, 128, 128),  // inactive caption
    RGB(192, 192, 192),  // menu
    RGB(255, 255, 255),  // window
    RGB(0, 0, 0),        // window frame
    RGB(0, 0, 0),        // menu text
    RGB(0, 0, 0),        // window text
    RGB(255, 255, 255),  // caption text
    RGB(192, 192, 192),  // active border
    RGB(192, 192, 192),  // inactive border
    RGB(128, 128, 128),  // application workspace
    RGB(0, 0, 128),      // highlight
    RGB(255, 255, 255),  // highlight text
    RGB(192, 192, 192),  // button face
    RGB(128, 128, 128),  // button shadow
    RGB(128, 128, 128),  // grey text
    RGB(0, 0, 0),        // button text
    RGB(192, 192, 192),  // inactive caption text
    RGB(255, 255, 255),  // button highlight
    RGB(0, 0, 0),        // 3-D dark shadow
    RGB(223, 223, 223),  // 3-D light
    RGB(0, 0, 0),        // tool-tip text
    RGB(255, 255, 225),  // tool-tip background
    RGB(192, 192, 192),  // (unused)
    RGB(0, 0, 255),      // hot-tracked item
    RGB(16, 132, 208),   // active caption gradient
    RGB(181, 181, 181),  // inactive caption gradient
};

std::array<std::atomic<COLORREF>, COLOR_COUNT>& Colors() {
  struct Table {
    std::array<std::atomic<COLORREF>, COLOR_COUNT> a;
    Table() {
      for (std::size_t i = 0; i < a.size(); ++i) a[i].store(kDefaults[i]);
    }
  };
  static Table table;
  return table.a;
}

}  // namespace

COLORREF GetSysColor(int index) {
  if (index < 0 || index >= COLOR_COUNT) return 0;
  return Colors()[static_cast<std::size_t>(index)].load(std::memory_order_relaxed);
}

COLORREF SetSysColor(int index, COLORREF color) {
  if (index < 0 || index >= COLOR_COUNT) return 0;
  return Colors()[static_cast<std::size_t>(index)].exchange(color, std::memory_order_relaxed);
}

void ResetSysColors() {
  for (std::size_t i = 0; i < kDefaults.size(); ++i) Colors()[i].store(kDefaults[i], std::memory_order_relaxed);
}

}  // namespace pf
