#pragma once
// The shape vocabulary of the automation results: how a name resolves, which shapes count as
// present (a hidden input of a recorded feature counts as gone, a shape the user merely hid
// stays), the status record of one shape and the geometry status of an action. Every geometry
// handler of the service reports through these. GUI thread only: they read the one document
// and the selection.

#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <TDF_Label.hxx>
#include <TopoDS_Shape.hxx>

#include <string>
#include <unordered_map>

class PythonCommandManager;

namespace AutomationShapes {

// Null for a blank name; else the document's first shape bearing exactly the (untrimmed)
// name.
TopoDS_Shape shapeByName(const QString& name);
// A hidden shape whose label some recorded feature takes as input (a consumed operand).
bool isHiddenFeatureInput(const TopoDS_Shape& shape);
// The label's tag path ("0:1:1:3"); empty for a null label.
QString labelEntry(const TDF_Label& label);
// The names of all shape labels, empty ones skipped, sorted by code unit; repeats stay.
QStringList sortedShapeNames();
// The non-empty names of all shape labels, taken before a command that may create shapes.
QSet<QString> snapshotShapeNames();
// The non-empty names of the shape labels not in the snapshot, sorted; one entry per label.
QStringList collectNewShapeNames(const QSet<QString>& snapshot);
// Trimmed, blanks and repeats dropped, first occurrence kept in place.
QStringList uniqueTrimmedNames(const QStringList& names);
// "size_x", "size_y", "size_z" from the bounds of a non-empty box (missing bounds count 0).
void addBoundingBoxSizes(QVariantMap& box);
// "xmin=.. xmax=.. ymin=.. ymax=.. zmin=.. zmax=.." with 15 significant digits; empty for an
// empty box.
QString boundingBoxText(const QVariantMap& box);

// One walk over the shape labels: every name with the first label that bears it. Answers what
// shapeByName and sortedShapeNames answer, without a walk of the document per name.
class ShapeNameIndex
{
public:
    ShapeNameIndex();

    TopoDS_Shape shape(const QString& name) const;
    // The sorted names whose shape exists and is not a hidden feature input.
    QStringList presentNames() const;

private:
    std::unordered_map<std::string, TDF_Label> m_firstLabel;
    QStringList m_sortedNames;
};

// The sorted names of the shapes that count as present.
QStringList collectAllShapeNames();
QVariantMap buildShapeStatusRecord(PythonCommandManager& cad, const ShapeNameIndex& index, const QString& name);
QVariantMap buildGeometryStatus(PythonCommandManager& cad, const QStringList& requested, const QStringList& result);

} // namespace AutomationShapes
