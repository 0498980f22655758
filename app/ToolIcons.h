#pragma once
// The toolbar pictures, drawn here with QPainter.
#include <QIcon>

// The picture of a toolbar command; a plain mark for a command without its own.
QIcon MakeCommandIcon(int command);
// The window icon: the program's own picture, at every size it is drawn at.
QIcon MakeApplicationIcon();
