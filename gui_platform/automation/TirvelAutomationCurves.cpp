// The planar curve creation actions: line, circle, rectangle, arc, ellipse and polygon. Both
// forms of a kind take explicit coordinates and create through the same placed method of the
// service's scripting object. The curves report the name the scripting object answered; the
// rectangle adds the creation record with its placement contract.
#include "TirvelAutomationService.h"

#include "PythonCommandManager.h"
#include "TirvelActionResult.h"
#include "TirvelCreationConventions.h"
#include "TirvelCreationParameters.h"

using TirvelCreation::CurveKind;
using TirvelCreation::CurveParameters;

namespace {

// The success and failure messages for one curve kind.
struct CurveTexts
{
    const char* created;
    const char* failed;
};

CurveTexts textsOf(CurveKind kind)
{
    switch (kind) {
    case CurveKind::Line:
        return {"Line created.", "Failed to create line."};
    case CurveKind::Circle:
        return {"Circle created.", "Failed to create circle."};
    case CurveKind::Rectangle:
        return {"Rectangle created.", "Failed to create rectangle."};
    case CurveKind::Arc:
        return {"Arc created.", "Failed to create arc."};
    case CurveKind::Ellipse:
        return {"Ellipse created.", "Failed to create ellipse."};
    case CurveKind::Polygon:
        // Polygon breaks out to the return after the switch, so every path returns a value.
        break;
    }
    return {"Polygon created.", "Failed to create polygon."};
}

// p1, p2 and p3 hold x, y, z in index order. A polygon passes its base point, its second point and
// the edge count.
QString callCreateMethod(PythonCommandManager& cad, CurveKind kind, const CurveParameters& p)
{
    switch (kind) {
    case CurveKind::Line:
        return cad.createLineAt(p.name, p.p1[0], p.p1[1], p.p1[2], p.p2[0], p.p2[1], p.p2[2]);
    case CurveKind::Circle:
        return cad.createCircleAt(p.name, p.x, p.y, p.z, p.radius);
    case CurveKind::Rectangle:
        return cad.createRectangleAt(p.name, p.x, p.y, p.z, p.length, p.width);
    case CurveKind::Arc:
        return cad.createArcAt(p.name, p.p1[0], p.p1[1], p.p1[2], p.p2[0], p.p2[1], p.p2[2], p.p3[0], p.p3[1],
                               p.p3[2]);
    case CurveKind::Ellipse:
        return cad.createEllipseAt(p.name, p.x, p.y, p.z, p.majorRadius, p.minorRadius);
    case CurveKind::Polygon:
        return cad.createPolygonAt(p.name, p.p1[0], p.p1[1], p.p1[2], p.p2[0], p.p2[1], p.p2[2], p.edgeCount);
    }
    // Reached only for a value outside the enumeration.
    return QString();
}

} // namespace

// Reads and validates the arguments, refusing with INVALID_ARGUMENT. It then calls the scripting
// object and treats an empty returned name as SCRIPT_EXECUTION_FAILED, and finally builds the
// reply data.
QVariantMap TirvelAutomationService::createCurve(CurveKind kind, const QString& action, const QVariantMap& args)
{
    CurveParameters parameters;
    QString refusal;
    if (!TirvelCreation::readCurveParameters(kind, args, parameters, &refusal))
        return failureResult(action, QStringLiteral("INVALID_ARGUMENT"), refusal);

    const CurveTexts texts = textsOf(kind);
    // Dereferences m_commandManager, so the service must have a scripting object before any curve
    // action runs.
    const QString returned = callCreateMethod(*m_commandManager, kind, parameters);
    if (returned.isEmpty())
        return failureResult(action, QStringLiteral("SCRIPT_EXECUTION_FAILED"), QString::fromLatin1(texts.failed));

    QVariantMap data;
    if (kind == CurveKind::Rectangle) {
        // Reported under the answered name as it stands: no snapshot, no resolution.
        TirvelCreation::appendPlacementContract(action, args, returned, m_commandManager, data);
    } else {
        // Other curves report the returned name as it stands, without a bounding box or shape_ref.
        data.insert(QStringLiteral("shape_name"), returned);
        // The echoed count is the one read and checked, so it is always at least the minimum.
        if (kind == CurveKind::Polygon)
            data.insert(QStringLiteral("edge_count"), parameters.edgeCount);
    }
    return TirvelActionResult::success(action, QString::fromLatin1(texts.created), data).toVariantMap();
}

// Each run wrapper only fixes the curve kind. Validation, creation and reply are shared in
// createCurve.
QVariantMap TirvelAutomationService::runCreateLine(const QString& action, const QVariantMap& args)
{
    return createCurve(CurveKind::Line, action, args);
}

QVariantMap TirvelAutomationService::runCreateCircle(const QString& action, const QVariantMap& args)
{
    return createCurve(CurveKind::Circle, action, args);
}

QVariantMap TirvelAutomationService::runCreateRectangle(const QString& action, const QVariantMap& args)
{
    return createCurve(CurveKind::Rectangle, action, args);
}

QVariantMap TirvelAutomationService::runCreateArc(const QString& action, const QVariantMap& args)
{
    return createCurve(CurveKind::Arc, action, args);
}

QVariantMap TirvelAutomationService::runCreateEllipse(const QString& action, const QVariantMap& args)
{
    return createCurve(CurveKind::Ellipse, action, args);
}

QVariantMap TirvelAutomationService::runCreatePolygon(const QString& action, const QVariantMap& args)
{
    return createCurve(CurveKind::Polygon, action, args);
}
