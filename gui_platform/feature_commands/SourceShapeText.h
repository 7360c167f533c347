#pragma once
// The source shape of an in-place feature (slice, fillet, chamfer, shell, draft) travels in
// the feature's parameters under "sourceBrep" as B-rep text, so that a rebuild starts again
// from the shape as it was before the operation and not from the result now on the label.

#include "ovra_gui_platform_export.h"

#include <QMap>
#include <QString>
#include <QVariant>

#include <TopoDS_Shape.hxx>

// The shape as B-rep text (format version 3, triangulations kept, normals left out); empty
// for a null shape.
OVRA_GUI_PLATFORM_EXPORT QString ShapeToBrepText(const TopoDS_Shape& shape);

// The shape read back from the text; null for an empty text, an absent value or a text the
// kernel cannot read.
OVRA_GUI_PLATFORM_EXPORT TopoDS_Shape ShapeFromBrepText(const QVariant& text);

// The source shape a rebuild starts from. Without a "sourceBrep" (a feature restored from a
// project saved before source shapes were kept with it) the feature must not be applied again
// to its own result: the message "This feature cannot be rebuilt: its source shape was not
// saved with the project." goes out at level 2 and the answer is false. A text that cannot be
// read gives false without a message.
OVRA_GUI_PLATFORM_EXPORT bool SourceShapeForRebuild(const QMap<QString, QVariant>& params, TopoDS_Shape& source);
