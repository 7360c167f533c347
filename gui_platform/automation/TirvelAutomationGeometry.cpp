// Geometry actions: the import and export the service runs itself, the routing of the
// creation actions to their handlers, and the shape status every geometry result reports
// (the routines themselves live in AutomationShapeStatus, shared with the other handlers).
#include "TirvelAutomationService.h"

#include "AutomationShapeStatus.h"
#include "PythonCommandManager.h"
#include "PythonFileManager.h"
#include "TirvelActionResult.h"

namespace {

using Handler = QVariantMap (TirvelAutomationService::*)(const QString&, const QVariantMap&);

} // namespace

// Dispatches one "geometry." action. Import and export run here. Any other name is looked up in
// the route table below, and a name with no matching row fails with "NOT_IMPLEMENTED". Every path
// returns a result map, so the caller never gets an empty answer.
QVariantMap TirvelAutomationService::executeGeometryAction(const QString& action, const QVariantMap& args)
{
    if (action == QLatin1String("geometry.import")) {
        // An empty string from requireString, for whatever reason, ends in INVALID_ARGUMENT before
        // the command manager is called.
        const QString path = requireString(args, QStringLiteral("file_path"));
        if (path.isEmpty())
            return failureResult(action, QStringLiteral("INVALID_ARGUMENT"),
                                 QStringLiteral("Geometry import requires file_path."));
        // A named command of this service's scripting object, so "edit.undo" reaches it.
        if (!m_commandManager->executeCommand(QStringLiteral("ImportGeometry"),
                                              QVariantMap{{QStringLiteral("filePath"), path}}))
            return failureResult(action, QStringLiteral("SCRIPT_EXECUTION_FAILED"),
                                 QStringLiteral("Geometry import failed."));
        // The reply echoes the path exactly as the caller gave it; unlike export, import reports
        // no normalised form.
        return TirvelActionResult::success(action, QStringLiteral("Geometry imported."),
                                           QVariantMap{{QStringLiteral("file_path"), path}})
            .toVariantMap();
    }
    if (action == QLatin1String("geometry.export")) {
        const QString path = requireString(args, QStringLiteral("file_path"));
        if (path.isEmpty())
            return failureResult(action, QStringLiteral("INVALID_ARGUMENT"),
                                 QStringLiteral("Geometry export requires file_path."));
        // The normalised path is taken before the export runs and is what the success reply
        // reports. exportGeometry itself is handed the path as given.
        const QString written = m_fileManager->normalizeExportPath(path);
        if (!m_fileManager->exportGeometry(path))
            return failureResult(action, QStringLiteral("SCRIPT_EXECUTION_FAILED"),
                                 QStringLiteral("Geometry export failed."));
        return TirvelActionResult::success(action, QStringLiteral("Geometry exported."),
                                           QVariantMap{{QStringLiteral("file_path"), written}})
            .toVariantMap();
    }

    // One creation action: its plain name, an optional "_at" variant that is nullptr when the
    // shape has none, and the member handler both names go to.
    struct Route
    {
        const char* plain;
        const char* placed;
        Handler handler;
    };
    // A static table built once. Its 18 plain and placed names are all distinct, so each action
    // matches at most one row, and row order does not change the result.
    static const Route routes[] = {
        {"geometry.create_box", "geometry.create_box_at", &TirvelAutomationService::runCreateBox},
        {"geometry.create_cylinder", "geometry.create_cylinder_at", &TirvelAutomationService::runCreateCylinder},
        {"geometry.create_sphere", "geometry.create_sphere_at", &TirvelAutomationService::runCreateSphere},
        {"geometry.create_cone", "geometry.create_cone_at", &TirvelAutomationService::runCreateCone},
        {"geometry.create_torus", "geometry.create_torus_at", &TirvelAutomationService::runCreateTorus},
        {"geometry.create_plane", nullptr, &TirvelAutomationService::runCreatePlane},
        {"geometry.create_axis", nullptr, &TirvelAutomationService::runCreateAxis},
        {"geometry.create_point", nullptr, &TirvelAutomationService::runCreatePoint},
        {"geometry.create_line", "geometry.create_line_at", &TirvelAutomationService::runCreateLine},
        {"geometry.create_circle", "geometry.create_circle_at", &TirvelAutomationService::runCreateCircle},
        {"geometry.create_rectangle", "geometry.create_rectangle_at", &TirvelAutomationService::runCreateRectangle},
        {"geometry.create_arc", "geometry.create_arc_at", &TirvelAutomationService::runCreateArc},
        {"geometry.create_ellipse", "geometry.create_ellipse_at", &TirvelAutomationService::runCreateEllipse},
        {"geometry.create_bezier", nullptr, &TirvelAutomationService::runCreateBezier},
        {"geometry.create_polygon", "geometry.create_polygon_at", &TirvelAutomationService::runCreatePolygon},
        {"geometry.create_polyhedron", nullptr, &TirvelAutomationService::runCreatePolyhedron},
        {"geometry.create_bspline", nullptr, &TirvelAutomationService::runCreateBSpline},
        {"geometry.create_nurbs_surface_from_control_grid", nullptr, &TirvelAutomationService::runCreateNurbsSurface},
    };
    // A linear scan that checks placed only when it is non-null, so QLatin1String never sees a
    // null name. The handler receives the action string that was requested. For example,
    // "geometry.create_box_at" matches the first row's placed name and calls
    // runCreateBox("geometry.create_box_at", args), so a handler can tell the two forms apart.
    for (const Route& route : routes) {
        if (action == QLatin1String(route.plain) || (route.placed && action == QLatin1String(route.placed)))
            return (this->*route.handler)(action, args);
    }
    // Reached by unknown names and by placed forms that no row declares, such as
    // "geometry.create_plane_at", because the plane row's placed name is nullptr.
    return failureResult(action, QStringLiteral("NOT_IMPLEMENTED"), QStringLiteral("Geometry action is not implemented."));
}

// Builds a success result whose data is the caller's map plus a "status" record. A "status" key
// already in data is replaced, because insert overwrites it.
QVariantMap TirvelAutomationService::successGeometryResult(const QString& action, const QString& message,
                                                           const QVariantMap& data, const QStringList& requestedNames,
                                                           const QStringList& resultNames) const
{
    TirvelActionResult result = TirvelActionResult::success(action, message, data);
    QVariantMap withStatus = data;
    withStatus.insert(QStringLiteral("status"), buildGeometryStatus(requestedNames, resultNames));
    result.setData(withStatus);
    return result.toVariantMap();
}

QVariantMap TirvelAutomationService::failureGeometryResult(const QString& action, const QString& code,
                                                           const QString& message, const QStringList& requestedNames,
                                                           const QStringList& resultNames) const
{
    TirvelActionResult result = TirvelActionResult::failure(action, code, message, false);
    // A failure carries no caller data: its data holds only the "status" record for the requested
    // and resulting names.
    result.setData(QVariantMap{{QStringLiteral("status"), buildGeometryStatus(requestedNames, resultNames)}});
    return result.toVariantMap();
}

QVariantMap TirvelAutomationService::buildGeometryStatus(const QStringList& requestedNames,
                                                         const QStringList& resultNames) const
{
    // Dereferences m_commandManager, so the service must have one whenever a geometry result is
    // built.
    return AutomationShapes::buildGeometryStatus(*m_commandManager, requestedNames, resultNames);
}

QVariantMap TirvelAutomationService::buildShapeStatusRecord(const QString& name) const
{
    // Passes a fresh, default ShapeNameIndex on every call, so nothing is reused from one lookup
    // to the next.
    return AutomationShapes::buildShapeStatusRecord(*m_commandManager, AutomationShapes::ShapeNameIndex(), name);
}

// Returns a null shape for a blank name, an unknown name, or a shape that isHiddenFeatureInput
// flags. Surrounding whitespace is ignored, so "  Box1 " is looked up as "Box1".
TopoDS_Shape TirvelAutomationService::findShapeByExactName(const QString& name) const
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return TopoDS_Shape();
    const TopoDS_Shape shape = AutomationShapes::shapeByName(trimmed);
    if (shape.IsNull() || AutomationShapes::isHiddenFeatureInput(shape))
        return TopoDS_Shape();
    return shape;
}

QStringList TirvelAutomationService::collectAllShapeNames() const
{
    return AutomationShapes::collectAllShapeNames();
}

int TirvelAutomationService::countAllShapes() const
{
    // Builds the full name list just to count it; the size is narrowed to int.
    return static_cast<int>(collectAllShapeNames().size());
}
