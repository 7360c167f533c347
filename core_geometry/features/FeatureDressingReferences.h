#pragma once
// Chosen edges and faces of the dressing features ("Fillet", "Chamfer", "Shell", "Draft")
// are kept twice in the feature's parameters: as indices into the source shape and as
// geometric signatures, so that they can be found again after the source is rebuilt.
//
// Parameter keys: "sourceBrep" (the source shape as text), "edgeIndices" and "edgeRefs"
// (chamfer), "edgeRadiusSpecs" (fillet), "faceIndices" and "faceRefs" (shell, draft).

#include "ovra_core_geometry_export.h"

#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <string>

namespace FeatureDressingRefs {

// Shape text: BRep text format version 3, with triangulation, without normals.
OVRA_CORE_GEOMETRY_EXPORT std::string ShapeToText(const TopoDS_Shape& shape);
OVRA_CORE_GEOMETRY_EXPORT QString ShapeToTextString(const TopoDS_Shape& shape);
// Null shape for an empty or unreadable text.
OVRA_CORE_GEOMETRY_EXPORT TopoDS_Shape ShapeFromText(const std::string& text);
OVRA_CORE_GEOMETRY_EXPORT TopoDS_Shape ShapeFromText(const QVariant& text);

// Add or overwrite the signature keys in the map; false when no signature can be taken.
OVRA_CORE_GEOMETRY_EXPORT bool CaptureEdgeSignature(const TopoDS_Edge& edge, QVariantMap& map);
OVRA_CORE_GEOMETRY_EXPORT bool CaptureFaceSignature(const TopoDS_Face& face, QVariantMap& map);

// Distance of a candidate to a stored signature; the largest finite double when the
// candidate has none.
OVRA_CORE_GEOMETRY_EXPORT double EdgeSignatureDistance(const TopoDS_Edge& edge, const QVariantMap& reference);
OVRA_CORE_GEOMETRY_EXPORT double FaceSignatureDistance(const TopoDS_Face& face, const QVariantMap& reference);

// Index (from 0) into the indexed map of the nearest candidate; the reference's own
// "edgeIndex" / "faceIndex" (or -1) when it carries no usable signature.
OVRA_CORE_GEOMETRY_EXPORT int MatchEdgeReference(const TopTools_IndexedMapOfShape& edges, const QVariantMap& reference);
OVRA_CORE_GEOMETRY_EXPORT int MatchFaceReference(const TopTools_IndexedMapOfShape& faces, const QVariantMap& reference);

OVRA_CORE_GEOMETRY_EXPORT QVariantMap RefreshEdgeSelection(const QVariantMap& parameters, const TopoDS_Shape& source);
OVRA_CORE_GEOMETRY_EXPORT QVariantMap RefreshFaceSelection(const QVariantMap& parameters, const TopoDS_Shape& source);
OVRA_CORE_GEOMETRY_EXPORT QVariantMap RefreshEdgeRadiusSpecs(const QVariantMap& parameters, const TopoDS_Shape& source);

// Re-resolves the selection of a dressing feature against its "sourceBrep"; any other
// type, and parameters without a readable source, come back unchanged.
OVRA_CORE_GEOMETRY_EXPORT QVariantMap RefreshDressingReferences(const std::string& type, const QVariantMap& parameters);

} // namespace FeatureDressingRefs
