// Argument blocks of the attribute commands (one shape each: the first name, else the first
// selected shape) and of the group command. "Delete" is built by the frame and only passes.

#include "ScriptingDispatch.h"

#include "AttributeCommands.h"
#include "GroupCommand.h"

#include <QColor>

namespace ScriptingDispatch {

namespace {

// The first listed name, else the first selected shape; null (after the messages) when none.
TopoDS_Shape firstShape(Call& call, QString* missingName)
{
    // Only the first listed name is used; any further names are ignored.
    const QStringList list = names(call.args);
    if (!list.isEmpty()) {
        const TopoDS_Shape shape = shapeByName(list.first());
        // A listed name that cannot be resolved does not fall back to the selection. The name is
        // reported through missingName and the null shape is returned.
        if (shape.IsNull()) {
            qDebug() << qUtf8Printable(call.name + QStringLiteral(": shape not found")) << list.first();
            *missingName = list.first();
        }
        return shape;
    }
    const std::vector<TopoDS_Shape> selected = selection();
    // With no names and an empty selection, missingName stays empty; that is how enableShapeBlock
    // tells the two failures apart.
    if (selected.empty()) {
        qDebug() << qUtf8Printable(call.name + QStringLiteral(": no shapes"));
        return TopoDS_Shape();
    }
    return selected.front();
}

bool visibilityBlock(Call& call)
{
    // Visibility defaults to shown when the flag is absent.
    const bool visible = flag(call.args, QStringLiteral("visible"), true);
    QString missing;
    const TopoDS_Shape target = firstShape(call, &missing);
    if (target.IsNull())
        return false;
    // The target is handed over only when the call's command is a ShapeVisibilityCommand; once a
    // shape has resolved, the block returns true either way.
    if (auto* command = commandAs<ShapeVisibilityCommand>(call))
        command->SetTarget(target, visible);
    return true;
}

bool transparencyBlock(Call& call)
{
    const double value = number(call.args, QStringLiteral("value"), 0.0);
    QString missing;
    const TopoDS_Shape target = firstShape(call, &missing);
    if (target.IsNull())
        return false;
    if (auto* command = commandAs<ShapeTransparencyCommand>(call))
        command->SetTarget(target, value);
    return true;
}

bool colorBlock(Call& call)
{
    // Each channel defaults to 1.0 and alpha is fixed at 1.0, so giving only r = 0.5 yields the
    // colour (0.5, 1.0, 1.0), and giving no channels yields white.
    const QColor color = QColor::fromRgbF(float(number(call.args, QStringLiteral("r"), 1.0)),
                                          float(number(call.args, QStringLiteral("g"), 1.0)),
                                          float(number(call.args, QStringLiteral("b"), 1.0)), 1.0f);
    QString missing;
    const TopoDS_Shape target = firstShape(call, &missing);
    if (target.IsNull())
        return false;
    if (auto* command = commandAs<ShapeColorCommand>(call))
        command->SetTarget(target, color);
    return true;
}

bool materialBlock(Call& call)
{
    // The "material" key is read first and "name" only when "material" is empty, so a call giving
    // both uses "material".
    QString material = text(call.args, QStringLiteral("material"));
    if (material.isEmpty())
        material = text(call.args, QStringLiteral("name"));
    // The material check comes before the shape lookup, so an empty material fails without
    // touching the selection.
    if (material.isEmpty()) {
        qDebug() << "Material: material empty";
        return false;
    }
    QString missing;
    const TopoDS_Shape target = firstShape(call, &missing);
    if (target.IsNull())
        return false;
    if (auto* command = commandAs<ShapeMaterialCommand>(call))
        command->SetTarget(target, material);
    return true;
}

bool enableShapeBlock(Call& call)
{
    const bool enabled = flag(call.args, QStringLiteral("enabled"), true);
    QString missing;
    const TopoDS_Shape target = firstShape(call, &missing);
    if (target.IsNull()) {
        // With no names and nothing selected, the detail is "EnableShape: no-shapes"; with a
        // listed name "Box1" that is not found, it is "EnableShape: resolve-shape-failed:Box1".
        // The detail is written only when the call carries a place for it.
        if (call.lastErrorDetail) {
            *call.lastErrorDetail = missing.isEmpty() && names(call.args).isEmpty()
                                        ? QStringLiteral("EnableShape: no-shapes")
                                        : QStringLiteral("EnableShape: resolve-shape-failed:%1").arg(missing);
        }
        return false;
    }
    if (auto* command = commandAs<ShapeEnabledCommand>(call))
        command->SetTarget(target, enabled);
    return true;
}

bool makeGroupBlock(Call& call)
{
    std::vector<TopoDS_Shape> targets;
    // Unlike the single-shape blocks, the group passes every listed name to strictShapes along
    // with a message for each of its two failure cases; on failure the command gets no shapes.
    if (!strictShapes(names(call.args), "MakeGroup: shape not found", "MakeGroup: no shapes", targets))
        return false;
    if (auto* command = commandAs<MakeGroupCommand>(call))
        command->SetShapes(std::move(targets));
    return true;
}

// Delete takes no arguments here, so any arguments pass.
bool deleteBlock(Call&) { return true; }

} // namespace

void addAttributeBlocks(Tables& tables)
{
    // Each entry binds the command name a script uses to the block that prepares that command's
    // arguments.
    tables.blocks.insert({
        {QStringLiteral("Visibility"), visibilityBlock},
        {QStringLiteral("Transparency"), transparencyBlock},
        {QStringLiteral("Color"), colorBlock},
        {QStringLiteral("Material"), materialBlock},
        {QStringLiteral("EnableShape"), enableShapeBlock},
        {QStringLiteral("MakeGroup"), makeGroupBlock},
        {QStringLiteral("Delete"), deleteBlock},
    });
}

} // namespace ScriptingDispatch
