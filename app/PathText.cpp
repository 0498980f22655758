#include "app/PathText.h"

#include <QDir>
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
  // A run wider than a line breaks anywhere in it. Given those breaks beforehand, the layout
  // takes one pass: looking for the run's end again at every line of it took seconds for a run
  // of 100,000 characters. (A text with zero-width spaces of its own keeps them and takes longer.)
  const bool marked = wrap != QTextOption::WrapAnywhere && !text.contains(kZeroWidthSpace);
  QTextOption option;
  option.setWrapMode(wrap);
  QStringList lines;
  for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
    const QString laid = marked ? Breakable(paragraph, QFontMetricsF(font), width) : paragraph;
    QTextLayout layout(laid, font);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      line.setLineWidth(width);
      lines << laid.mid(line.textStart(), line.textLength()).remove(kZeroWidthSpace);
    }
    layout.endLayout();
  }
  return lines;
}

// `path` in lines of `width`, like LinesAt, but with its file name whole: at the end of the
// folder's last line where it fits there, else on a line of its own; only a name wider than a
// line breaks inside.
QStringList PathLines(const QString& path, const QFont& font, qreal width, QTextOption::WrapMode wrap) {
  const qsizetype slash = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QDir::separator()));
  const QString name = path.mid(slash + 1);
  const QFontMetricsF metrics(font);
  if (slash < 0 || name.isEmpty() || name.contains(QLatin1Char('\n')) || metrics.horizontalAdvance(name) > width)
    return LinesAt(path, font, width, wrap);
  QStringList lines = LinesAt(path.left(slash + 1), font, width, wrap);
  if (!lines.isEmpty() && metrics.horizontalAdvance(lines.last() + name) <= width)
    lines.last() += name;
  else
    lines << name;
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
  const qreal width = std::max(room.width(), 1);
  QStringList lines = PathLines(text, font, width, QTextOption::WrapAtWordBoundaryOrAnywhere);
  // Lines filled to the end, where breaking only between words leaves more lines than fit and
  // filling them makes the whole text fit (a path of folders nearly a line long each).
  if (lines.size() > LinesThatFit(font, room.height())) {
    QStringList filled = PathLines(text, font, width, QTextOption::WrapAnywhere);
    if (filled.size() <= LinesThatFit(font, room.height())) lines = std::move(filled);
  }
  return lines;
}

QString FittedLines(const QStringList& lines, int most) {
  const qsizetype count = lines.size();
  if (count <= most) return lines.join(QLatin1Char('\n'));
  const qsizetype head = (most - 1) / 2, tail = most - 1 - head;
  return (lines.mid(0, head) + QStringList{kEllipsis} + lines.mid(count - tail)).join(QLatin1Char('\n'));
}

}  // namespace pathtext
