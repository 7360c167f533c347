#pragma once
// The faces a shell or draft feature acted on, kept twice in its parameters: by index into the
// source shape's face map ("faceIndices") and by geometric signature ("faceRefs"), so that a
// rebuild finds the same faces again when the source was regenerated in another face order.
// A face index counts from 0 in the face map of the shape (TopExp::MapShapes, orientation
// ignored).

#include "ovra_gui_platform_export.h"

#include <QMap>
#include <QString>
#include <QVariant>

#include <TopoDS_Shape.hxx>

#include <set>

// Writes "faceIndices" (every member, ascending) and "faceRefs" (a signature for each member
// inside the face range whose signature could be taken, with its "faceIndex") into params.
OVRA_GUI_PLATFORM_EXPORT void RecordFaceLists(const TopoDS_Shape& source, const std::set<int>& faces,
                                              QMap<QString, QVariant>& params);

// The faces the recorded lists designate on the shape: the references that resolve, else the
// non-negative members of "faceIndices" (members beyond the face range stay; callers treat
// them as no face).
OVRA_GUI_PLATFORM_EXPORT std::set<int> ResolveRecordedFaceIndices(const TopoDS_Shape& source,
                                                                  const QMap<QString, QVariant>& params);
