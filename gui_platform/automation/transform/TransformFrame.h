#pragma once
// The frame every "geometry.transform." body runs in: the call (action, arguments, the four
// target arguments as read, the target list the prologue resolved, the two result builders)
// and the shape helpers the bodies share. Internal to the automation folder: not exported.
//
// A family of bodies lives in its own source of this folder and hands the frame its table of
// action names and bodies (the Transform*Bodies functions below); the frame keeps the order in
// which names are tested, the place of the target prologue and of the target check.

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <TDF_Label.hxx>
#include <TopoDS_Shape.hxx>

#include <utility>
#include <vector>

class PythonCommandManager;
class TirvelAutomationService;

class TransformCall
{
public:
    TransformCall(TirvelAutomationService& service, const QString& action, const QVariantMap& args);

    const QString& action() const { return m_action; }
    const QVariantMap& args() const { return m_args; }

    // The four target arguments as read before any body runs ("shapes" and "shape_refs" as
    // trimmed lists without blanks, "shape" and "shape_ref" trimmed).
    const QStringList& shapesArgument() const { return m_shapes; }
    const QString& shapeArgument() const { return m_shape; }
    const QStringList& shapeRefsArgument() const { return m_shapeRefs; }
    const QString& shapeRefArgument() const { return m_shapeRef; }
    bool hasTargetArgument() const;
    // The one shape an action on a single named shape works on: "shape", else the first of
    // "shapes"; empty without either (references do not name it).
    QString namedTarget() const;
    // Names as passed win over references; references resolve to top-level shapes only.
    const QStringList& targets() const { return m_targets; }

    // Geometry results over the target list: data plus "status".
    QVariantMap succeed(const QVariantMap& data, const QString& message, const QStringList& resultNames) const;
    // "status" only; an empty name list reports the target list as the result names.
    QVariantMap fail(const QString& code, const QString& message, const QStringList& resultNames = {}) const;
    // The plain refusal of a body that hands the target list on when nothing resolved
    // (references that match no shape): such a body never falls back to the selection.
    QVariantMap noTargetFailure() const;
    // The plain builders of the service.
    QVariantMap success(const QString& message, const QVariantMap& data) const;
    QVariantMap failure(const QString& code, const QString& message) const;
    // The geometry builders of the service with explicit requested names.
    QVariantMap successGeometry(const QString& message, const QVariantMap& data, const QStringList& requestedNames,
                                const QStringList& resultNames) const;
    QVariantMap failureGeometry(const QString& code, const QString& message, const QStringList& requestedNames,
                                const QStringList& resultNames) const;
    QVariantMap geometryStatus(const QStringList& requestedNames, const QStringList& resultNames) const;

    // Argument readings of the service.
    QString requireString(const QString& key) const;
    QStringList requireStringList(const QString& key) const;

    // The service's own scripting object, its isolate/restore snapshot and its selection
    // restore (clears for no names).
    PythonCommandManager& cad() const;
    QHash<QString, bool>& visibilitySnapshot() const;
    bool restoreSelection(const QStringList& names) const;
    // The top-level shape with exactly the trimmed name, else null; the sorted names of the
    // top-level shapes.
    TopoDS_Shape findShapeByExactName(const QString& name) const;
    QStringList collectAllShapeNames() const;
    TirvelAutomationService& service() const { return m_service; }

    // The target prologue: runs once, before "get_shape" and the target check.
    void resolveTargets();

private:
    TirvelAutomationService& m_service;
    const QString& m_action;
    const QVariantMap& m_args;
    QStringList m_shapes;
    QString m_shape;
    QStringList m_shapeRefs;
    QString m_shapeRef;
    QStringList m_targets;
};

using TransformBody = QVariantMap (*)(TransformCall&);
using TransformBodyTable = std::vector<std::pair<const char*, TransformBody>>;

// The bodies of each family, by full action name. A name the frame tests without a body
// answers "NOT_IMPLEMENTED".
const TransformBodyTable& transformSceneQueryBodies();
const TransformBodyTable& transformShapeQueryBodies();
const TransformBodyTable& transformCurveEditBodies();
const TransformBodyTable& transformHealingBodies();
const TransformBodyTable& transformNurbsEditBodies();
const TransformBodyTable& transformSurfaceBodies();
const TransformBodyTable& transformSweepLoftBodies();
const TransformBodyTable& transformPrimitiveEditBodies();
const TransformBodyTable& transformVisibilityBodies();
const TransformBodyTable& transformDisplayAttributeBodies();
const TransformBodyTable& transformDeleteRenameGroupBodies();
const TransformBodyTable& transformPatternBodies();
const TransformBodyTable& transformSolidFeatureBodies();
const TransformBodyTable& transformRigidBodies();

namespace TransformShapes {

// The shape's stored name, trimmed ("Default_Name" for a shape without one); empty for null.
QString shapeNameOf(const TopoDS_Shape& shape);
// The entry of the shape's document label; empty for null or a shape the document lacks.
QString shapeRefOf(const TopoDS_Shape& shape);
// Non-null and not a hidden feature input.
bool isTopLevelShape(const TopoDS_Shape& shape);
// Every current group name, empty ones skipped, untrimmed.
QSet<QString> snapshotGroupNames();

// {"shape": trimmed name} plus "shape_ref" when the name resolves to a labelled shape.
QVariantMap buildShapeRecord(const QString& name);
QVariantList buildShapeRecords(const QStringList& names);
// The group's member names in the group's order, empty names skipped.
QStringList groupMemberShapeNames(const QString& groupName);
// The names (in order) whose shape exists and is hidden / visible; unknown names dropped.
QStringList hiddenShapeNames(const QStringList& names);
QStringList visibleShapeNames(const QStringList& names);
// The group names not in `before`, empty ones skipped, sorted.
QStringList collectNewGroupNames(const QSet<QString>& before);
// The first shape label whose entry equals the trimmed reference exactly; null otherwise.
TDF_Label findLabelByShapeRef(const QString& ref);
TopoDS_Shape shapeByShapeRef(const QString& ref);
bool isNonZeroVector(double x, double y, double z, double tolerance);

} // namespace TransformShapes
