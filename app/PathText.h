#pragma once
// Texts that carry file paths, made to fit where they are shown: a message breaks a long
// name where it must instead of growing past its screen, a menu entry shortens a long path in
// its middle, and a tip breaks a path into lines that fill the room it has.
#include <QFont>
#include <QFontMetricsF>
#include <QSize>
#include <QString>
#include <QStringList>

namespace pathtext {

// `text` with a break opportunity (a zero-width space) between every two characters of each
// run that has none of its own and is wider than `widest`; shorter runs, words and Japanese
// text (which breaks between its characters anyway) are left as they are.
QString Breakable(const QString& text, const QFontMetricsF& metrics, qreal widest);

// `path` as it fits into `width`: whole where it fits; else its folder shortened in the middle
// with "…", the file name whole; and where the file name alone is too wide, the folder is only
// "…" and the name is shortened in its middle, keeping its start and its extension.
QString Shortened(const QString& path, const QFontMetricsF& metrics, qreal width);

// `text` broken into lines (at '\n') as wide as `room`: between words where it can, anywhere
// where it must, or anywhere where that makes the whole text fit the height of `room` and words
// would not. The file name (after the last '/') stays whole on one line where it fits one.
QStringList WrappedLines(const QString& text, const QFont& font, const QSize& room);

// `lines` as they fit `most` lines: all of them, or the first and the last around a line of
// "…" (the start of a path and its end with the file name).
QString FittedLines(const QStringList& lines, int most);

// How many lines of `font` fit `height` pixels (one at least).
int LinesThatFit(const QFont& font, int height);

}  // namespace pathtext
