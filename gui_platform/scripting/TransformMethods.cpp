// The transform slots of the scripting object. Rotate, scale, mirror and slice run their
// command objects as owned steps of this object's history, so that its undo reverts them and
// reaches everything before them; split runs the named command, which enters the history too.

#include "PythonCommandManager.h"

#include "OvraSelectionMgr.h"
#include "ScriptingDispatch.h"
#include "ShapeLabelMgr.h"
#include "ShapeLabelSnapshot.h"
#include "SliceSplitCommands.h"
#include "TransformCommands.h"

#include <QDebug>

#include <cmath>
#include <memory>

#include <gp_Ax2.hxx>
#include <gp_Dir.hxx>
#include <gp_Trsf.hxx>
#include <gp_Vec.hxx>

namespace {

// Lower bound for the squared axis or normal length in rotate, mirror and slice, and for the
// factor's absolute value in scale.
constexpr double kSmallestNormal = 2.2250738585072014e-308;

// The named shapes that exist (missing ones skipped with a line); no names at all take the
// selection.
std::vector<TopoDS_Shape> targetsOf(const PythonCommandManager& manager, const QStringList& shapes, const char* slot,
                                    const char* what)
{
    std::vector<TopoDS_Shape> targets;
    // Only an empty name list falls back to the selection; a non-empty list whose names all miss
    // gives no targets.
    if (shapes.isEmpty()) {
        targets = OvraSelectionMgr::GetInstance()->GetshapeListNoptr();
    } else {
        for (const QString& name : shapes) {
            const TopoDS_Shape shape = manager.getShapeByName(name);
            if (shape.IsNull())
                qDebug() << qUtf8Printable(QString::fromLatin1(slot) + QStringLiteral(": shape not found:")) << name;
            else
                targets.push_back(shape);
        }
    }
    if (targets.empty())
        qDebug() << qUtf8Printable(QStringLiteral("%1: no shapes to %2").arg(QString::fromLatin1(slot), QString::fromLatin1(what)));
    return targets;
}

// Runs a checked command as an owned step; the resolved name, or "" when it ended with another
// status than 0.
QString runInPlace(PythonCommandManager& owner, std::unique_ptr<IUICommand> command, const QString& name,
                   const char* fallback)
{
    // The label snapshot is taken before the run, so the result name can be found from the labels
    // that differ afterwards.
    const ShapeLabelSnapshot before = ShapeLabelSnapshots::collectShapeLabelEntries();
    // Ownership moves to the owner's history; a failed run gives an empty string without resolving
    // any name.
    if (!ScriptingDispatch::runOwnedCommand(&owner, std::move(command)))
        return QString();
    return ShapeLabelSnapshots::resolveCommandResultName(before, name, QString::fromLatin1(fallback));
}

} // namespace

QString PythonCommandManager::rotateShapes(QString name, QStringList shapes, double angleDeg, double axisX,
                                           double axisY, double axisZ, double baseX, double baseY, double baseZ)
{
    qDebug() << "rotateShapes called with name:" << name << "shapes:" << shapes << "angleDeg:" << angleDeg
             << "axis:" << axisX << axisY << axisZ << "base:" << baseX << baseY << baseZ;
    const std::vector<TopoDS_Shape> targets = targetsOf(*this, shapes, "rotateShapes", "rotate");
    if (targets.empty())
        return QString();
    const gp_Vec axis(axisX, axisY, axisZ);
    // A near-zero axis is refused here before gp_Dir is built from it.
    if (axis.SquareMagnitude() < kSmallestNormal) {
        qDebug() << "rotateShapes: invalid axis direction";
        return QString();
    }
    auto command = std::make_unique<RotateObjectCommand>();
    command->SetShapes(targets);
    // Degrees become radians here, so 90 becomes about 1.5708.
    command->SetRotation(gp_Pnt(baseX, baseY, baseZ), gp_Dir(axis), angleDeg * 3.141592653589793 / 180.0);
    // A command that cannot execute is dropped before it enters the history, and the slot returns
    // an empty string.
    if (!command->CanExecute())
        return QString();
    return runInPlace(*this, std::move(command), name, "Rotate_Success");
}

QString PythonCommandManager::scaleShapes(QString name, QStringList shapes, double factor, double baseX, double baseY,
                                          double baseZ)
{
    qDebug() << "scaleShapes called with name:" << name << "shapes:" << shapes << "factor:" << factor
             << "base:" << baseX << baseY << baseZ;
    const std::vector<TopoDS_Shape> targets = targetsOf(*this, shapes, "scaleShapes", "scale");
    if (targets.empty())
        return QString();
    // Only a factor near zero is refused; a negative factor such as -1 passes.
    if (std::abs(factor) < kSmallestNormal) {
        qDebug() << "scaleShapes: invalid factor";
        return QString();
    }
    auto command = std::make_unique<ScaleObjectCommand>();
    command->SetShapes(targets);
    command->SetScale(gp_Pnt(baseX, baseY, baseZ), factor);
    if (!command->CanExecute())
        return QString();
    return runInPlace(*this, std::move(command), name, "Scale_Success");
}

// Returns the names of the mirrored copies rather than one resolved name, and takes no requested
// name.
QStringList PythonCommandManager::mirrorShapes(QStringList shapes, double baseX, double baseY, double baseZ,
                                               double dirX, double dirY, double dirZ)
{
    const std::vector<TopoDS_Shape> targets = targetsOf(*this, shapes, "mirrorShapes", "mirror");
    if (targets.empty())
        return QStringList();
    const gp_Vec normal(dirX, dirY, dirZ);
    if (normal.SquareMagnitude() < kSmallestNormal) {
        qDebug() << "mirrorShapes: invalid normal";
        return QStringList();
    }
    gp_Trsf mirror;
    mirror.SetMirror(gp_Ax2(gp_Pnt(baseX, baseY, baseZ), gp_Dir(normal)));
    auto command = std::make_unique<MirrorCommand>();
    command->SetShapes(targets);
    command->SetMirrorTransform(mirror);
    if (!command->CanExecute())
        return QStringList();
    // The history keeps the command alive, so its results can be read after the run.
    MirrorCommand* run = command.get();
    if (!ScriptingDispatch::runOwnedCommand(this, std::move(command)))
        return QStringList();
    QStringList names;
    // Only results that carry a label name are listed, so the list can be shorter than the result
    // shapes.
    for (const TopoDS_Shape& copy : run->GetResultShapes()) {
        const std::string copyName = ShapeLabelMgr::GetInstance()->GetShapeName(&copy);
        if (!copyName.empty())
            names.append(QString::fromStdString(copyName));
    }
    return names;
}

QString PythonCommandManager::sliceShapes(QString name, QStringList shapes, double baseX, double baseY, double baseZ,
                                          double dirX, double dirY, double dirZ)
{
    qDebug() << "sliceShapes called with name:" << name << "shapes:" << shapes << "base:" << baseX << baseY << baseZ
             << "dir:" << dirX << dirY << dirZ;
    const std::vector<TopoDS_Shape> targets = targetsOf(*this, shapes, "sliceShapes", "slice");
    if (targets.empty())
        return QString();
    const gp_Vec normal(dirX, dirY, dirZ);
    if (normal.SquareMagnitude() < kSmallestNormal) {
        qDebug() << "sliceShapes: invalid normal";
        return QString();
    }
    auto command = std::make_unique<SliceObjectCommand>();
    command->SetShapes(targets);
    command->SetSlicePlane(gp_Pnt(baseX, baseY, baseZ), gp_Dir(normal));
    if (!command->CanExecute())
        return QString();
    return runInPlace(*this, std::move(command), name, "Slice_Success");
}

QString PythonCommandManager::splitShapes(QString name, QStringList shapes, double baseX, double baseY, double baseZ,
                                          double dirX, double dirY, double dirZ)
{
    // Unlike the other slots here, the direction is passed raw in the map to the Split command, so
    // checking the normal is left to that command's argument handling.
    const QVariantMap args{{"name", name},   {"shapes", shapes}, {"baseX", baseX}, {"baseY", baseY},
                           {"baseZ", baseZ}, {"dirX", dirX},     {"dirY", dirY},   {"dirZ", dirZ}};
    // The snapshot is taken before the command runs, so the name can be resolved from the labels
    // it adds.
    const ShapeLabelSnapshot before = ShapeLabelSnapshots::collectShapeLabelEntries();
    if (!executeCommand(QStringLiteral("Split"), args))
        return QString();
    return ShapeLabelSnapshots::resolveCommandResultName(before, name, QStringLiteral("Split_Success"));
}
