#pragma once
// Texts that carry file paths, made to fit where they are shown: a message breaks a long
// name where it must instead of growing past its screen, a menu entry shortens a long path in
// its middle, and a tip breaks a path into lines that fit its screen.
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

// `text` broken into lines (at '\n') that fit `room`: no wider than half of it where the lines
// then fit its height, wider where they must; a line breaks between words where it can and
// anywhere where it must, or where only full lines fit. A text that fits `room` in no way (more
// characters than the screen can hold) keeps its first and last lines around a line of "…".
QString FittedLines(const QString& text, const QFont& font, const QSize& room);

// The lines FittedLines breaks `text` into, all of them, however many fit `room`.
QStringList WrappedLines(const QString& text, const QFont& font, const QSize& room);

// How many lines of `font` fit `height` pixels (one at least).
int LinesThatFit(const QFont& font, int height);

}  // namespace pathtext
