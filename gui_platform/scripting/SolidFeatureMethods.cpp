// The sew, shell, draft and offset slots of the scripting object, and the snapshot road that
// the feature and surface slots share: one named command, its result found by what it added.

#include "PythonCommandManager.h"

#include "ScriptingDispatch.h"
#include "SarnTopGUIManager.h"
#include "ShapeDocMgr.h"
#include "ShapeLabelMgr.h"
#include "ShapeLabelSnapshot.h"

#include <Standard_Failure.hxx>
#include <TDocStd_Document.hxx>

namespace ScriptingDispatch {

// The snapshot has to be taken before executeCommand, so that the labels the command adds are
// recognised as new. Taken afterwards, the lookup would fall back to the selection or the greatest
// tag. Returns an empty string when the command fails, otherwise the resolved name.
QString runSnapshotCommand(PythonCommandManager& manager, const QString& command, const QVariantMap& args,
                           const QString& name, const QString& fallback, bool logResult)
{
    const ShapeLabelSnapshot before = ShapeLabelSnapshots::collectShapeLabelEntries();
    const bool ok = manager.executeCommand(command, args);
    if (logResult)
        qDebug() << qUtf8Printable(QStringLiteral("executeCommand('%1') returned:").arg(command)) << ok;
    if (!ok)
        return QString();
    return ShapeLabelSnapshots::resolveCommandResultName(before, name, fallback);
}

bool replaceShapeOnLabel(PythonCommandManager* owner, const QString& stepName, const TDF_Label& label,
                         const TopoDS_Shape& shape, const std::string& name, const std::string& displayMode)
{
    const Handle(TDocStd_Document) doc = ShapeDocMgr::GetInstance()->GetDoc();
    if (doc.IsNull() || label.IsNull() || shape.IsNull())
        return false;
    // The link, the name and the display mode are changed in one document transaction, so they
    // commit or abort together.
    const bool replaced = runOwnedChange(owner, stepName, [&] {
        ShapeLabelMgr* labels = ShapeLabelMgr::GetInstance();
        try {
            doc->NewCommand();
            labels->ConnectShapeAndLable(shape, label);
            if (!name.empty())
                labels->SetShapeName(&shape, name);
            labels->SetShapeDisplayMode(shape, displayMode);
            doc->CommitCommand();
        } catch (...) {
            try {
                if (doc->HasOpenCommand())
                    doc->AbortCommand();
            } catch (const Standard_Failure&) {
                // The false result reports the failure.
            }
            return false;
        }
        return true;
    });
    if (!replaced)
        return false;
    // The tree and viewer are refreshed only after a successful change.
    SarnTopGUIManager::GetInstance()->UpdateGeometryTreeAndViewer();
    return true;
}

} // namespace ScriptingDispatch

using ScriptingDispatch::runSnapshotCommand;

QString PythonCommandManager::sewShapes(QString name, QStringList shapes, double tolerance, bool strictValidation)
{
    const QVariantMap args{
        {"name", name}, {"shapes", shapes}, {"tolerance", tolerance}, {"strictValidation", strictValidation}};
    // Only Sew logs the executeCommand result. Sew_Success is returned when neither a shape name
    // nor a requested name is available.
    return runSnapshotCommand(*this, QStringLiteral("Sew"), args, name, QStringLiteral("Sew_Success"), true);
}

QString PythonCommandManager::shellShapes(QString name, QStringList shapes, double thickness)
{
    // The three-argument form is the four-argument one with an empty face list.
    return shellShapes(name, shapes, thickness, QVariantList());
}

QString PythonCommandManager::shellShapes(QString name, QStringList shapes, double thickness, QVariantList faceIndices)
{
    QVariantMap args{{"name", name}, {"shapes", shapes}, {"thickness", thickness}};
    // Without a list the command shells with no face removed.
    if (!faceIndices.isEmpty())
        args.insert(QStringLiteral("faceIndices"), faceIndices);
    return runSnapshotCommand(*this, QStringLiteral("Shell"), args, name, QStringLiteral("Shell_Success"), false);
}

QString PythonCommandManager::draftShapes(QString name, QStringList shapes, double angleDeg, double baseX,
                                          double baseY, double baseZ, double dirX, double dirY, double dirZ)
{
    const QVariantMap args{{"name", name},   {"shapes", shapes}, {"angleDeg", angleDeg},
                           {"baseX", baseX}, {"baseY", baseY},   {"baseZ", baseZ},
                           {"dirX", dirX},   {"dirY", dirY},     {"dirZ", dirZ}};
    return runSnapshotCommand(*this, QStringLiteral("Draft"), args, name, QStringLiteral("Draft_Success"), false);
}

QString PythonCommandManager::offsetShape(QString name, QString shapeName, double distance)
{
    // One name, even an empty one: the command never falls back to the selection for it.
    const QVariantMap args{{"name", name}, {"shapes", QStringList{shapeName}}, {"distance", distance}};
    return runSnapshotCommand(*this, QStringLiteral("Offset"), args, name, QStringLiteral("Offset_Success"), false);
}
