#include "app/PathText.h"

#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <algorithm>

namespace pathtext {

namespace {
const QChar kZeroWidthSpace(0x200B);
const QString kEllipsis(QChar(0x2026));

bool IsSpace(const QString& grapheme) { return grapheme.size() == 1 && grapheme[0].isSpace(); }

// The lines `text` takes at `width` pixels of `font`, each paragraph on lines of its own.
QStringList LinesAt(const QString& text, const QFont& font, qreal width, QTextOption::WrapMode wrap) {
  QTextOption option;
  option.setWrapMode(wrap);
  QStringList lines;
  for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
    QTextLayout layout(paragraph, font);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      line.setLineWidth(width);
      lines << paragraph.mid(line.textStart(), line.textLength());
    }
    layout.endLayout();
  }
  return lines;
}
}  // namespace

QString Breakable(const QString& text, const QFontMetricsF& metrics, qreal widest) {
  QString out;
  out.reserve(text.size());
  QTextBoundaryFinder lines(QTextBoundaryFinder::Line, text);
  qsizetype start = 0;
  while (start < text.size()) {
    qsizetype end = lines.toNextBoundary();
    if (end <= start || end > text.size()) end = text.size();
    const QString run = text.mid(start, end - start);
    start = end;
    if (metrics.horizontalAdvance(run.trimmed()) <= widest) {
      out += run;
      continue;
    }
    // A run too wide for its line and no place to break it (a file name without spaces):
    // it may break anywhere, between whole characters.
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, run);
    QString previous;
    for (qsizetype from = 0; from < run.size();) {
      qsizetype to = graphemes.toNextBoundary();
      if (to <= from || to > run.size()) to = run.size();
      const QString grapheme = run.mid(from, to - from);
      if (!previous.isEmpty() && !IsSpace(previous) && !IsSpace(grapheme)) out += kZeroWidthSpace;
      out += grapheme;
      previous = grapheme;
      from = to;
    }
  }
  return out;
}

QString Shortened(const QString& path, const QFontMetricsF& metrics, qreal width) {
  if (metrics.horizontalAdvance(path) <= width) return path;
  const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
  const QString name = path.mid(slash + 1);
  if (slash >= 0) {
    // The folder gives way first, keeping its start and its end.
    const QString folder = path.left(slash);
    const qreal room = width - metrics.horizontalAdvance(QLatin1Char('/') + name);
    const QString shortFolder = room > 0 ? metrics.elidedText(folder, Qt::ElideMiddle, room) : QString();
    // A folder worth showing keeps more than the ellipsis.
    if (shortFolder.size() > kEllipsis.size() + 1) return shortFolder + QLatin1Char('/') + name;
  }
  // The name alone is too long: its start and its end (the extension) stay.
  const QString prefix = slash >= 0 ? kEllipsis + QLatin1Char('/') : QString();
  return prefix + metrics.elidedText(name, Qt::ElideMiddle, width - metrics.horizontalAdvance(prefix));
}

int LinesThatFit(const QFont& font, int height) {
  return std::max(1, static_cast<int>(height / QFontMetricsF(font).lineSpacing()));
}

QStringList WrappedLines(const QString& text, const QFont& font, const QSize& room) {
  const qsizetype most = LinesThatFit(font, room.height());
  QStringList lines;
  for (qreal width = room.width() / 2.0;; width = std::min<qreal>(room.width(), width * 1.25)) {
    lines = LinesAt(text, font, std::max<qreal>(width, 1), QTextOption::WrapAtWordBoundaryOrAnywhere);
    if (lines.size() <= most || width >= room.width()) break;
  }
  // Lines filled to the end, where breaking only between words leaves too many (a path of
  // folders nearly a line long each).
  if (lines.size() > most) lines = LinesAt(text, font, std::max(room.width(), 1), QTextOption::WrapAnywhere);
  return lines;
}

QString FittedLines(const QString& text, const QFont& font, const QSize& room) {
  const qsizetype most = LinesThatFit(font, room.height());
  QStringList lines = WrappedLines(text, font, room);
  if (lines.size() > most) {
    const qsizetype head = (most - 1) / 2, tail = most - 1 - head;
    lines = lines.mid(0, head) + QStringList{kEllipsis} + lines.mid(lines.size() - tail);
  }
  return lines.join(QLatin1Char('\n'));
}

}  // namespace pathtext
