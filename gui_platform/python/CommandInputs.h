#pragma once
// The plain input records that the named-command dispatcher fills from a script's argument
// map before it hands the values to a creation command. Each starts with the inputs a newly
// built command of its kind has, so an argument left out keeps the command's own default.
// Points are x, y, z in this order; every number is a double unless said otherwise.

#include <cstdint>

// An arc through three points: it starts at the first, passes the third, ends at the second.
struct ArcParams
{
    double startX = 0.0, startY = 0.0, startZ = 0.0;
    double endX = 10.0, endY = 0.0, endZ = 0.0;
    double thirdX = 5.0, thirdY = 5.0, thirdZ = 0.0;
};

// A centre and one size: the circle's radius, or the polyhedron's edge length.
struct CircleParams
{
    double centerX = 0.0, centerY = 0.0, centerZ = 0.0;
    double size = 10.0;
};

// Radius and height have no default worth building: zero, which the command refuses.
struct CylinderParams
{
    double centerX = 0.0, centerY = 0.0, centerZ = 0.0;
    double radius = 0.0;
    double height = 0.0;
    double angle = 360.0; // degrees
};

struct EllipseParams
{
    double centerX = 0.0, centerY = 0.0, centerZ = 0.0;
    double majorRadius = 10.0;
    double minorRadius = 5.0;
};

struct LineParams
{
    double x1 = 0.0, y1 = 0.0, z1 = 0.0;
    double x2 = 0.0, y2 = 0.0, z2 = 0.0;
};

// A regular polygon from its centre (the base point), one vertex and its edge count.
struct PolygonParams
{
    double baseX = 0.0, baseY = 0.0, baseZ = 0.0;
    double secondX = 10.0, secondY = 0.0, secondZ = 0.0;
    std::int32_t numEdge = 6;
};

struct RectangleParams
{
    double originX = 0.0, originY = 0.0, originZ = 0.0;
    double length = 10.0;
    double width = 10.0;
};
