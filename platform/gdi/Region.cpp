/*
 * Does clipping arithmetic on a list of rectangles that are kept non-empty and free of overlap.
 * Intersecting and excluding build a new list from the old one and then swap it in. Queries simply
 * scan the list, and the way an area is split into rectangles depends on the operations that led
 * to it, which is why SameArea compares coverage and not the lists.
 */
#include "platform/gdi/Region.h"

#include <algorithm>

namespace pf {

Region::Region(const RECT& r) {
  RECT n = r.Normalized();
  if (!n.IsEmpty()) rects_.push_back(n);
}

RECT Region::Box() const {
  RECT box{};
  for (const RECT& r : rects_) box = Union(box, r);
  return box;
}

bool Region::Contains(POINT p) const {
  return std::any_of(rects_.begin(), rects_.end(), [&](const RECT& r) { return r.Contains(p); });
}

bool Region::Intersects(const RECT& r) const {
  return std::any_of(rects_.begin(), rects_.end(),
                     [&](const RECT& a) { return !pf::Intersect(a, r).IsEmpty(); });
}

Region& Region::Intersect(const RECT& r) {
  std::vector<RECT> out;
  for (const RECT& a : rects_) {
    RECT i = pf::Intersect(a, r);
    if (!i.IsEmpty()) out.push_back(i);
  }
  rects_ = std::move(out);
  return *this;
}

// Crosses both lists pair by pair. The results cannot overlap because neither list overlaps
// itself, and an empty `other` empties this region.
Region& Region::Intersect(const Region& other) {
  std::vector<RECT> out;
  for (const RECT& a : rects_)
    for (const RECT& b : other.rects_) {
      RECT i = pf::Intersect(a, b);
      if (!i.IsEmpty()) out.push_back(i);
    }
  rects_ = std::move(out);
  return *this;
}

// Cutting {3,3,6,6} from {0,0,10,10} leaves {0,0,10,3}, {0,6,10,10}, {0,3,3,6} and {6,3,10,6}: 30
// + 40 + 9 + 12 = 91, which is 100 less the 9 cut out.
Region& Region::Exclude(const RECT& cut) {
  RECT c = cut.Normalized();
  if (c.IsEmpty()) return *this;
  std::vector<RECT> out;
  for (const RECT& a : rects_) {
    RECT i = pf::Intersect(a, c);
    if (i.IsEmpty()) {
      out.push_back(a);
      continue;
    }
    // Up to four pieces: the bands above and below the cut, then left and right of it.
    if (a.top < i.top) out.push_back({a.left, a.top, a.right, i.top});
    if (i.bottom < a.bottom) out.push_back({a.left, i.bottom, a.right, a.bottom});
    if (a.left < i.left) out.push_back({a.left, i.top, i.left, i.bottom});
    if (i.right < a.right) out.push_back({i.right, i.top, a.right, i.bottom});
  }
  rects_ = std::move(out);
  return *this;
}

Region& Region::Offset(int dx, int dy) {
  for (RECT& r : rects_) r.Offset(dx, dy);
  return *this;
}

// A plain sum is the true area only because the rectangles are disjoint.
static long long Area(const std::vector<RECT>& rs) {
  long long a = 0;
  for (const RECT& r : rs) a += static_cast<long long>(r.Width()) * r.Height();
  return a;
}

bool Region::SameArea(const Region& other) const {
  // Both sets are disjoint, so equal areas plus each one covering the other means equal.
  if (Area(rects_) != Area(other.rects_)) return false;
  Region rest = *this;
  for (const RECT& r : other.rects_) rest.Exclude(r);
  return rest.IsEmpty();
}

}  // namespace pf
