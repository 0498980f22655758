#pragma once
// Texts that carry file paths, made to fit where they are shown: a message breaks a long
// name where it must instead of growing past its screen, and a menu entry shortens a long
// path in its middle.
#include <QFontMetricsF>
#include <QString>

namespace pathtext {

// `text` with a break opportunity (a zero-width space) between every two characters of each
// run that has none of its own and is wider than `widest`; shorter runs, words and Japanese
// text (which breaks between its characters anyway) are left as they are.
QString Breakable(const QString& text, const QFontMetricsF& metrics, qreal widest);

// `path` as it fits into `width`: whole where it fits; else its folder shortened in the middle
// with "…", the file name whole; and where the file name alone is too wide, the folder is only
// "…" and the name is shortened in its middle, keeping its start and its extension.
QString Shortened(const QString& path, const QFontMetricsF& metrics, qreal width);

}  // namespace pathtext
