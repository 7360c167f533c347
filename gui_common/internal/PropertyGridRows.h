#pragma once
// The stateless helpers behind the property grid's feature and primitive rows: the text
// forms of fillet edge specifications, index lists and point lists, the reading of numbers
// and vectors typed into rows, and the turning of the current selection into edge or face
// reference records.

#include "ovra_gui_common_export.h"

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <QVector3D>

#include <TDF_Label.hxx>
#include <TopAbs_ShapeEnum.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_Pnt.hxx>

#include <vector>

struct FeatureHistoryItem;

namespace OvraPropertyGridRows {

// The feature of the given id when it belongs to the label (or the label is null), else the
// label's own feature; null when there is none.
OVRA_GUI_COMMON_EXPORT const FeatureHistoryItem* findFeatureItem(const TDF_Label& label, int featureId);

OVRA_GUI_COMMON_EXPORT double filletDisplayRadius(const QVariantMap& parameters);
OVRA_GUI_COMMON_EXPORT QString formatEdgeRadiusSpecs(const QVariantList& specs);
OVRA_GUI_COMMON_EXPORT bool parseEdgeRadiusSpecs(const QVariant& value, double defaultRadius, QVariantList& specs);
OVRA_GUI_COMMON_EXPORT QString formatIndexList(const QVariantList& indices);
OVRA_GUI_COMMON_EXPORT bool parseIndexList(const QVariant& value, QVariantList& indices);

// A number, or the name of a global parameter whose current value is one.
OVRA_GUI_COMMON_EXPORT bool resolveNumber(const QVariant& value, double& number);
OVRA_GUI_COMMON_EXPORT bool toVector3D(const QVariant& value, QVector3D& vector);
OVRA_GUI_COMMON_EXPORT bool isSelectionKeyword(const QVariant& value);
// The feature rows whose refused edit brings the stored values back into the grid.
OVRA_GUI_COMMON_EXPORT bool isFeatureParameterRow(const QString& name);

// One map per distinct selected edge (kind TopAbs_EDGE) or face (TopAbs_FACE) of the shape,
// in selection order: its index ("edgeIndex" / "faceIndex") and its reference record.
OVRA_GUI_COMMON_EXPORT QVariantList collectSelectedSubShapeRecords(const TopoDS_Shape& shape, TopAbs_ShapeEnum kind);

// "x, y, z" per point (12 significant digits), joined with "; ".
OVRA_GUI_COMMON_EXPORT QString formatPointList(const std::vector<gp_Pnt>& points);
// A list of vectors, or a text of at least six numbers in triples; at least two points.
OVRA_GUI_COMMON_EXPORT bool ParsePointList(const QVariant& value, std::vector<gp_Pnt>& points);
OVRA_GUI_COMMON_EXPORT bool IsStraightEdge(const TopoDS_Shape& shape);
// The corners of a face whose outer wire is made of straight edges, in wire order.
OVRA_GUI_COMMON_EXPORT bool CollectPolygonFaceVertices(const TopoDS_Shape& shape, std::vector<gp_Pnt>& points);

} // namespace OvraPropertyGridRows
