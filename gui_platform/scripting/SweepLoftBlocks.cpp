// Argument blocks of the commands that build one shape from several: sweeps along one path or
// two rails, sewing, and the plain and advanced lofts. Missing names are skipped and the
// counts decide; the advanced loft's options are corrected, never refused.

#include "ScriptingDispatch.h"

#include "AdvancedSurfaceOp.h"
#include "LoftCommands.h"
#include "SewCommand.h"
#include "Sweep2Command.h"
#include "SweepCommand.h"

#include <QVariantList>

#include <algorithm>
#include <cmath>

namespace ScriptingDispatch {

// Reads a scale law given as a number, a list or a map, and always overwrites all three outputs,
// so the caller's starting values never survive.
void parseSweepScaleLaw(const QVariant& value, bool& enabled, double& startScale, double& endScale)
{
    // Reset first: a missing or null value leaves the law off with both scales at 1.0.
    enabled = false;
    startScale = 1.0;
    endScale = 1.0;
    if (!value.isValid() || value.isNull())
        return;
    const int type = value.metaType().id();
    const bool isMap = type == QMetaType::QVariantMap || type == QMetaType::QVariantHash;
    const bool isList = type == QMetaType::QVariantList || type == QMetaType::QStringList;
    // A single number that is neither a map nor a list sets only the end scale, so 0.5 gives
    // enabled, start 1.0, end 0.5.
    if (!isMap && !isList && value.canConvert<double>()) {
        enabled = true;
        endScale = value.toDouble();
        return;
    }
    if (isList) {
        const QVariantList entries = value.toList();
        // An empty list leaves the law off.
        if (entries.isEmpty())
            return;
        enabled = true;
        // One entry is the end scale; with two or more, only the first two count, so [0.5, 2, 9]
        // gives start 0.5 and end 2.
        if (entries.size() == 1) {
            endScale = entries.at(0).toDouble();
        } else {
            startScale = entries.at(0).toDouble();
            endScale = entries.at(1).toDouble();
        }
        return;
    }
    if (isMap) {
        const QVariantMap map = value.toMap();
        // A map needs at least one of the two keys, else the law stays off.
        if (!map.contains(QStringLiteral("startScale")) && !map.contains(QStringLiteral("endScale")))
            return;
        enabled = true;
        startScale = number(map, QStringLiteral("startScale"), 1.0);
        // A missing end defaults to the start, so {"startScale": 2} gives a constant scale of 2,
        // while {"endScale": 3} gives 1.0 to 3.
        endScale = number(map, QStringLiteral("endScale"), startScale);
    }
}

namespace {

// The main list of sew and the lofts: the names that resolve (each missing one reported and
// skipped), replaced by the selection when fewer than two resolved and two are selected.
bool collectAtLeastTwo(const QStringList& list, const char* notFound, const char* tooFew,
                       std::vector<TopoDS_Shape>& out)
{
    // Cleared first, so the output never mixes in the caller's old contents.
    out.clear();
    for (const QString& name : list) {
        const TopoDS_Shape shape = shapeByName(name);
        if (shape.IsNull()) {
            qDebug() << notFound << name;
            continue;
        }
        out.push_back(shape);
    }
    // The selection replaces the whole result, dropping a shape that did resolve: names [A,
    // missing] with B and C selected give [B, C].
    if (out.size() < 2) {
        std::vector<TopoDS_Shape> selected = selection();
        if (selected.size() >= 2)
            out = std::move(selected);
    }
    if (out.size() < 2) {
        qDebug() << tooFew;
        return false;
    }
    return true;
}

bool sweepBlock(Call& call)
{
    TopoDS_Shape section;
    TopoDS_Shape path;
    const QStringList list = names(call.args);
    // The list is used only with two or more entries; a single entry is ignored here.
    if (list.size() >= 2) {
        section = shapeByName(list.at(0));
        path = shapeByName(list.at(1));
    }
    if (section.IsNull())
        section = shapeByName(text(call.args, QStringLiteral("section")));
    if (path.IsNull())
        path = shapeByName(text(call.args, QStringLiteral("path")));
    // Each shape is first tried from the list, then from its own key; the selection, when two are
    // picked, then replaces both, even one that was already found.
    if (section.IsNull() || path.IsNull()) {
        const std::vector<TopoDS_Shape> selected = selection();
        if (selected.size() >= 2) {
            section = selected[0];
            path = selected[1];
        }
    }
    if (section.IsNull() || path.IsNull()) {
        qDebug() << "Sweep: need section and path shapes";
        return false;
    }
    bool enabled = false;
    double startScale = 1.0;
    double endScale = 1.0;
    // Reads the optional "scaleLaw" value; without one the sweep gets scales 1.0 to 1.0 with the
    // law off.
    parseSweepScaleLaw(call.args.value(QStringLiteral("scaleLaw")), enabled, startScale, endScale);
    // Without a SweepCommand from commandAs, nothing is set, yet the block still reports success
    // because the arguments themselves were valid.
    if (auto* command = commandAs<SweepCommand>(call)) {
        command->SetSectionShape(section);
        command->SetPathShape(path);
        command->SetTwistAngleDeg(number(call.args, QStringLiteral("twistAngle"), 0.0));
        command->SetScaleLaw(startScale, endScale, enabled);
    }
    return true;
}

// Appends to out without clearing it and skips missing names silently, with no log line.
void appendResolved(const QStringList& list, std::vector<TopoDS_Shape>& out)
{
    for (const QString& name : list) {
        const TopoDS_Shape shape = shapeByName(name);
        if (!shape.IsNull())
            out.push_back(shape);
    }
}

bool sweep2Block(Call& call)
{
    TopoDS_Shape rail1;
    TopoDS_Shape rail2;
    std::vector<TopoDS_Shape> sections;
    // "shapes" reads as rail, rail, then sections.
    const QStringList list = names(call.args);
    // A list of one or two names is ignored; three or more give two rails followed by the
    // sections.
    if (list.size() >= 3) {
        rail1 = shapeByName(list.at(0));
        rail2 = shapeByName(list.at(1));
        appendResolved(list.mid(2), sections);
    }
    if (rail1.IsNull())
        rail1 = shapeByName(text(call.args, QStringLiteral("rail1")));
    if (rail2.IsNull())
        rail2 = shapeByName(text(call.args, QStringLiteral("rail2")));
    // The "sections" key is consulted only when the list gave no resolved section.
    if (sections.empty())
        appendResolved(names(call.args, QStringLiteral("sections")), sections);
    if (rail1.IsNull() || rail2.IsNull() || sections.empty()) {
        const std::vector<TopoDS_Shape> selected = selection();
        // The selection needs at least three shapes and then replaces both rails and all the
        // sections together.
        if (selected.size() >= 3) {
            rail1 = selected[0];
            rail2 = selected[1];
            sections.assign(selected.begin() + 2, selected.end());
        }
    }
    if (rail1.IsNull() || rail2.IsNull() || sections.empty()) {
        qDebug() << "Sweep2: need rail1, rail2, and at least one section";
        return false;
    }
    if (auto* command = commandAs<Sweep2Command>(call)) {
        command->SetRail1(rail1);
        command->SetRail2(rail2);
        command->SetProfiles(sections);
        // The continuity default is 1 and is passed on without clamping.
        command->SetContinuity(integer(call.args, QStringLiteral("continuity"), 1));
    }
    return true;
}

bool sewBlock(Call& call)
{
    std::vector<TopoDS_Shape> shapes;
    if (!collectAtLeastTwo(names(call.args), "Sew: shape not found", "Sew: need at least two shapes", shapes))
        return false;
    if (auto* command = commandAs<SewCommand>(call)) {
        command->SetShapes(shapes);
        // The tolerance default is 1e-6 and strict validation is off unless the script asks for
        // it.
        command->SetTolerance(number(call.args, QStringLiteral("tolerance"), 1e-6));
        command->SetStrictValidation(flag(call.args, QStringLiteral("strictValidation"), false));
    }
    return true;
}

bool loftBlock(Call& call)
{
    std::vector<TopoDS_Shape> sections;
    // The plain loft reads its sections from the "sections" key, not from the main shape list.
    if (!collectAtLeastTwo(names(call.args, QStringLiteral("sections")), "Loft: section not found:",
                           "Loft: need at least two sections", sections))
        return false;
    if (auto* command = commandAs<LoftCommand>(call)) {
        command->SetSections(sections);
        // Defaults here are a solid, not ruled, with compatibility checking on, passed in that
        // order.
        command->SetOptions(flag(call.args, QStringLiteral("solid"), true), flag(call.args, QStringLiteral("ruled"), false),
                            flag(call.args, QStringLiteral("checkCompatibility"), true));
    }
    return true;
}

bool advancedLoftBlock(Call& call)
{
    // The command is fetched and given its name before any validation, so the name is set even
    // when the block later returns false.
    auto* command = commandAs<AdvancedLoftCommand>(call);
    if (command)
        command->SetRequestedName(text(call.args, QStringLiteral("name")).trimmed().toStdString());

    // "profiles" wins; "sections" is read only when the profiles list is empty.
    QStringList profileNames = names(call.args, QStringLiteral("profiles"));
    if (profileNames.isEmpty())
        profileNames = names(call.args, QStringLiteral("sections"));
    std::vector<TopoDS_Shape> profiles;
    if (!collectAtLeastTwo(profileNames, "AdvancedLoft: profile not found:", "AdvancedLoft: need at least two profiles",
                           profiles))
        return false;
    std::vector<TopoDS_Shape> guides;
    // Guides are optional and have no selection fallback: missing ones are logged and skipped, and
    // zero guides still go on.
    for (const QString& name : names(call.args, QStringLiteral("guides"))) {
        const TopoDS_Shape shape = shapeByName(name);
        if (shape.IsNull()) {
            qDebug() << "AdvancedLoft: guide not found:" << name;
            continue;
        }
        guides.push_back(shape);
    }

    AdvancedLoftOptions options;
    // Unlike the plain loft, the solid option defaults to false here.
    options.makeSolid = flag(call.args, QStringLiteral("solid"), false);
    options.ruled = flag(call.args, QStringLiteral("ruled"), false);
    options.checkCompatibility = flag(call.args, QStringLiteral("checkCompatibility"), true);
    options.tolerance = number(call.args, QStringLiteral("tolerance"), 1e-6);
    options.smoothing = flag(call.args, QStringLiteral("smoothing"), true);
    options.continuity = integer(call.args, QStringLiteral("continuity"), 1);
    options.maxDegree = integer(call.args, QStringLiteral("maxDegree"), 8);
    options.parametrization = integer(call.args, QStringLiteral("parametrization"), 1);
    options.guideMode = integer(call.args, QStringLiteral("guideMode"), 1);

    // A NaN, infinite, zero or negative tolerance becomes 1e-6.
    if (!std::isfinite(options.tolerance) || options.tolerance <= 0.0)
        options.tolerance = 1e-6;
    options.continuity = std::clamp(options.continuity, 0, 2);
    // For example, a maxDegree of 20 becomes 14 and one of 1 becomes 2; continuity -1 becomes 0.
    options.maxDegree = std::clamp(options.maxDegree, 2, 14);
    options.parametrization = std::clamp(options.parametrization, 0, 2);
    options.guideMode = std::clamp(options.guideMode, 0, 2);

    bool highRisk = false;
    bool changed = false;
    // The sanitizer sees the resolved profiles and guides with the clamped options, and its result
    // replaces them; the two flags only choose which log line to write.
    options = AdvancedSurfaceOp::SanitizeAdvancedLoftOptions(profiles, guides, options, &highRisk, &changed);
    if (changed) {
        qDebug() << (highRisk ? "AdvancedLoft: high-risk input detected, using stability-safe parameters"
                              : "AdvancedLoft: parameters normalized to stability-safe values");
    }
    // The command receives the sanitized options, never the raw ones.
    if (command) {
        command->SetProfiles(profiles);
        command->SetGuideCurves(guides);
        command->SetOptions(options);
    }
    return true;
}

} // namespace

void addSweepLoftBlocks(Tables& tables)
{
    // Each command name maps to the function that fills that command from a script's arguments.
    tables.blocks.insert({
        {QStringLiteral("Sweep"), sweepBlock},
        {QStringLiteral("Sweep2"), sweep2Block},
        {QStringLiteral("Sew"), sewBlock},
        {QStringLiteral("Loft"), loftBlock},
        {QStringLiteral("AdvancedLoft"), advancedLoftBlock},
    });
}

} // namespace ScriptingDispatch
