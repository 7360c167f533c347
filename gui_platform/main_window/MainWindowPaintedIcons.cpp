// The icons painted at run time for the entry kinds that have no file: the replay-script
// exports and the two selection tools.

#include "MainWindowPaintedIcons.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QVector>

#include <cmath>

namespace {

// Tile inset from the pixmap edge, and drawing inset from the tile edge.
constexpr qreal kTileInset = 2.0;
constexpr qreal kDrawingInset = 4.0;
// The radius is measured in pixels, because drawRoundedRect is called with Qt::AbsoluteSize.
constexpr qreal kTileRadius = 6.0;

// A closed polygon through p0 and the offsets (fractions of the area's width and height).
QPainterPath PointerPath(const QPointF& p0, qreal w, qreal h,
                         std::initializer_list<std::pair<qreal, qreal>> offsets)
{
    QPainterPath path(p0);
    for (const auto& offset : offsets)
        path.lineTo(p0 + QPointF(offset.first * w, offset.second * h));
    path.closeSubpath();
    return path;
}

// Tray with an upward arrow and the letters "STP": the replay-script exports.
void DrawReplayScript(QPainter& painter, const QRectF& r, const IconColors& colors)
{
    const qreal w = r.width();
    const qreal h = r.height();
    const QPointF c = r.center();

    painter.setPen(MakeIconPen(colors.outline, 2));
    painter.setBrush(QColor(220, 240, 230));
    // The tray fills the area's lower part, from 0.4 to 0.95 of its height, leaving the top band
    // free for the letters.
    painter.drawRect(r.adjusted(0.05 * w, 0.4 * h, -0.05 * w, -0.05 * h));

    DrawIconArrow(painter, QPointF(c.x(), c.y() + 0.2 * h), QPointF(c.x(), c.y() - 0.2 * h), colors.green);

    QFont font = painter.font();
    // The pixel size is truncated to an integer: an area 20 high gives 0.22 × 20 = 4.4, which
    // becomes 4.
    font.setPixelSize(static_cast<int>(0.22 * h));
    font.setWeight(QFont::Bold);
    painter.setFont(font);
    painter.setPen(MakeIconPen(colors.green, 1));
    painter.drawText(QRectF(r.left(), r.top(), w, 0.38 * h), Qt::AlignCenter, QStringLiteral("STP"));
}

// Arrow pointer with a target mark: single selection.
void DrawSingleSelect(QPainter& painter, const QRectF& r, const IconColors& colors)
{
    const qreal w = r.width();
    const qreal h = r.height();
    const QPointF p0 = r.topLeft() + QPointF(0.1 * w, 0.05 * h);
    const QPainterPath pointer = PointerPath(
        p0, w, h, {{0.15, 0.5}, {0.3, 0.4}, {0.45, 0.65}, {0.55, 0.55}, {0.4, 0.3}, {0.55, 0.3}});
    painter.setBrush(colors.fill);
    painter.setPen(MakeIconPen(colors.outline, 2));
    painter.drawPath(pointer);

    // The target mark's radii of 3 and 6 pixels are fixed and do not scale with the area.
    const QPointF q = r.bottomRight() - QPointF(0.2 * w, 0.2 * h);
    painter.setBrush(colors.warm);
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(q, 3.0, 3.0);

    painter.setPen(MakeIconPen(colors.accent, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(q, 6.0, 6.0);
}

// Dashed selection rectangle with a pointer: box selection.
void DrawBoxSelect(QPainter& painter, const QRectF& r, const IconColors& colors)
{
    const qreal w = r.width();
    const qreal h = r.height();
    QPen dashed = MakeIconPen(colors.outline, 2);
    // Qt measures a dash pattern in pen widths, so with width 2 this gives 6-pixel dashes and
    // 4-pixel gaps.
    dashed.setDashPattern(QVector<qreal>{3.0, 2.0});
    painter.setPen(dashed);
    painter.setBrush(Qt::NoBrush);
    // The rectangle's right edge sits at 0.65 of the width, so the pointer, which starts at 0.55,
    // overlaps its corner.
    painter.drawRect(r.adjusted(0.08 * w, 0.15 * h, -0.35 * w, -0.25 * h));

    const QPointF p0 = r.topLeft() + QPointF(0.55 * w, 0.05 * h);
    const QPainterPath pointer = PointerPath(
        p0, w, h, {{0.12, 0.45}, {0.22, 0.35}, {0.32, 0.58}, {0.42, 0.48}, {0.28, 0.25}, {0.42, 0.25}});
    painter.setBrush(colors.fill);
    painter.setPen(MakeIconPen(colors.accent, 2));
    painter.drawPath(pointer);
}

} // namespace

QRectF PaintedIconDrawingArea()
{
    const qreal inset = kTileInset + kDrawingInset;
    // Both insets apply on every side. Example: a size of 32 would give the rectangle (6, 6, 20,
    // 20).
    return QRectF(inset, inset, kPaintedIconSize - 2 * inset, kPaintedIconSize - 2 * inset);
}

QPen MakeIconPen(const QColor& color, int width)
{
    QPen pen(color);
    pen.setWidth(width);
    pen.setCapStyle(Qt::RoundCap);
    // Round caps and joins soften the ends and corners of the thick strokes at small icon sizes.
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

void DrawIconArrow(QPainter& painter, const QPointF& start, const QPointF& end, const QColor& color)
{
    painter.setPen(MakeIconPen(color, 2));
    painter.drawLine(start, end);

    const QPointF d = end - start;
    const qreal length = std::hypot(d.x(), d.y());
    // A start and end less than 0.001 apart leave no direction for the head, and dividing by that
    // length would blow up, so only the shaft is drawn.
    if (length < 0.001)
        return;
    const QPointF u = d / length;
    // u points along the shaft and n across it. Each barb runs from the tip back 5 pixels along
    // the shaft and 3 pixels to either side.
    const QPointF n(-u.y(), u.x());
    painter.drawLine(end, end - 5.0 * u + 3.0 * n);
    painter.drawLine(end, end - 5.0 * u - 3.0 * n);
}

QIcon MakePaintedIcon(const IconDrawing& drawing)
{
    QPixmap pixmap(kPaintedIconSize, kPaintedIconSize);
    // The transparent fill lets the corners outside the rounded tile show the background.
    pixmap.fill(Qt::transparent);

    // The colors are default-constructed on every call and are the same ones passed to the
    // drawing.
    const IconColors colors;
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setBrush(colors.fill);
    painter.setPen(MakeIconPen(colors.outline, 1));
    const QRectF tile(kTileInset, kTileInset, kPaintedIconSize - 2 * kTileInset,
                      kPaintedIconSize - 2 * kTileInset);
    painter.drawRoundedRect(tile, kTileRadius, kTileRadius, Qt::AbsoluteSize);
    // An empty drawing leaves only the tile.
    if (drawing)
        drawing(painter, PaintedIconDrawingArea(), colors);
    // The painter is ended before the pixmap is turned into an icon, so the pixmap is no longer
    // being painted on.
    painter.end();
    return QIcon(pixmap);
}

void DrawToolbarIconKind(QPainter& painter, const QRectF& area, const IconColors& colors, IconKind kind)
{
    // These pen and brush settings are defaults; each drawing sets its own before it draws.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(MakeIconPen(colors.accent, 2));
    switch (kind)
    {
    case IconKind_ReplayScript:
        DrawReplayScript(painter, area, colors);
        break;
    case IconKind_SingleSelect:
        DrawSingleSelect(painter, area, colors);
        break;
    case IconKind_BoxSelect:
        DrawBoxSelect(painter, area, colors);
        break;
    default:
        // Every other kind shows its resource file; only the tile is drawn.
        break;
    }
}

QIcon CreateToolbarIcon(IconKind kind)
{
    // kind is captured by value, so the drawing does not depend on the caller's variable.
    return MakePaintedIcon([kind](QPainter& painter, const QRectF& area, const IconColors& colors) {
        DrawToolbarIconKind(painter, area, colors, kind);
    });
}
