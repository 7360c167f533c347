#pragma once
// What one parametric primitive kind knows about its parameters, for the command that edits
// one property of any primitive: how they are read from the shape label into a flat map, how
// one (display name, value) pair from the property grid changes the map, how the map is
// written back through the kind's creator (rebuilding the shape), and which parameter labels
// the parametric rebuild must mark dirty. The map and its keys belong to the command and the
// adapters alone.
//
// Points and directions read from the document stay double precision in the map; only a
// value the grid sends (a QVector3D) is single precision.

#include "ovra_gui_platform_export.h"

#include <QMap>
#include <QString>
#include <QVariant>

#include <TCollection_AsciiString.hxx>
#include <TDF_Label.hxx>
#include <gp_Pnt.hxx>

#include <functional>
#include <vector>

class ParametricFeatureManager;

using PrimitiveParameterMap = QMap<QString, QVariant>;

struct PrimitiveParameterAdapter
{
    // Fills the map with the kind's parameters and expression texts; never fails.
    std::function<bool(const TDF_Label&, PrimitiveParameterMap&)> loadParams;
    // Changes what the named property maps to; false for a name the kind does not have or a
    // value it refuses.
    std::function<bool(const QString&, const QVariant&, PrimitiveParameterMap&)> applyParam;
    // Writes the map through the creator, rebuilds and stores the expressions; false when
    // the values are refused (nothing written).
    std::function<bool(const TDF_Label&, const PrimitiveParameterMap&)> storeParams;
    std::function<void(const TDF_Label&, ParametricFeatureManager&)> markParamsDirty;
};

// The adapter of a primitive type code, or null (compounds and unknown codes). The registry
// is built once, on first use, and lives as long as the process.
OVRA_GUI_PLATFORM_EXPORT const PrimitiveParameterAdapter* GetPrimitiveParameterAdapter(int typeCode);

// A number sets the value and clears the expression; a parameter name sets the expression
// and, when a global parameter of that name has a value above 0, the value too.
OVRA_GUI_PLATFORM_EXPORT bool ApplyScalarOrExpression(const QVariant& value, const QString& valueKey,
                                                      const QString& exprKey, PrimitiveParameterMap& map);
// Control points from a list of vectors (at least two) or from a text of numbers taken three
// at a time (at least six, a multiple of three). False leaves `points` as it was.
OVRA_GUI_PLATFORM_EXPORT bool ParseControlPoints(const QVariant& value, std::vector<gp_Pnt>& points);
// Marks the first child of each name (a null label when there is none) dirty.
OVRA_GUI_PLATFORM_EXPORT void MarkNamedParamsDirty(const TDF_Label& label, ParametricFeatureManager& manager,
                                                   const std::vector<TCollection_AsciiString>& names);
// Marks every named child of the label's last child (where the curves keep their control
// points) dirty.
OVRA_GUI_PLATFORM_EXPORT void MarkControlPointParamsDirty(const TDF_Label& label, ParametricFeatureManager& manager);

// A point or direction kept at double precision in the map.
struct PrimitivePoint
{
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};
Q_DECLARE_METATYPE(PrimitivePoint)
