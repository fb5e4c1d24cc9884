/*
 * Checks how SnapToWorkArea places a proposed window rectangle inside a screen's work area. An
 * edge at most 20 pixels from the matching border lands on it, a window partly or wholly outside
 * is pulled back in at any distance, and width and height stay as given. Each expectation is a
 * plain call with literal values, so the tests share no state.
 */
#include "ui/shell/window_snap.h"

#include <gtest/gtest.h>

namespace lumek {
namespace {

TEST(SnapToWorkAreaTest, EdgesJumpAndTheWindowStaysInside) {
  // A 1280x1000 work area below a 24-pixel panel; the window is 500x400.
  const WorkArea work{0, 24, 1280, 1024};
  // A WindowRect holds x, y, width and height, while WorkArea holds its four edges. For x 760 the
  // right edge is 1260, 20 short of 1280, so x becomes 1280 - 500 = 780.
  struct Row {
    const char* name;
    WindowRect proposed;
    WindowRect expected;
  } rows[] = {
      {"free in the middle", {300, 300, 500, 400}, {300, 300, 500, 400}},
      {"left edge 15 px away snaps", {15, 300, 500, 400}, {0, 300, 500, 400}},
      {"left edge 20 px away snaps", {20, 300, 500, 400}, {0, 300, 500, 400}},
      {"left edge 21 px away stays", {21, 300, 500, 400}, {21, 300, 500, 400}},
      {"left edge 25 px away stays", {25, 300, 500, 400}, {25, 300, 500, 400}},
      {"right edge 20 px away snaps", {760, 300, 500, 400}, {780, 300, 500, 400}},
      {"right edge 21 px away stays", {759, 300, 500, 400}, {759, 300, 500, 400}},
      {"top edge near the panel snaps", {300, 40, 500, 400}, {300, 24, 500, 400}},
      {"top edge under the panel is pulled down", {300, 5, 500, 400}, {300, 24, 500, 400}},
      {"bottom edge snaps", {300, 610, 500, 400}, {300, 624, 500, 400}},
      {"partly off left and bottom", {-200, 900, 500, 400}, {0, 624, 500, 400}},
      {"partly off right and top", {1100, -50, 500, 400}, {780, 24, 500, 400}},
      {"saved place beyond a smaller screen", {3000, 2000, 500, 400}, {780, 624, 500, 400}},
      {"larger than the work area: right and bottom", {10, 10, 1400, 1100}, {-120, -76, 1400, 1100}},
      {"corner snap", {8, 1024 - 400 - 10, 500, 400}, {0, 624, 500, 400}},
  };
  for (const Row& r : rows) {
    // EXPECT_EQ lets the loop go on after a mismatch, so the trace tells which row failed.
    SCOPED_TRACE(r.name);
    const WindowRect got = SnapToWorkArea(r.proposed, work);
    EXPECT_EQ(got.x, r.expected.x);
    EXPECT_EQ(got.y, r.expected.y);
    EXPECT_EQ(got.width, r.expected.width);
    EXPECT_EQ(got.height, r.expected.height);
  }
}

TEST(SnapToWorkAreaTest, WorkAreaAwayFromTheOrigin) {
  // A second screen's work area does not start at 0.
  const WorkArea work{1920, 100, 3840, 1180};
  EXPECT_EQ(SnapToWorkArea({1935, 500, 300, 200}, work), (WindowRect{1920, 500, 300, 200}));
  EXPECT_EQ(SnapToWorkArea({1945, 500, 300, 200}, work), (WindowRect{1945, 500, 300, 200}));
  // 1820 pixels left of the area, far beyond snapping range, yet still moved to 1920.
  EXPECT_EQ(SnapToWorkArea({100, 500, 300, 200}, work), (WindowRect{1920, 500, 300, 200}));
}

}  // namespace
}  // namespace lumek
