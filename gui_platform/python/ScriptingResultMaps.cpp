/*
 * Turns the modeller's assembly, shape-comparison and topology records into QVariantMap parameter
 * maps with fixed keys. It also reads a loosely typed QVariant as a list of names, and hands a
 * batch of visibility changes to the application's command manager. The map builders nest: an
 * equivalence report embeds two metrics maps, each of which embeds a topology counts map, and an
 * assembly node holds its children's maps recursively. Every std::string field passes through
 * Utf8, so text fields are read as UTF-8.
 */
#include "ScriptingResultMaps.h"

#include "AssemblyMvpStore.h"
#include "AssemblyTreeMgr.h"
#include "AttributeCommands.h"
#include "OvraCommandManager.h"
#include "ShapeEquivalenceAnalyzer.h"

#include <QString>
#include <QVariantList>

#include <memory>
#include <utility>

namespace {

QString ConstraintTypeName(std::int32_t type)
{
    // Maps the stored numeric type to the name scripts see; any value not listed falls through to
    // the number below.
    switch (type)
    {
    case AssemblyMvpFix:
        return QStringLiteral("Fix");
    case AssemblyMvpCoincident:
        return QStringLiteral("Coincident");
    case AssemblyMvpConcentric:
        return QStringLiteral("Concentric");
    case AssemblyMvpDistance:
        return QStringLiteral("Distance");
    case AssemblyMvpAngle:
        return QStringLiteral("Angle");
    case AssemblyMvpParallel:
        return QStringLiteral("Parallel");
    }
    // A type no store writes; its number says more than a guessed name.
    return QString::number(type);
}

QString Utf8(const std::string& text)
{
    return QString::fromStdString(text);
}

} // namespace

QVariantMap assemblyConstraintToVariantMap(const AssemblyMvpConstraint& constraint)
{
    QVariantMap map;
    map.insert(QStringLiteral("id"), Utf8(constraint.id));
    map.insert(QStringLiteral("type"), ConstraintTypeName(constraint.type));
    map.insert(QStringLiteral("enabled"), constraint.enabled);
    map.insert(QStringLiteral("shapeA"), Utf8(constraint.shapeA));
    map.insert(QStringLiteral("shapeB"), Utf8(constraint.shapeB));
    map.insert(QStringLiteral("value"), constraint.value);
    // axisHint goes out as a plain int, so scripts get a number whatever the field's own type is.
    map.insert(QStringLiteral("axisHint"), static_cast<int>(constraint.axisHint));
    map.insert(QStringLiteral("anchorX"), constraint.anchorX);
    map.insert(QStringLiteral("anchorY"), constraint.anchorY);
    map.insert(QStringLiteral("anchorZ"), constraint.anchorZ);
    return map;
}

QVariantMap assemblyNodeToVariantMap(const AssemblyTreeNode& node)
{
    QVariantList children;
    // Children are converted first, depth-first, so recursion goes as deep as the tree, and a leaf
    // gets an empty list.
    children.reserve(static_cast<qsizetype>(node.children.size()));
    for (const AssemblyTreeNode& child : node.children)
        children.append(assemblyNodeToVariantMap(child));

    QVariantMap map;
    map.insert(QStringLiteral("id"), Utf8(node.id));
    map.insert(QStringLiteral("definitionId"), Utf8(node.definitionId));
    map.insert(QStringLiteral("displayName"), Utf8(node.displayName));
    map.insert(QStringLiteral("shapeName"), Utf8(node.shapeName));
    map.insert(QStringLiteral("isAssembly"), node.isAssembly);
    map.insert(QStringLiteral("children"), children);
    return map;
}

QVariantMap topologyCountsToVariantMap(const ShapeTopologyCounts& counts)
{
    QVariantMap map;
    // Each count is cast to int, so scripts receive plain integers whatever width the field has.
    map.insert(QStringLiteral("solids"), static_cast<int>(counts.solids));
    map.insert(QStringLiteral("shells"), static_cast<int>(counts.shells));
    map.insert(QStringLiteral("faces"), static_cast<int>(counts.faces));
    map.insert(QStringLiteral("wires"), static_cast<int>(counts.wires));
    map.insert(QStringLiteral("edges"), static_cast<int>(counts.edges));
    map.insert(QStringLiteral("vertices"), static_cast<int>(counts.vertices));
    return map;
}

QVariantMap shapeMetricsToVariantMap(const ShapeEquivalenceMetrics& metrics)
{
    QVariantMap map;
    map.insert(QStringLiteral("volume"), metrics.volume);
    map.insert(QStringLiteral("area"), metrics.area);
    map.insert(QStringLiteral("xmin"), metrics.xmin);
    map.insert(QStringLiteral("ymin"), metrics.ymin);
    map.insert(QStringLiteral("zmin"), metrics.zmin);
    map.insert(QStringLiteral("xmax"), metrics.xmax);
    map.insert(QStringLiteral("ymax"), metrics.ymax);
    map.insert(QStringLiteral("zmax"), metrics.zmax);
    map.insert(QStringLiteral("topology"), topologyCountsToVariantMap(metrics.topology));
    return map;
}

QVariantMap shapeEquivalenceResultToVariantMap(const ShapeEquivalenceReport& report)
{
    QVariantList failed;
    // The check texts keep the report's order.
    failed.reserve(static_cast<qsizetype>(report.failedChecks.size()));
    for (const std::string& check : report.failedChecks)
        failed.append(Utf8(check));

    QVariantMap map;
    map.insert(QStringLiteral("equivalent"), report.equivalent);
    map.insert(QStringLiteral("sourceValid"), report.sourceValid);
    map.insert(QStringLiteral("candidateValid"), report.candidateValid);
    map.insert(QStringLiteral("volumeMatched"), report.volumeMatched);
    map.insert(QStringLiteral("areaMatched"), report.areaMatched);
    map.insert(QStringLiteral("boundingBoxMatched"), report.boundingBoxMatched);
    map.insert(QStringLiteral("topologyMatched"), report.topologyMatched);
    map.insert(QStringLiteral("volumeRelativeError"), report.volumeRelativeError);
    map.insert(QStringLiteral("areaRelativeError"), report.areaRelativeError);
    map.insert(QStringLiteral("maxBoundingBoxDelta"), report.maxBoundingBoxDelta);
    map.insert(QStringLiteral("source"), shapeMetricsToVariantMap(report.source));
    map.insert(QStringLiteral("candidate"), shapeMetricsToVariantMap(report.candidate));
    map.insert(QStringLiteral("failedChecks"), failed);
    return map;
}

QStringList variantToStringList(const QVariant& value)
{
    // Typed first: Qt would also turn a lone string into a one-element list, an empty one
    // included, which must give no name at all.
    const int type = value.metaType().id();
    // Example: QString("a") gives ["a"], and QString("") gives an empty list.
    if (type == QMetaType::QString)
    {
        const QString text = value.toString();
        return text.isEmpty() ? QStringList() : QStringList{text};
    }
    // An empty result is not returned here; it falls through so that lists of other values and
    // single values are still tried.
    const QStringList names = value.toStringList();
    if (!names.isEmpty())
        return names;
    // A byte array is kept out of the list path and read as one text below.
    if (type != QMetaType::QByteArray && value.canConvert<QVariantList>())
    {
        QStringList texts;
        // Every element becomes its text, empty ones included, so positions match the script's
        // list.
        for (const QVariant& element : value.toList())
            texts.append(element.toString());
        return texts;
    }
    // Last resort: any other value with a text form becomes a one-name list; for example, the
    // integer 42 gives ["42"].
    const QString text = value.toString();
    if (!text.isEmpty())
        return QStringList{text};
    return {};
}

bool executeBatchVisibilityChange(std::vector<ShapeVisibilityChange> changes)
{
    if (changes.empty())
        return false;
    // The vector is moved into the command, so the caller's list is consumed; success means
    // ExecuteCommand returned 0, and any other code gives false.
    auto command = std::make_unique<BatchShapeVisibilityCommand>(std::move(changes));
    // The command manager owns the command from here, whatever the outcome.
    return OvraCommandManager::GetInstance()->ExecuteCommand(command.release()) == 0;
}
