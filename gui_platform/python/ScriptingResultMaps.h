#pragma once
// What the scripting object answers with: the modeller's records as parameter maps whose keys
// scripts and the automation service read, the reader of a loosely typed list argument, and
// the visibility change of many shapes as one step of the application's undo stack.

#include "ovra_gui_platform_export.h"

#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <vector>

struct AssemblyMvpConstraint;
struct AssemblyTreeNode;
struct ShapeEquivalenceMetrics;
struct ShapeEquivalenceReport;
struct ShapeTopologyCounts;
struct ShapeVisibilityChange;

// "id", "type" (the type's name: "Fix", "Coincident", "Concentric", "Distance", "Angle",
// "Parallel"), "enabled", "shapeA", "shapeB", "value", "axisHint", "anchorX/Y/Z". The face
// references stay out.
OVRA_GUI_PLATFORM_EXPORT QVariantMap assemblyConstraintToVariantMap(const AssemblyMvpConstraint& constraint);

// "id", "definitionId", "displayName", "shapeName", "isAssembly" and "children" (the child
// nodes' maps in child order; an empty list for a leaf).
OVRA_GUI_PLATFORM_EXPORT QVariantMap assemblyNodeToVariantMap(const AssemblyTreeNode& node);

// "volume", "area", the bounding box "xmin" ... "zmax" and "topology" (the counts' map).
OVRA_GUI_PLATFORM_EXPORT QVariantMap shapeMetricsToVariantMap(const ShapeEquivalenceMetrics& metrics);

// "solids", "shells", "faces", "wires", "edges", "vertices".
OVRA_GUI_PLATFORM_EXPORT QVariantMap topologyCountsToVariantMap(const ShapeTopologyCounts& counts);

// "equivalent", "sourceValid", "candidateValid", the four "...Matched" flags, the two relative
// errors, "maxBoundingBoxDelta", the "source" and "candidate" metrics and "failedChecks" (texts).
OVRA_GUI_PLATFORM_EXPORT QVariantMap shapeEquivalenceResultToVariantMap(const ShapeEquivalenceReport& report);

// A list of names, a list of any values (each as its text, empty ones kept) or a single
// non-empty name; anything else gives an empty list.
OVRA_GUI_PLATFORM_EXPORT QStringList variantToStringList(const QVariant& value);

// Runs the changes as one batch command through the application's command manager (one undo
// step there, none in a scripting object's history). False for an empty list, else whether
// the command succeeded.
OVRA_GUI_PLATFORM_EXPORT bool executeBatchVisibilityChange(std::vector<ShapeVisibilityChange> changes);
