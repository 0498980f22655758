#pragma once
// The tool panels of the left column, one per tool (the blank panel serves the tools without
// fields). The frame shows one at a time, every recorded step keeps the one shown, and undo and
// loading show a step's panel again. Documents store these numbers. The type is scoped so a bare
// number does not pass for a panel; the names stay unqualified through the using-declaration.

#include <iosfwd>

enum class Panel : int {
  kPanelNone = 0,  // the blank panel: no tool, or a tool without fields
  kPanelModel = 1,
  kPanelMaterial = 2,
  kPanelSelect = 3,
  kPanelRangeSelect = 4,  // blank too: the range select has no fields
  kPanelMove = 5,
  kPanelRotate = 6,
  kPanelScale = 7,
  kPanelPlane = 8,
  kPanelBox = 9,
  kPanelSphere = 10,
  kPanelCylinder = 11,
  kPanelCone = 12,
  kPanelRing = 13,
  kPanelPolygon = 14,
  kPanelPaint = 15,
  kPanelFlip = 16,
  kPanelDoubleSided = 17,
  kPanelWeldSeparate = 18,
  kPanelExtrude = 19,
  kPanelMirror = 20,
  kPanelFreeze = 21,
  kPanelDiagonal = 22,
  kPanelKnife = 23,
  kPanelUVMapping = 24,
};
using enum Panel;

inline constexpr int kPanelCount = 25;

// The stored number of a panel, for documents.
constexpr int PanelNumber(Panel panel) { return static_cast<int>(panel); }
// Whether a stored number names a panel.
constexpr bool IsPanelNumber(int number) { return number >= 0 && number < kPanelCount; }
// A panel from its stored number (a document's step, a test's damaged step); the number is kept
// as it stands, known or not.
constexpr Panel PanelFromNumber(int number) { return static_cast<Panel>(number); }
// Writes the stored number (logs, test messages).
std::ostream& operator<<(std::ostream& out, Panel panel);
