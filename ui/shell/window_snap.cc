/*
 * Moves a window without resizing it, trying left, right, top and bottom in that order on one
 * copy, so where both edges of an axis qualify, the right or bottom one wins.
 */
#include "ui/shell/window_snap.h"

namespace lumek {

WindowRect SnapToWorkArea(const WindowRect& proposed, const WorkArea& work) {
  WindowRect r = proposed;
  bool snapped = false;
  // The test is one-sided: with left 0, an x of 20 or -300 becomes 0, while 21 passes unchanged.
  if (r.x <= work.left + kSnapDistance) {
    r.x = work.left;
    snapped = true;
  }
  // Tested on the x that the left-edge rule may already have changed.
  if (r.x + r.width >= work.right - kSnapDistance) {
    r.x = work.right - r.width;
    snapped = true;
  }
  if (r.y <= work.top + kSnapDistance) {
    r.y = work.top;
    snapped = true;
  }
  if (r.y + r.height >= work.bottom - kSnapDistance) {
    r.y = work.bottom - r.height;
    snapped = true;
  }
  if (snapped) {
    if (r.x < work.left) r.x = work.left;
    if (r.x + r.width > work.right) r.x = work.right - r.width;
    if (r.y < work.top) r.y = work.top;
    if (r.y + r.height > work.bottom) r.y = work.bottom - r.height;
  }
  return r;
}

}  // namespace lumek
