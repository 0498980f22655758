#pragma once
// Keeping top-level windows on their screen, frame included: a window's outer rectangle is
// moved onto the screen's free area and shrunk where it is larger.
#include <QMargins>
#include <QRect>
#include <functional>

class QWidget;

namespace screenfit {

// `frame` (a window's outer rectangle) moved, and shrunk where it is larger, so that it lies
// inside `area`.
QRect FitInto(const QRect& frame, const QRect& area);

// The outer rectangle of a window of outer size `size` that should stand at `wanted`: moved
// onto `area` but never above `top` (what lies above must stay uncovered), and shortened where
// it cannot fit between `top` and the bottom of `area`.
QRect PlaceBelow(const QPoint& wanted, const QSize& size, const QRect& area, int top);

// What the window manager adds around `window`: its frame margins once it has been framed,
// else those of the application's main window, else a usual title bar and border.
QMargins FrameMargins(const QWidget* window);

// The free area (without panels and docks) of the screen that `window` is on.
QRect AvailableArea(const QWidget* window);

// The width at which the window manager shows the whole title of `window` beside its icon and
// buttons (the title's width in the desktop's title font, and room for the rest).
int WidthForTitle(const QWidget* window);

// Once the window manager has framed `window` (at its first exposure after being shown),
// moves and shrinks it so that all of it, frame included, lies on its screen's free area. A
// maximised or full-screen window is the window manager's to place.
void KeepOnScreenWhenFramed(QWidget* window);

// The same each time `window` is shown again: a window left partly off the screen comes back
// whole, and where the user puts it while it shows is left alone.
void KeepOnScreenWhenShown(QWidget* window);

}  // namespace screenfit
