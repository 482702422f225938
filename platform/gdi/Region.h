#pragma once
// A clipping region: a set of non-overlapping rectangles in device coordinates. Enough for
// what the windows clip with (intersect, exclude, select a rectangle).
#include <vector>

#include "platform/gdi/Types.h"

namespace pf {

// Region kinds, as the clipping calls answer them.
enum : int { RGN_ERROR = 0, NULLREGION = 1, SIMPLEREGION = 2, COMPLEXREGION = 3 };

class Region {
 public:
  Region() = default;
  explicit Region(const RECT& r);

  bool IsEmpty() const { return rects_.empty(); }
  const std::vector<RECT>& Rects() const { return rects_; }
  RECT Box() const;  // bounding box; empty for an empty region
  int Kind() const { return rects_.empty() ? NULLREGION : rects_.size() == 1 ? SIMPLEREGION : COMPLEXREGION; }
  bool Contains(POINT p) const;
  bool Intersects(const RECT& r) const;

  Region& Intersect(const RECT& r);
  Region& Intersect(const Region& other);
  Region& Exclude(const RECT& r);
  Region& Offset(int dx, int dy);

  // Same area, whatever the split into rectangles.
  bool SameArea(const Region& other) const;
  friend bool operator==(const Region&, const Region&) = default;

 private:
  std::vector<RECT> rects_;
};

}  // namespace pf
