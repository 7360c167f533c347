#pragma once
// What the Boolean commands share (the shape summary comes with the sweep and loft helpers):
// the parameters recorded with a Boolean feature, naming and presenting a result, taking
// inputs out of the document, the kernel folds, and the rebuild of recorded Unite and Subtract features with their write-back.
// A Boolean result that holds no vertex counts as empty (the kernel answers a cut that
// removes everything with a finished, empty compound).

#include "ovra_gui_platform_export.h"

#include "SweepLoftUtilities.h"

#include <QMap>
#include <QString>
#include <QVariant>

#include <TDF_Label.hxx>
#include <TopoDS_Shape.hxx>

#include <cstdint>
#include <string>
#include <vector>

struct FeatureHistoryItem;

// {"inputCount": count}.
OVRA_GUI_PLATFORM_EXPORT QMap<QString, QVariant> MakeBooleanFeatureParams(int inputCount);

// A result without a name of its own ("" or "Default_Name") takes the first such name among
// the inputs, else the fallback.
OVRA_GUI_PLATFORM_EXPORT void ApplyBooleanResultName(const std::vector<TopoDS_Shape>& inputs,
                                                     const TopoDS_Shape& result, const std::string& fallbackName);

// After a Boolean's document redo. Parametric mode off: the inputs leave the document for good
// and the result is named and drawn as a surface. On: a result with a label is made visible
// and drawn as a surface, and the inputs are hidden.
OVRA_GUI_PLATFORM_EXPORT void PresentBooleanResult(const std::vector<TDF_Label>& inputLabels,
                                                   const std::vector<TopoDS_Shape>& inputs,
                                                   const TopoDS_Shape& result, const std::string& fallbackName,
                                                   bool parametric);

// The shape out of viewer and entities (its features too) and its label out of the document.
OVRA_GUI_PLATFORM_EXPORT void RemoveBooleanInput(const TopoDS_Shape& shape);

// The fuse of all shapes in order; null for fewer than two or when a step fails.
OVRA_GUI_PLATFORM_EXPORT TopoDS_Shape FuseAllShapes(const std::vector<TopoDS_Shape>& shapes);
// The first shape with the second cut away; null when the kernel fails or nothing is left.
OVRA_GUI_PLATFORM_EXPORT TopoDS_Shape CutTwoShapes(const TopoDS_Shape& object, const TopoDS_Shape& tool);

// The feature recorded for the result label and the current shapes of all its inputs, in
// order; false when there is no feature, fewer inputs than `minimum`, or an input without shape.
OVRA_GUI_PLATFORM_EXPORT bool ResolveBooleanInputShapes(const TDF_Label& resultLabel, int minimum,
                                                        const FeatureHistoryItem*& feature,
                                                        std::vector<TopoDS_Shape>& shapes);

struct BooleanWriteBackEntry
{
    TDF_Label label;
    TopoDS_Shape shape;
};

// Every rebuilt shape onto its label in one document transaction, the display following;
// false (transaction aborted, document unchanged) for a null label or shape.
OVRA_GUI_PLATFORM_EXPORT bool WriteBackBooleanResults(const std::vector<BooleanWriteBackEntry>& entries);

// The rebuild functions of recorded Unite (two or more inputs) and Subtract (exactly two)
// features.
OVRA_GUI_PLATFORM_EXPORT bool RebuildUniteFeature(const TDF_Label& resultLabel, const QMap<QString, QVariant>& params);
OVRA_GUI_PLATFORM_EXPORT bool RebuildSubtractFeature(const TDF_Label& resultLabel,
                                                     const QMap<QString, QVariant>& params);

// ---- chop and common -------------------------------------------------------------------------

struct BooleanSettings;

// The chop keys: "inputCount" 2, "useEnhanced", the four settings, and "keptLabelEntry" (the
// kept piece's entry) when enhanced and that label is not null.
OVRA_GUI_PLATFORM_EXPORT QMap<QString, QVariant> MakeChopFeatureParams(bool enhanced, const BooleanSettings& settings,
                                                                       const TDF_Label& keptLabel);
// The default settings with "fuzzyValue", "runParallel", "nonDestructive" and "glueOption"
// taken from the map where present.
OVRA_GUI_PLATFORM_EXPORT BooleanSettings BooleanSettingsFromParams(const QMap<QString, QVariant>& params);
// The common of all shapes in order; null for fewer than two or as soon as a step fails or
// leaves nothing.
OVRA_GUI_PLATFORM_EXPORT TopoDS_Shape CommonOfShapes(const std::vector<TopoDS_Shape>& shapes);
// The common of two shapes; null when the kernel fails or nothing is shared.
OVRA_GUI_PLATFORM_EXPORT TopoDS_Shape CommonOfTwoShapes(const TopoDS_Shape& a, const TopoDS_Shape& b);
// The first shape with its common part with the second cut away; null without a common part
// or when nothing is left.
OVRA_GUI_PLATFORM_EXPORT TopoDS_Shape ChopTwoShapes(const TopoDS_Shape& object, const TopoDS_Shape& tool);
// The label of the active document named by the map's text under the key; false when the
// text is empty, there is no document, or no such label exists.
OVRA_GUI_PLATFORM_EXPORT bool LabelFromEntryParam(const QMap<QString, QVariant>& params, const QString& key,
                                                  TDF_Label& label);
// The rebuild functions of recorded Chop (both pieces, each on its own label, in one
// transaction) and Common (exactly two inputs) features.
OVRA_GUI_PLATFORM_EXPORT bool RebuildChopFeature(const TDF_Label& resultLabel, const QMap<QString, QVariant>& params);
OVRA_GUI_PLATFORM_EXPORT bool RebuildCommonFeature(const TDF_Label& resultLabel, const QMap<QString, QVariant>& params);
