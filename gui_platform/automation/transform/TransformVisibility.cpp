// The transform bodies of the visibility, transparency and colour of one shape. The queries
// read the label; the changes run the attribute commands on the service's own scripting
// object, so that the service's "edit.undo" reverts them and a recording writes them down.
#include "TransformAttributeQuery.h"
#include "TransformFrame.h"
#include "TransformShapeEditReadings.h"

#include "PythonCommandManager.h"
#include "ShapeLabelMgr.h"

namespace {

// A change: the command finds the shape by name itself (hidden feature inputs too) and runs
// only when it can; the data echo what was sent.
QVariantMap change(TransformCall& call, const char* words, const char* command, QVariantMap values)
{
    // A blank target refuses with INVALID_ARGUMENT before any command runs.
    const QString name = call.namedTarget();
    const QString operation = QLatin1String(words);
    if (name.isEmpty())
        return call.fail(QStringLiteral("INVALID_ARGUMENT"), operation + QStringLiteral(" requires shape."));
    // The parameters add the single target name under "shapes". The echoed values get "shape"
    // instead.
    QVariantMap parameters = values;
    parameters.insert(QStringLiteral("shapes"), QStringList{name});
    // A command that does not run fails, and the shape name is passed along with the failure.
    if (!call.cad().executeCommand(QLatin1String(command), parameters))
        return call.fail(QStringLiteral("SCRIPT_EXECUTION_FAILED"), operation + QStringLiteral(" failed."), {name});
    values.insert(QStringLiteral("shape"), name);
    return call.succeed(values, operation + QStringLiteral(" completed."), {name});
}

QVariantMap getVisibility(TransformCall& call)
{
    // The visibility lookup cannot fail, so the lambda always answers true.
    return queryAttribute(call, "Visibility query", "Visibility retrieved.",
                 [](const TopoDS_Shape& shape, QVariantMap& data, QString&) {
                     data.insert(QStringLiteral("visible"), ShapeLabelMgr::GetInstance()->GetShapeVisibilty(shape));
                     return true;
                 });
}

QVariantMap setVisibility(TransformCall& call)
{
    // Absent arguments take the defaults of readAttributeValues; for colour that is 1.0 for r, g
    // and b.
    const TransformReadings::AttributeValues values = TransformReadings::readAttributeValues(call.args());
    return change(call, "Visibility transform", "Visibility", {{QStringLiteral("visible"), values.visible}});
}

QVariantMap getTransparency(TransformCall& call)
{
    return queryAttribute(call, "Transparency query", "Transparency retrieved.",
                 [](const TopoDS_Shape& shape, QVariantMap& data, QString&) {
                     data.insert(QStringLiteral("value"), ShapeLabelMgr::GetInstance()->GetShapeTransparent(shape));
                     return true;
                 });
}

QVariantMap setTransparency(TransformCall& call)
{
    const TransformReadings::AttributeValues values = TransformReadings::readAttributeValues(call.args());
    return change(call, "Transparency transform", "Transparency", {{QStringLiteral("value"), values.transparency}});
}

QVariantMap getColor(TransformCall& call)
{
    // The only query here that can fail: when the label manager returns no colour, the failure
    // text is set and the lambda answers false.
    return queryAttribute(call, "Color query", "Color retrieved.", [](const TopoDS_Shape& shape, QVariantMap& data, QString& failure) {
        double r = 0.0, g = 0.0, b = 0.0;
        if (!ShapeLabelMgr::GetInstance()->GetShapeColor(shape, r, g, b)) {
            failure = QStringLiteral("Failed to get shape color.");
            return false;
        }
        data.insert(QStringLiteral("r"), r);
        data.insert(QStringLiteral("g"), g);
        data.insert(QStringLiteral("b"), b);
        return true;
    });
}

QVariantMap setColor(TransformCall& call)
{
    const TransformReadings::AttributeValues values = TransformReadings::readAttributeValues(call.args());
    return change(call, "Color transform", "Color",
                  {{QStringLiteral("r"), values.r}, {QStringLiteral("g"), values.g}, {QStringLiteral("b"), values.b}});
}

} // namespace

const TransformBodyTable& transformVisibilityBodies()
{
    // Maps each full action name to its query or change body. Built once.
    static const TransformBodyTable table{
        {"geometry.transform.get_visibility", &getVisibility},
        {"geometry.transform.set_visibility", &setVisibility},
        {"geometry.transform.get_transparency", &getTransparency},
        {"geometry.transform.set_transparency", &setTransparency},
        {"geometry.transform.get_color", &getColor},
        {"geometry.transform.set_color", &setColor},
    };
    return table;
}
