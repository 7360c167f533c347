#pragma once
// The pieces of the painted entry icons: one palette, one pen style, one tile and the arrow
// shared by the drawings. Internal to the library; the tests draw with them directly.

#include "MainWindowIcons.h"

#include <QColor>
#include <QIcon>
#include <QPen>
#include <QPointF>
#include <QRectF>

#include <functional>

class QPainter;

// The one palette of every painted icon; all colours opaque.
struct IconColors
{
    QColor outline{70, 110, 170};
    QColor fill{235, 241, 249};
    QColor accent{55, 135, 200};
    QColor warm{210, 135, 80};
    QColor green{90, 170, 120};
};

// Draws inside the drawing area (the tile less its margin) with the palette.
using IconDrawing = std::function<void(QPainter& painter, const QRectF& area, const IconColors& colors)>;

// Side of the icon pixmap, and the drawing area inside its tile.
constexpr int kPaintedIconSize = 28;
QRectF PaintedIconDrawingArea();

// A 28 x 28 icon: transparent corners, the light rounded tile, then the drawing. An empty
// drawing leaves the tile alone.
QIcon MakePaintedIcon(const IconDrawing& drawing);

// A pen with round caps and joins.
QPen MakeIconPen(const QColor& color, int width);

// A line from start to end with a small open head at the end; no head when the two points
// coincide (there is no direction to point in).
void DrawIconArrow(QPainter& painter, const QPointF& start, const QPointF& end, const QColor& color);

// The drawing of one kind (6, 8 and 9 have one; every other kind draws nothing).
void DrawToolbarIconKind(QPainter& painter, const QRectF& area, const IconColors& colors, IconKind kind);
