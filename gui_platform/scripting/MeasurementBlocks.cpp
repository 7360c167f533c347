// The measurement and collision names of the dispatcher: the measure and collision commands
// of the registry with their result steps, and the distance, angle, mass-property and
// collision-settings names that it answers itself.

#include "ScriptingDispatch.h"

#include "CollisionCheckCommand.h"
#include "CollisionSettings.h"
#include "MeasureCommand.h"
#include "ShapeLabelMgr.h"
#include "TirvelMeasure.h"

namespace ScriptingDispatch {

namespace {

bool measureBlock(Call& call)
{
    std::vector<TopoDS_Shape> shapes;
    // Names or, failing that, the selection; an empty selection fails the block.
    if (!listIdiomShapes(call, shapes))
        return false;
    if (auto* command = commandAs<MeasureCommand>(call))
        command->SetShapes(std::move(shapes));
    return true;
}

void measureResult(Call& call)
{
    // The record is written only when the command is a MeasureCommand and the call carries a place
    // for the last measurement.
    const auto* command = dynamic_cast<const MeasureCommand*>(call.command.get());
    if (!command || !call.lastMeasurement)
        return;
    // shapeCount is worked out again from the arguments: the number of names given, else the
    // current selection size.
    int count = names(call.args).size();
    if (count == 0)
        count = int(selection().size());
    *call.lastMeasurement = QVariantMap{{QStringLiteral("type"), call.name},
                                        {QStringLiteral("value"), command->GetResult()},
                                        {QStringLiteral("ok"), true},
                                        {QStringLiteral("shapeCount"), count}};
}

bool collisionCheckBlock(Call& call)
{
    std::vector<TopoDS_Shape> shapes;
    QStringList shapeNames;
    const QStringList list = names(call.args);
    if (!list.isEmpty()) {
        if (!resolveAll(call, list, shapes))
            return false;
        shapeNames = list;
    } else {
        // With no names, every shape of the document is checked, not the selection, each paired
        // with its label name.
        for (const TopoDS_Shape& shape : ShapeLabelMgr::GetAllShapes()) {
            shapes.push_back(shape);
            shapeNames.append(shapeName(shape));
        }
    }
    // A single shape has nothing to collide with, so fewer than two fails.
    if (shapes.size() < 2) {
        qDebug() << "GlobalCollisionCheck: need at least two shapes";
        return false;
    }

    // The stored settings are loaded, then the call's top-level arguments are merged, then the
    // nested "config" map, so the nested map wins on shared keys. This block does not save the
    // merged settings.
    OvraCollisionConfig config = CollisionConfigState::load();
    QString error;
    if (!CollisionConfigState::mergeVariantMap(call.args, config, &error) ||
        !CollisionConfigState::mergeVariantMap(call.args.value(QStringLiteral("config")).toMap(), config, &error)) {
        qDebug() << "GlobalCollisionCheck:" << error;
        return false;
    }
    if (auto* command = commandAs<CollisionCheckCommand>(call)) {
        command->SetShapes(shapes);
        command->SetShapeNames(shapeNames);
        command->SetConfig(config);
    }
    return true;
}

void collisionCheckResult(Call& call)
{
    const auto* command = dynamic_cast<const CollisionCheckCommand*>(call.command.get());
    if (command && call.lastCollisionCheck)
        *call.lastCollisionCheck = command->GetResult();
}

// DISTANCE, ANGLE and MASSPROPERTIES: the listed shapes (or the selection) measured at once.
bool measureAlias(Call& call)
{
    // The three aliases share this block and tell themselves apart by the upper-cased name.
    const bool massProperties = call.upperName == QLatin1String("MASSPROPERTIES");
    std::vector<TopoDS_Shape> shapes;
    QStringList shapeNames;
    const QStringList list = names(call.args);
    if (!list.isEmpty()) {
        if (!resolveAll(call, list, shapes))
            return false;
        shapeNames = list;
    } else {
        for (const TopoDS_Shape& shape : selection()) {
            shapes.push_back(shape);
            shapeNames.append(QString::fromStdString(ShapeLabelMgr::GetInstance()->GetShapeName(&shape)));
        }
    }
    // Exactly one shape for mass properties and exactly two for distance or angle. Three names
    // fail rather than using the first two.
    const int expected = massProperties ? 1 : 2;
    if (int(shapes.size()) != expected) {
        qDebug() << qUtf8Printable(call.name + QStringLiteral(": expected")) << expected << "shape(s), got"
                           << int(shapes.size());
        return false;
    }
    QVariantMap record{{QStringLiteral("type"), massProperties ? QStringLiteral("MassProperties") : call.name},
                       {QStringLiteral("ok"), true},
                       {QStringLiteral("shapeCount"), expected}};
    if (massProperties) {
        const QVariantMap props = TirvelMeasure::ComputeMassProperties(shapes.front());
        if (props.isEmpty()) {
            qDebug() << qUtf8Printable(call.name + QStringLiteral(": mass properties empty"));
            return false;
        }
        // The mass-property results are copied key by key into the record.
        for (auto it = props.constBegin(); it != props.constEnd(); ++it)
            record.insert(it.key(), it.value());
        record.insert(QStringLiteral("shape"), shapeNames.front());
    } else {
        // Anything that is not DISTANCE here is ANGLE, since only these two reach this branch.
        const bool distance = call.upperName == QLatin1String("DISTANCE");
        const double value = distance ? TirvelMeasure::ComputeDistance(shapes[0], shapes[1])
                                      : TirvelMeasure::ComputeAngle(shapes[0], shapes[1]);
        // A negative value from the measurement is taken as its failure signal.
        if (value < 0.0) {
            qDebug() << qUtf8Printable(call.name + QStringLiteral(": measurement failed"));
            return false;
        }
        record.insert(QStringLiteral("value"), value);
        record.insert(QStringLiteral("shape1"), shapeNames.at(0));
        record.insert(QStringLiteral("shape2"), shapeNames.at(1));
    }
    // The record is stored only when the call carries a place for it; the alias succeeds either
    // way.
    if (call.lastMeasurement)
        *call.lastMeasurement = record;
    return true;
}

bool collisionConfigurationAlias(Call& call)
{
    OvraCollisionConfig config = CollisionConfigState::load();
    QString error;
    // Only the top-level arguments are merged, with no nested "config" map. Unlike
    // GlobalCollisionCheck, the result is saved as the stored settings.
    if (!CollisionConfigState::mergeVariantMap(call.args, config, &error)) {
        qDebug() << "CollisionConfiguration:" << error;
        return false;
    }
    CollisionConfigState::save(config);
    return true;
}

} // namespace

void addMeasurementBlocks(Tables& tables)
{
    // Volume, Area and Length share one block and one result step.
    for (const char* name : {"Volume", "Area", "Length"}) {
        tables.blocks.insert({QString::fromLatin1(name), measureBlock});
        tables.resultSteps.insert({QString::fromLatin1(name), measureResult});
    }
    tables.blocks.insert({QStringLiteral("GlobalCollisionCheck"), collisionCheckBlock});
    tables.resultSteps.insert({QStringLiteral("GlobalCollisionCheck"), collisionCheckResult});
    // The aliases are keyed in upper case, matching call.upperName as compared in the blocks.
    for (const char* name : {"DISTANCE", "ANGLE", "MASSPROPERTIES"})
        tables.aliases.insert({QString::fromLatin1(name), measureAlias});
    tables.aliases.insert({QStringLiteral("COLLISIONCONFIGURATION"), collisionConfigurationAlias});
}

} // namespace ScriptingDispatch
