#pragma once
// What the STEP replay tests share: STEP files of known solids written with the kernel's own
// writers, the file's solid read back by a plain reader, the file's replay payload as the
// pipeline expands it, and the two-sided distance of two shapes.

#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <TopoDS_Shape.hxx>

#include <string>
#include <vector>

namespace replay_fixture {

enum class Fixture
{
    Box,           // 10 x 20 x 30
    TurnedBox,     // the box turned 0.7 rad about (1, 1, 1)
    Cylinder,      // r 5, h 10
    Sphere,        // r 7
    Torus,         // 10 / 3
    Plate,         // 40 x 30 x 10 with a through hole r 5
    SplinePrism,   // a closed periodic B-spline profile extruded 5
    FilletedBox,   // a 20^3 box with every edge filleted r 2
    TwoParts,      // two boxes as two parts of one document
    LoneFace,      // one planar face, no solid
    NotStep,       // a text that is not STEP
};

// The fixtures that hold exactly one solid.
std::vector<Fixture> SolidFixtures();
const char* FixtureName(Fixture fixture);

// The fixture's shape (null for the two parts and the text).
TopoDS_Shape FixtureShape(Fixture fixture);

// Writes the fixture into the case's folder as "<name>.step"; its absolute path.
QString WriteFixture(Fixture fixture);

// The one shape a plain STEP reader gives for the file (null when the read fails).
TopoDS_Shape ReadPlainStep(const QString& path);

// The solid payload of the file's only solid as the replay pipeline expands it, and the face
// payloads of all its shells in order.
QVariantMap SolidPayloadOfFile(const QString& path);
QVariantList FacesOfPayload(const QVariantMap& payload);

double Volume(const TopoDS_Shape& shape);
double Area(const TopoDS_Shape& shape);

// Both shapes sampled at their mesh nodes (deflection 1e-3 of the larger box diagonal) and
// vertices, each point measured against the other shape's faces; the larger directed maximum.
double ShapeDistance(const TopoDS_Shape& a, const TopoDS_Shape& b);

// Adds the shape to the current document in its own transaction under the name.
void AddNamedShape(const QString& name, const TopoDS_Shape& shape);

// Whether the shape is or contains a solid.
bool HasSolid(const TopoDS_Shape& shape);

} // namespace replay_fixture
