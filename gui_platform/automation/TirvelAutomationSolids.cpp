// The solid primitive creation actions: box, cylinder, sphere, cone and torus, plain and
// placed ("_at"). Each creates through the service's scripting object (so the creation is on
// its history), then finds the name the document gave the new solid and reports where it is.
#include "TirvelAutomationService.h"

#include "AutomationShapeStatus.h"
#include "PythonCommandManager.h"
#include "TirvelActionResult.h"
#include "TirvelCreationConventions.h"
#include "TirvelCreationParameters.h"
#include "TorousShapeParaCreator.h"

#include <string>

using TirvelCreation::SolidKind;
using TirvelCreation::SolidParameters;

namespace {

// The three messages of one kind: success, failed creation, and a solid that exists but whose name
// could not be found.
struct SolidTexts
{
    const char* created;
    const char* failed;
    const char* unresolved;
};

// Torus breaks out of the switch and falls to the final return, so that return also answers any
// kind value outside the listed cases.
SolidTexts textsOf(SolidKind kind)
{
    switch (kind) {
    case SolidKind::Box:
        return {"Box created.", "Failed to create box.",
                "Box was created but its shape name could not be resolved from the scene."};
    case SolidKind::Cylinder:
        return {"Cylinder created.", "Failed to create cylinder.",
                "Cylinder was created but its shape name could not be resolved from the scene."};
    case SolidKind::Sphere:
        return {"Sphere created.", "Failed to create sphere.",
                "Sphere was created but its shape name could not be resolved from the scene."};
    case SolidKind::Cone:
        return {"Cone created.", "Failed to create cone.",
                "Cone was created but its shape name could not be resolved from the scene."};
    case SolidKind::Torus:
        break;
    }
    return {"Torus created.", "Failed to create torus.",
            "Torus was created but its shape name could not be resolved from the scene."};
}

// The scripting call of the kind's plain or placed form; the name it answers, empty on failure.
QString callCreateMethod(PythonCommandManager& cad, SolidKind kind, const SolidParameters& p)
{
    // The kind picks the scripting method, and p.placed picks its "_at" form, which adds x, y and
    // z. The plain cylinder passes no angle, and the plain torus passes none of its three angles.
    switch (kind) {
    case SolidKind::Box:
        return p.placed ? cad.createBoxAt(p.name, p.x, p.y, p.z, p.length, p.width, p.height)
                        : cad.createBox(p.name, p.length, p.width, p.height);
    case SolidKind::Cylinder:
        return p.placed ? cad.createCylinderAt(p.name, p.x, p.y, p.z, p.radius, p.height, p.angle)
                        : cad.createCylinder(p.name, p.radius, p.height);
    case SolidKind::Sphere:
        return p.placed ? cad.createSphereAt(p.name, p.x, p.y, p.z, p.radius) : cad.createSphere(p.name, p.radius);
    case SolidKind::Cone:
        return p.placed ? cad.createConeAt(p.name, p.x, p.y, p.z, p.radius1, p.radius2, p.height)
                        : cad.createCone(p.name, p.radius1, p.radius2, p.height);
    case SolidKind::Torus:
        return p.placed ? cad.createTorusAt(p.name, p.x, p.y, p.z, p.radius, p.sweepRadius, p.angle1, p.angle2,
                                            p.angle3)
                        : cad.createTorus(p.name, p.radius, p.sweepRadius);
    }
    // Reached only for a kind outside the switch; the caller treats this empty name as a failed
    // creation.
    return QString();
}

} // namespace

// Name, (torus) ranges, snapshot, creation, resolution, record.
QVariantMap TirvelAutomationService::createSolid(SolidKind kind, const QString& action, const QVariantMap& args)
{
    const QString invalid = QStringLiteral("INVALID_ARGUMENT");
    SolidParameters parameters;
    QString refusal;
    // A refused read creates nothing and reports INVALID_ARGUMENT with the reader's message.
    if (!TirvelCreation::readSolidParameters(kind, action, args, parameters, &refusal))
        return failureResult(action, invalid, refusal);
    // The torus ranges are checked before any creation, so a refused torus leaves the document
    // untouched and is also reported as INVALID_ARGUMENT.
    if (kind == SolidKind::Torus) {
        std::string message;
        if (!TorousShapeParaCreator::ValidateParameters(parameters.radius, parameters.sweepRadius, parameters.angle1,
                                                        parameters.angle2, parameters.angle3, &message))
            return failureResult(action, invalid, QString::fromStdString(message));
    }

    const SolidTexts texts = textsOf(kind);
    const QString failed = QStringLiteral("SCRIPT_EXECUTION_FAILED");
    // Taken before the scripting call, so the resolver gets the names that existed before the new
    // solid; taken afterwards, the set would already hold it.
    const QSet<QString> namesBefore = AutomationShapes::snapshotShapeNames();
    const QString returned = callCreateMethod(*m_commandManager, kind, parameters);
    // An empty answer from the scripting call is the only sign of a failed creation and maps to
    // SCRIPT_EXECUTION_FAILED.
    if (returned.isEmpty())
        return failureResult(action, failed, QString::fromLatin1(texts.failed));
    // The solid stays in the document even when its name cannot be found again.
    const QString shapeName = TirvelCreation::resolveCreatedShapeName(namesBefore, parameters.name, returned);
    if (shapeName.isEmpty())
        return failureResult(action, failed, QString::fromLatin1(texts.unresolved));

    QVariantMap data;
    // The result data is filled from the action, the original arguments and the resolved name, not
    // from the read parameters.
    TirvelCreation::appendPlacementContract(action, args, shapeName, m_commandManager, data);
    return TirvelActionResult::success(action, QString::fromLatin1(texts.created), data).toVariantMap();
}

// Each of the five handlers only fixes the kind; createSolid decides plain or placed from the
// action name.
QVariantMap TirvelAutomationService::runCreateBox(const QString& action, const QVariantMap& args)
{
    return createSolid(SolidKind::Box, action, args);
}

QVariantMap TirvelAutomationService::runCreateCylinder(const QString& action, const QVariantMap& args)
{
    return createSolid(SolidKind::Cylinder, action, args);
}

QVariantMap TirvelAutomationService::runCreateSphere(const QString& action, const QVariantMap& args)
{
    return createSolid(SolidKind::Sphere, action, args);
}

QVariantMap TirvelAutomationService::runCreateCone(const QString& action, const QVariantMap& args)
{
    return createSolid(SolidKind::Cone, action, args);
}

QVariantMap TirvelAutomationService::runCreateTorus(const QString& action, const QVariantMap& args)
{
    return createSolid(SolidKind::Torus, action, args);
}
