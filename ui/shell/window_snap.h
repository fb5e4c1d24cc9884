// Snapping a window to the edges of the screen's work area: an edge within
// SnapDistance pixels of a work-area edge jumps onto it, and a window that
// snapped is kept inside the work area.
#ifndef LUMEK_UI_SHELL_WINDOW_SNAP_H_
#define LUMEK_UI_SHELL_WINDOW_SNAP_H_

namespace lumek {

inline constexpr int kSnapDistance = 20;

// A window's place: position and size in pixels.
struct WindowRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  friend bool operator==(const WindowRect&, const WindowRect&) = default;
};

// A work area; right and bottom are exclusive (left + width, top + height).
struct WorkArea {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

// The place the window takes instead of `proposed`. A window larger than
// the work area ends aligned to its right and bottom edges.
WindowRect SnapToWorkArea(const WindowRect& proposed, const WorkArea& work);

}  // namespace lumek

#endif  // LUMEK_UI_SHELL_WINDOW_SNAP_H_
