#pragma once
// Registers parametric features again from what the document still knows: the feature
// history and the type code and parameter children under each shape label. Used when the
// parametric registry is empty or was switched on late, and after a project is opened or a
// new document is started (the registry forgets everything when the document is replaced).
//
// Every primitive kind that registers at creation is covered (line, rectangle, regular
// polygon, arc, circle, ellipse, B-spline, Bezier, box, cylinder, sphere, cone, torus,
// revolve, extrusion, loop extrusion); the compound builds nothing and stays out. Boolean
// results ("Unite"/"BooleanFuse", "Subtract"/"BooleanCut", "Common"/"BooleanCommon") are
// registered with their input features when the history item lists at least two inputs.
// Every rebuild callable finds its labels from their keys in the document held at the time
// it runs and tells whether it replaced the shape.

#include "FeatureHistoryItem.h"
#include "ovra_core_geometry_export.h"

#include <TDF_Label.hxx>

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class OVRA_CORE_GEOMETRY_EXPORT FeatureReRegistration
{
public:
    // Entry point for the project commands, after a project was opened (document handed to
    // ShapeDocMgr, global parameters loaded) or a new document was started: brings the
    // feature history in line with the document's shape labels and registers every
    // rebuildable feature again. Returns the number of features registered.
    static int OnDocumentOpenedOrCreated();

    // The two passes over the history (primitives first, then Boolean results), suppressed
    // items included. Registrations already present stay; a key met again is replaced.
    // Returns the number of features registered.
    static int RegisterFeaturesFromHistory();

    // One history item; true when a feature was registered.
    static bool RegisterPrimitiveFeatureFromHistory(const FeatureHistoryItem& item);
    static bool RegisterBooleanFeatureFromHistory(const FeatureHistoryItem& item);

    // Keys of the label's named children whose name is in `names` (every named child when it
    // is empty), in tag order, appended to keys and mapped by name; true when keys is not
    // empty afterwards.
    static bool CollectParamKeysByName(const TDF_Label& label, const std::unordered_set<std::string>& names,
                                       std::vector<std::string>& keys,
                                       std::unordered_map<std::string, std::string>& keyByName);

    // The Boolean of the input shapes, in order, put on the result label; false (nothing
    // changed) when a label or shape is missing, the type is not a Boolean, the operation
    // fails or the kernel raises.
    static bool RebuildBooleanFeatureFromKeys(const std::string& type, const std::vector<std::string>& inputKeys,
                                              const std::string& resultKey);

    // The history types re-registered as Booleans.
    static bool IsBooleanType(const std::string& type);
};
