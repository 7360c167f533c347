// The key table of the transform actions: the rows of each family, with the four target keys
// added to every action that runs the target prologue.
#include "../TirvelAutomationService.h"
#include "TransformArgumentRows.h"
#include "TirvelParameterReaders.h"

#include <QSet>

using namespace TirvelArgumentCheck;

namespace TransformArgumentRows {

// True only for the exact full names built below. The table leaves the four target keys off these
// rows, so their key rules stay as their own families declared them.
bool answeredBeforePrologue(const QString& action)
{
    // The first chain and the two equivalence queries: their bodies read their own arguments.
    static const QSet<QString> names = [] {
        // Built once, on the first call, from the short names with the "geometry.transform."
        // prefix added. Later calls only look the name up.
        QSet<QString> set;
        for (const char* name :
             {"sweep", "edit_sweep", "loft", "edit_loft", "sweep2", "advanced_loft", "project_curve_to_surface",
              "extend_surface", "sew", "fill_hole", "patch_surface", "intersect_surfaces", "blend_surface",
              "trim_surface", "surface_network", "move_nurbs_control_point", "push_pull_face_normal",
              "reparameterize_nurbs_surface", "heal_surface_seams", "heal_surface_seams_ex",
              "auto_heal_surface_workflow", "offset_curve", "extend_curve", "trim_curve", "list_groups", "get_group",
              "list_shapes", "list_visible_shapes", "list_hidden_shapes", "select_shapes", "get_selection",
              "clear_selection", "isolate_selection", "restore_visibility_snapshot", "get_last_shape_equivalence",
              "compare_shape_equivalence"})
            set.insert(QStringLiteral("geometry.transform.") + QLatin1String(name));
        return set;
    }();
    return names.contains(action);
}

} // namespace TransformArgumentRows

// Built once. Rows are taken from the fourteen family lists in the order given, so the joined
// table keeps that order. Each row that runs the target prologue gets "shapes", "shape",
// "shape_refs" and "shape_ref", in that order, at its end.
const Table& TirvelAutomationService::transformArgumentTable()
{
    static const Table table = [] {
        Table joined;
        for (Table (*rows)() :
             {&TransformArgumentRows::sceneQueries, &TransformArgumentRows::shapeQueries,
              &TransformArgumentRows::curveEdits, &TransformArgumentRows::healing, &TransformArgumentRows::nurbsEdits,
              &TransformArgumentRows::surfaces, &TransformArgumentRows::sweepLoft,
              &TransformArgumentRows::primitiveEdits, &TransformArgumentRows::visibility,
              &TransformArgumentRows::displayAttributes, &TransformArgumentRows::deleteRenameGroup,
              &TransformArgumentRows::patterns, &TransformArgumentRows::solidFeatures, &TransformArgumentRows::rigid}) {
            for (ActionArguments& row : rows()) {
                if (!TransformArgumentRows::answeredBeforePrologue(row.action)) {
                    for (const KeyRule& target : {stringArray(QStringLiteral("shapes")), string(QStringLiteral("shape")),
                                                  stringArray(QStringLiteral("shape_refs")),
                                                  string(QStringLiteral("shape_ref"))}) {
                        // A key the row already declares is not added again, so the family's own
                        // rule for that key stays. For example, a row with its own "shape" rule
                        // gains only the other three keys.
                        bool listed = false;
                        for (const KeyRule& key : row.keys)
                            listed = listed || key.key == target.key;
                        if (!listed)
                            row.keys.push_back(target);
                    }
                }
                joined.push_back(std::move(row));
            }
        }
        return joined;
    }();
    return table;
}

// Runs the transform families' readings in the same order as the table and returns the first
// refusal that is not empty. When every reading answers empty, it answers empty too, so one action
// gets its own family's refusal.
QString TirvelParameterReaders::transform(const QString& action, const QVariantMap& args)
{
    using namespace TransformArgumentRows;
    for (QString (*reading)(const QString&, const QVariantMap&) :
         {&sceneQueriesReading, &shapeQueriesReading, &curveEditsReading, &healingReading, &nurbsEditsReading,
          &surfacesReading, &sweepLoftReading, &primitiveEditsReading, &visibilityReading, &displayAttributesReading,
          &deleteRenameGroupReading, &patternsReading, &solidFeaturesReading, &rigidReading}) {
        const QString refusal = reading(action, args);
        if (!refusal.isEmpty())
            return refusal;
    }
    return QString();
}
