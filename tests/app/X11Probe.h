#pragma once
// What the X server shows and holds, for tests that check the program as the screen sees it.
// Each answers "nothing" when the tests do not run on X11.
#include <QString>
#include <optional>

class QWidget;

// The title the window manager is given for the window of `widget`.
std::optional<QString> X11WindowTitle(const QWidget* widget);

// Locks or unlocks the keyboard's Caps Lock and Num Lock as a key press would. False when it
// cannot.
bool X11SetLock(bool caps, bool on);
