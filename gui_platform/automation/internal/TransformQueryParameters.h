#pragma once
// The parameters of the scene, selection, group and shape queries among the transform actions,
// read from a request the argument check accepted. Pure: the bodies read through these, and
// the request fuzz target runs them without a document.

#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace TransformQueryParameters {

// "geometry.transform.get_group": the trimmed "group_name".
struct GroupQuery
{
    QString groupName;
};
GroupQuery readGroupQuery(const QVariantMap& args);

// "geometry.transform.select_shapes": the "shapes" list (blanks dropped, repeats kept) and
// "replace", true unless the key is present.
struct Selection
{
    QStringList names;
    bool replace = true;
};
Selection readSelection(const QVariantMap& args);

// "geometry.transform.compare_shape_equivalence": both names and the tolerances, defaults
// only for an absent key.
struct Equivalence
{
    QString shapeA;
    QString shapeB;
    double relativeTolerance = 1e-4;
    double absoluteTolerance = 1e-6;
};
Equivalence readEquivalence(const QVariantMap& args);

// "geometry.transform.get_shape": the single argument wins over the first list entry, for the
// name and for the reference alike.
struct ShapeQuery
{
    QString name;
    QString ref;
};
ShapeQuery readShapeQuery(const QVariantMap& args);

// The bounding-box, topology and face queries: "shape", else the first of "shapes" (references
// are not read).
QString readQueriedName(const QVariantMap& args);

} // namespace TransformQueryParameters
