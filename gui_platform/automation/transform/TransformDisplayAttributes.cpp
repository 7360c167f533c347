// The transform bodies of the material, enabled state and display mode of one shape. The
// material changes through its command on the service's scripting object (undoable there);
// the enabled flag and the display mode are written straight to the label and go on no
// history. With no viewer (headless) the document still changes.
#include "TransformAttributeQuery.h"
#include "TransformFrame.h"
#include "TransformShapeEditReadings.h"

#include "AttributeCommands.h"
#include "PythonCommandManager.h"
#include "ShapeLabelMgr.h"

namespace {

// The reader never fails, so the only refusals come from queryAttribute: a missing name or a
// missing shape.
QVariantMap getMaterial(TransformCall& call)
{
    return queryAttribute(call, "Material query", "Material retrieved.",
                          [](const TopoDS_Shape& shape, QVariantMap& data, QString&) {
                              data.insert(QStringLiteral("material"),
                                          QString::fromStdString(ShapeLabelMgr::GetInstance()->GetShapeMaterial(shape)));
                              return true;
                          });
}

QVariantMap setMaterial(TransformCall& call)
{
    // Checks run in this order: name, then material, then shape. A missing material is therefore
    // reported even for a shape that does not exist.
    const QString name = call.namedTarget();
    if (name.isEmpty())
        return call.fail(QStringLiteral("INVALID_ARGUMENT"), QStringLiteral("Material transform requires shape."));
    const QString material = TransformReadings::readDisplayAttributes(call.args()).material;
    if (material.isEmpty())
        return call.fail(QStringLiteral("INVALID_ARGUMENT"), QStringLiteral("Material name is required."), {name});
    const TopoDS_Shape shape = call.findShapeByExactName(name);
    if (shape.IsNull())
        return call.fail(QStringLiteral("SHAPE_NOT_FOUND"), QStringLiteral("Material transform requires an existing shape."),
                         {name});
    // The command takes a list of shape names, even for a single shape.
    const QVariantMap parameters{{QStringLiteral("shapes"), QStringList{name}}, {QStringLiteral("material"), material}};
    if (!call.cad().executeCommand(QStringLiteral("Material"), parameters))
        return call.fail(QStringLiteral("SCRIPT_EXECUTION_FAILED"), QStringLiteral("Material transform failed."), {name});
    // The dispatcher's naming step may have renamed the shape it took as the command's primary
    // shape; the caller named this one and keeps that name.
    if (!ShapeLabelMgr::GetInstance()->SetShapeName(&shape, name.toStdString()))
        return call.fail(QStringLiteral("SCRIPT_EXECUTION_FAILED"),
                         QStringLiteral("Material transform completed but original shape name could not be restored."),
                         {name});
    // Reports the name the caller gave, which the step above has just written back to the shape.
    return call.succeed({{QStringLiteral("shape"), name}, {QStringLiteral("material"), material}},
                        QStringLiteral("Material transform completed."), {name});
}

QVariantMap getEnabled(TransformCall& call)
{
    return queryAttribute(call, "Enabled-state query", "Enabled state retrieved.",
                          [](const TopoDS_Shape& shape, QVariantMap& data, QString&) {
                              data.insert(QStringLiteral("enabled"), ShapeLabelMgr::GetInstance()->GetIsShapeEnabled(shape));
                              return true;
                          });
}

QVariantMap enableShape(TransformCall& call)
{
    const QString name = call.namedTarget();
    if (name.isEmpty())
        return call.fail(QStringLiteral("INVALID_ARGUMENT"), QStringLiteral("Enable-shape transform requires shape."));
    // The flag is read before the lookup, and it is written even if the shape already holds that
    // value.
    const bool enabled = TransformReadings::readDisplayAttributes(call.args()).enabled;
    const TopoDS_Shape shape = call.findShapeByExactName(name);
    // The failure message lists every shape name in the document, so its length grows with the
    // document.
    if (shape.IsNull())
        return call.fail(QStringLiteral("SHAPE_NOT_FOUND"),
                         QStringLiteral("Enable-shape transform failed: requested [%1], available [%2].")
                             .arg(name, call.collectAllShapeNames().join(QStringLiteral(", "))),
                         {name});
    // Written straight to the label, so no undo entry is made; the refresh that follows updates
    // the viewer when one exists.
    ShapeLabelMgr::GetInstance()->SetIsShapeEnabled(shape, enabled);
    RefreshShapeAttributesInViewer(shape);
    return call.succeed({{QStringLiteral("shape"), name}, {QStringLiteral("enabled"), enabled}},
                        QStringLiteral("Enable-shape transform completed."), {name});
}

QVariantMap getDisplayMode(TransformCall& call)
{
    return queryAttribute(call, "Display-mode query", "Display mode retrieved.",
                          [](const TopoDS_Shape& shape, QVariantMap& data, QString&) {
                              // Normalised by trimming and lower-casing, so a stored " Wireframe"
                              // reads as "wireframe" and sets is_wireframe.
                              const QString mode =
                                  QString::fromStdString(ShapeLabelMgr::GetInstance()->GetShapeDisplayMode(shape))
                                      .trimmed()
                                      .toLower();
                              data.insert(QStringLiteral("mode"), mode);
                              data.insert(QStringLiteral("is_wireframe"), mode == QLatin1String("wireframe"));
                              return true;
                          });
}

QVariantMap setDisplayMode(TransformCall& call)
{
    const QString name = call.namedTarget();
    if (name.isEmpty())
        return call.fail(QStringLiteral("INVALID_ARGUMENT"), QStringLiteral("Display-mode transform requires shape."));
    // The mode is judged before the shape is looked up.
    const QString mode = TransformReadings::readDisplayAttributes(call.args()).mode;
    // Any value other than the two modes named in the message is refused, before the shape is
    // looked up.
    if (!TransformReadings::isDisplayMode(mode))
        return call.fail(QStringLiteral("INVALID_ARGUMENT"), QStringLiteral("Display mode must be surface or wireframe."),
                         {name});
    const TopoDS_Shape shape = call.findShapeByExactName(name);
    if (shape.IsNull())
        return call.fail(QStringLiteral("SHAPE_NOT_FOUND"),
                         QStringLiteral("Display-mode transform requires an existing shape."), {name});
    // Written straight to the label, outside any history.
    ShapeLabelMgr::GetInstance()->SetShapeDisplayMode(shape, mode.toStdString());
    RefreshShapeAttributesInViewer(shape);
    return call.succeed({{QStringLiteral("shape"), name},
                         {QStringLiteral("mode"), mode},
                         {QStringLiteral("is_wireframe"), mode == QLatin1String("wireframe")}},
                        QStringLiteral("Display-mode transform completed."), {name});
}

} // namespace

// Get and set pairs for the three attributes; the three getters all go through queryAttribute.
const TransformBodyTable& transformDisplayAttributeBodies()
{
    static const TransformBodyTable table{
        {"geometry.transform.get_material", &getMaterial},
        {"geometry.transform.set_material", &setMaterial},
        {"geometry.transform.get_enabled", &getEnabled},
        {"geometry.transform.enable_shape", &enableShape},
        {"geometry.transform.get_display_mode", &getDisplayMode},
        {"geometry.transform.set_display_mode", &setDisplayMode},
    };
    return table;
}
