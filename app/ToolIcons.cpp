#include "app/ToolIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygonF>

#include "operations/CommandIds.h"

namespace {

constexpr int kSize = 32;  // drawn at twice the 16-pixel button picture, for sharp scaling
const QColor kInk(40, 60, 90);
const QColor kFill(120, 170, 220);
const QColor kAccent(220, 120, 40);

void Arrow(QPainter& p, QPointF from, QPointF to) {
  p.drawLine(from, to);
  const QPointF d = to - from;
  const double length = std::hypot(d.x(), d.y());
  if (length == 0) return;
  const QPointF u = d / length, n(-u.y(), u.x());
  p.drawPolygon(QPolygonF({to, to - u * 6 + n * 4, to - u * 6 - n * 4}));
}

void Draw(QPainter& p, int command) {
  p.setPen(QPen(kInk, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(kFill);
  switch (command) {
    case ID_FILE_NEW:  // new: a sheet with a folded corner
      p.drawPolygon(QPolygonF({{8, 4}, {20, 4}, {26, 10}, {26, 28}, {8, 28}}));
      p.drawPolyline(QPolygonF({{20, 4}, {20, 10}, {26, 10}}));
      break;
    case ID_FILE_OPEN:  // open: a folder
      p.drawPolygon(QPolygonF({{4, 8}, {12, 8}, {15, 11}, {28, 11}, {28, 26}, {4, 26}}));
      break;
    case ID_FILE_SAVE:  // save: a disk
      p.drawRect(5, 5, 22, 22);
      p.setBrush(Qt::white);
      p.drawRect(10, 5, 12, 8);
      p.drawRect(9, 18, 14, 9);
      break;
    case ID_EDIT_UNDO:  // undo: a curved arrow back
      p.setBrush(Qt::NoBrush);
      p.drawArc(QRectF(8, 8, 18, 16), 90 * 16, -220 * 16);
      p.setBrush(kInk);
      p.drawPolygon(QPolygonF({{17, 3}, {17, 13}, {10, 8}}));
      break;
    case ID_EDIT_CUT:  // cut: scissors
      p.setBrush(Qt::NoBrush);
      p.drawEllipse(QPointF(10, 23), 4, 4);
      p.drawEllipse(QPointF(22, 23), 4, 4);
      p.drawLine(QPointF(12, 20), QPointF(22, 4));
      p.drawLine(QPointF(20, 20), QPointF(10, 4));
      break;
    case ID_EDIT_COPY:  // copy: two sheets
      p.drawRect(5, 5, 14, 17);
      p.drawRect(13, 11, 14, 17);
      break;
    case ID_EDIT_PASTE:  // paste: a board with a sheet
      p.drawRect(6, 6, 18, 22);
      p.setBrush(Qt::white);
      p.drawRect(12, 12, 14, 16);
      break;
    case ID_SELECTABLE_VERTEX:  // vertices selectable: points
      p.setBrush(kInk);
      for (QPointF c : {QPointF(8, 8), QPointF(24, 8), QPointF(8, 24), QPointF(24, 24)}) p.drawEllipse(c, 3, 3);
      break;
    case ID_SELECTABLE_EDGE:  // edges selectable: a line
      p.setPen(QPen(kInk, 3));
      p.drawLine(6, 26, 26, 6);
      break;
    case ID_SELECTABLE_FACE:  // faces selectable: a filled quad
      p.drawPolygon(QPolygonF({{6, 10}, {22, 6}, {26, 22}, {10, 26}}));
      break;
    case ID_VIEW_WORKSTEP_LIST:  // work-step list: lines
      p.setBrush(Qt::white);
      p.drawRect(5, 4, 22, 24);
      for (int y = 10; y <= 22; y += 6) p.drawLine(9, y, 23, y);
      break;
    case ID_TOOL_COMPLETE:  // complete: a tick
      p.setPen(QPen(QColor(40, 140, 60), 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      p.drawPolyline(QPolygonF({{6, 17}, {13, 25}, {26, 7}}));
      break;
    case ID_APP_ABOUT:  // help: a question mark
      p.setFont(QFont(QStringLiteral("Sans"), 18, QFont::Bold));
      p.drawEllipse(3, 3, 26, 26);
      p.drawText(QRect(0, 0, kSize, kSize), Qt::AlignCenter, QStringLiteral("?"));
      break;
    case ID_TOOL_SELECT:  // select: a pointer
      p.setBrush(Qt::white);
      p.drawPolygon(QPolygonF({{8, 4}, {8, 26}, {13, 21}, {17, 29}, {20, 27}, {16, 20}, {23, 20}}));
      break;
    case ID_TOOL_RANGE_SELECT:  // range select: a dashed rectangle
      p.setBrush(Qt::NoBrush);
      p.setPen(QPen(kInk, 2, Qt::DashLine));
      p.drawRect(5, 7, 22, 18);
      break;
    case ID_TOOL_MOVE:  // move: four arrows
      p.setBrush(kInk);
      Arrow(p, {16, 16}, {16, 3});
      Arrow(p, {16, 16}, {16, 29});
      Arrow(p, {16, 16}, {3, 16});
      Arrow(p, {16, 16}, {29, 16});
      break;
    case ID_TOOL_ROTATE:  // rotate: an arc with a head
      p.setBrush(Qt::NoBrush);
      p.drawArc(QRectF(5, 5, 22, 22), 30 * 16, 280 * 16);
      p.setBrush(kInk);
      p.drawPolygon(QPolygonF({{27, 6}, {27, 15}, {19, 11}}));
      break;
    case ID_TOOL_SCALE:  // scale: a small and a large square
      p.setBrush(Qt::NoBrush);
      p.drawRect(4, 14, 12, 12);
      p.drawRect(4, 4, 24, 22);
      p.setBrush(kInk);
      Arrow(p, {14, 16}, {26, 6});
      break;
    case ID_TOOL_PLANE:  // plane
      p.drawPolygon(QPolygonF({{4, 22}, {12, 10}, {28, 10}, {20, 22}}));
      break;
    case ID_TOOL_BOX:  // box
      p.drawPolygon(QPolygonF({{5, 11}, {19, 11}, {19, 27}, {5, 27}}));
      p.drawPolygon(QPolygonF({{5, 11}, {12, 4}, {26, 4}, {19, 11}}));
      p.drawPolygon(QPolygonF({{19, 11}, {26, 4}, {26, 20}, {19, 27}}));
      break;
    case ID_TOOL_SPHERE:  // sphere
      p.drawEllipse(QPointF(16, 16), 12, 12);
      p.setBrush(Qt::NoBrush);
      p.drawEllipse(QPointF(16, 16), 12, 4);
      p.drawEllipse(QPointF(16, 16), 4, 12);
      break;
    case ID_TOOL_CYLINDER:  // cylinder
      p.drawRect(6, 8, 20, 17);
      p.drawEllipse(QRectF(6, 21, 20, 8));
      p.drawEllipse(QRectF(6, 4, 20, 8));
      break;
    case ID_TOOL_CONE:  // cone
      p.drawEllipse(QRectF(6, 21, 20, 8));
      p.drawPolygon(QPolygonF({{16, 3}, {6, 25}, {26, 25}}));
      break;
    case ID_TOOL_RING: {  // ring
      QPainterPath path;
      path.addEllipse(QPointF(16, 16), 13, 9);
      path.addEllipse(QPointF(16, 16), 6, 3);
      p.drawPath(path);
      break;
    }
    case ID_TOOL_POLYGON:  // polygon: corners joined one by one
      p.drawPolygon(QPolygonF({{5, 24}, {12, 5}, {27, 10}, {22, 27}}));
      p.setBrush(kAccent);
      for (QPointF c : {QPointF(5, 24), QPointF(12, 5), QPointF(27, 10), QPointF(22, 27)}) p.drawEllipse(c, 2.5, 2.5);
      break;
    case ID_TOOL_PAINT:  // paint: a brush
      p.setBrush(kAccent);
      p.drawPolygon(QPolygonF({{4, 28}, {8, 20}, {13, 25}}));
      p.setBrush(QColor(150, 110, 70));
      p.drawPolygon(QPolygonF({{10, 21}, {24, 5}, {28, 9}, {13, 24}}));
      break;
    case ID_TOOL_DELETE_FACE:  // delete face: a cross over a quad
      p.drawRect(5, 5, 22, 22);
      p.setPen(QPen(QColor(200, 40, 40), 3));
      p.drawLine(8, 8, 24, 24);
      p.drawLine(24, 8, 8, 24);
      break;
    case ID_TOOL_FLIP:  // flip: two opposite arrows
      p.setBrush(kInk);
      Arrow(p, {4, 11}, {28, 11});
      Arrow(p, {28, 22}, {4, 22});
      break;
    case ID_TOOL_DOUBLE_SIDED:  // double-sided: two quads back to back
      p.drawRect(5, 5, 14, 20);
      p.setBrush(kAccent);
      p.drawRect(13, 9, 14, 20);
      break;
    case ID_TOOL_WELD_SEPARATE:  // separate and merge: points coming together
      p.setBrush(kInk);
      Arrow(p, {3, 16}, {13, 16});
      Arrow(p, {29, 16}, {19, 16});
      p.drawEllipse(QPointF(16, 16), 2, 2);
      break;
    case ID_TOOL_FACE_FROM_LINE:  // face from line: a line with a face under it
      p.drawPolygon(QPolygonF({{5, 10}, {27, 10}, {27, 26}, {5, 26}}));
      p.setPen(QPen(kAccent, 3));
      p.drawLine(5, 10, 27, 10);
      break;
    case ID_TOOL_EXTRUDE:  // extrude: a face pushed out
      p.drawRect(4, 16, 16, 12);
      p.setBrush(kInk);
      Arrow(p, {12, 20}, {24, 5});
      break;
    case ID_TOOL_MIRROR:  // mirror: a shape and its copy
      p.drawPolygon(QPolygonF({{14, 6}, {14, 26}, {4, 20}}));
      p.setBrush(Qt::NoBrush);
      p.drawPolygon(QPolygonF({{18, 6}, {18, 26}, {28, 20}}));
      p.setPen(QPen(kInk, 1, Qt::DashLine));
      p.drawLine(16, 2, 16, 30);
      break;
    case ID_TOOL_FREEZE:  // freeze: a smooth outline over a cage
      p.setBrush(Qt::NoBrush);
      p.setPen(QPen(kInk, 1));
      p.drawRect(5, 5, 22, 22);
      p.setPen(QPen(kInk, 2));
      p.setBrush(kFill);
      p.drawRoundedRect(QRectF(7, 7, 18, 18), 7, 7);
      break;
    case ID_TOOL_DIAGONAL:  // diagonal
      p.drawRect(5, 5, 22, 22);
      p.setPen(QPen(kAccent, 3));
      p.drawLine(5, 27, 27, 5);
      break;
    case ID_TOOL_KNIFE:  // knife
      p.setBrush(QColor(200, 200, 210));
      p.drawPolygon(QPolygonF({{4, 28}, {22, 6}, {27, 4}, {25, 10}, {8, 28}}));
      break;
    case ID_TOOL_UV_MAPPING:  // UV mapping: a chequered square
      for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) {
          p.setBrush((x + y) % 2 ? kFill : Qt::white);
          p.drawRect(5 + x * 11, 5 + y * 11, 11, 11);
        }
      break;
    default:
      p.drawEllipse(QPointF(16, 16), 8, 8);
      break;
  }
}

}  // namespace

QIcon MakeCommandIcon(int command) {
  QPixmap pixmap(kSize, kSize);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  Draw(painter, command);
  painter.end();
  return QIcon(pixmap);
}

QIcon MakeApplicationIcon() {
  // A cube being modelled under a kestrel's wing, drawn for each size a desktop asks for.
  QIcon icon;
  for (int size : {16, 24, 32, 48, 64, 128, 256}) icon.addFile(QStringLiteral(":/icons/kestrin-%1.png").arg(size));
  return icon;
}
