/*
 * Turns face, loop and coedge payloads into summary maps of flags, kinds, ids and counts, and
 * writes them to the debug log. Each log function prints values read back from its summarize
 * function, so a field the log needs must also be put into the summary. coedgeModeHistogram counts
 * defect modes over every coedge of every loop, using CoedgeFlags. The face log also adds loop
 * risk digests and the suspect loop and edge reported by findSuspectLoop and findSuspectEdge.
 */
#include "CoedgeDefects.h"
#include "ReplayCodec.h"
#include "ReplayCodecSupport.h"

#include <QDebug>
#include <QMessageLogger>

#include <algorithm>

namespace Ovra {
namespace ReplayCodec {

using namespace detail;

namespace {

// A missing key or a value that is not a map converts to an empty map, so the result is then an
// empty string.
QString kindUnder(const QVariantMap& map, const char* key)
{
    return map.value(QLatin1String(key)).toMap().value(QStringLiteral("kind")).toString();
}

void addMode(QVariantMap& histogram, const char* mode)
{
    const QString key = QLatin1String(mode);
    // A mode not seen before reads as 0 through toInt, so its first hit stores 1.
    histogram.insert(key, histogram.value(key).toInt() + 1);
}

} // namespace

QVariantMap summarizeCoedgePayload(const QVariantMap& coedge)
{
    QVariantMap summary;
    // Stored as quint64 so that the log's toULongLong gets the full 64-bit id back.
    summary.insert(QStringLiteral("edgeId"), QVariant::fromValue<quint64>(readId(coedge, "edgeId")));
    summary.insert(QStringLiteral("orientation"), readFlag(coedge, "orientation", true));
    // An absent flag reads as false.
    for (const char* key : {"isDegenerated", "isSeam", "hasCurve3d", "hasPcurve", "hasSecondaryPcurve"})
        summary.insert(QLatin1String(key), coedge.value(QLatin1String(key)).toBool());
    summary.insert(QStringLiteral("curve3dKind"), kindUnder(coedge, "curve3d"));
    summary.insert(QStringLiteral("pcurveKind"), kindUnder(coedge, "pcurve"));
    summary.insert(QStringLiteral("secondaryPcurveKind"), kindUnder(coedge, "secondaryPcurve"));
    for (const char* key : {"hasStartVertexUv", "hasEndVertexUv", "hasStartVertexPoint", "hasEndVertexPoint"})
        summary.insert(QLatin1String(key), coedge.value(QLatin1String(key)).toBool());
    return summary;
}

QVariantMap summarizeTrimLoop(const QVariantMap& loop)
{
    QVariantMap summary;
    summary.insert(QStringLiteral("isOuter"), loop.value(QStringLiteral("isOuter")).toBool());
    // The list size is stored as qint64 to keep Qt's qsizetype count.
    summary.insert(QStringLiteral("coedgeCount"),
                   QVariant::fromValue<qint64>(loop.value(QStringLiteral("coedges")).toList().size()));
    return summary;
}

QVariantMap summarizeFacePayload(const QVariantMap& face)
{
    QVariantMap summary;
    summary.insert(QStringLiteral("entityId"), QVariant::fromValue<quint64>(facePayloadId(face)));
    const QVariantMap surface = face.value(QStringLiteral("surface")).toMap();
    summary.insert(QStringLiteral("surfaceKind"), surface.value(QStringLiteral("kind")).toString());
    summary.insert(QStringLiteral("loopCount"), QVariant::fromValue<qint64>(loopsOf(face).size()));
    double uMin = 0.0;
    double uMax = 0.0;
    double vMin = 0.0;
    double vMax = 0.0;
    // The face's "trim" box is tried first, and the surface's box only when the trim box does not
    // run forward. Because readUvBox writes its outputs even when it fails, a failed trim read
    // does not leave its values behind when the surface box is read.
    const bool hasBox = readUvBox(face.value(QStringLiteral("trim")).toMap(), uMin, uMax, vMin, vMax) ||
                        readUvBox(surface, uMin, uMax, vMin, vMax);
    summary.insert(QStringLiteral("hasUvBox"), hasBox);
    // The bounds are stored only with a valid box. When there is none, the face log prints 0 for
    // each bound, since missing keys convert to 0.
    if (hasBox) {
        summary.insert(QStringLiteral("uMin"), uMin);
        summary.insert(QStringLiteral("uMax"), uMax);
        summary.insert(QStringLiteral("vMin"), vMin);
        summary.insert(QStringLiteral("vMax"), vMax);
    }
    return summary;
}

QVariantMap coedgeModeHistogram(const QVariantMap& face)
{
    QVariantMap histogram;
    for (const QVariant& loop : loopsOf(face)) {
        for (const QVariant& entry : loop.toMap().value(QStringLiteral("coedges")).toList()) {
            // One coedge can count in several modes. For example, a seam coedge without a p-curve
            // adds 1 to both "missing_pcurve" and "seam_edge", so the totals can exceed the number
            // of coedges.
            const CoedgeFlags f(entry.toMap());
            if (!f.hasPcurve)
                addMode(histogram, "missing_pcurve");
            if (!f.bothUv)
                addMode(histogram, "missing_uv");
            if (!f.bothPoints)
                addMode(histogram, "missing_vertex_point");
            if (!f.hasCurve3d)
                addMode(histogram, "missing_curve3d");
            if (f.isSeam)
                addMode(histogram, "seam_edge");
            if (f.isDegenerated)
                addMode(histogram, "degenerated_edge");
        }
    }
    return histogram;
}

void logCoedgeDiagnostics(const QString& label, const QVariantMap& coedge, int index)
{
    const QVariantMap s = summarizeCoedgePayload(coedge);
    // These read back from the summary map; a key missing from it prints as false or as an empty
    // string.
    const auto flag = [&](const char* key) { return s.value(QLatin1String(key)).toBool(); };
    const auto text = [&](const char* key) { return s.value(QLatin1String(key)).toString(); };
    QMessageLogger().debug() << label << "coedge[" << index << "]"
                             << "edgeId=" << s.value(QStringLiteral("edgeId")).toULongLong()
                             << "orientation=" << flag("orientation") << "degenerated=" << flag("isDegenerated")
                             << "seam=" << flag("isSeam") << "hasCurve3d=" << flag("hasCurve3d")
                             << "curve3dKind=" << text("curve3dKind") << "hasPcurve=" << flag("hasPcurve")
                             << "pcurveKind=" << text("pcurveKind")
                             << "hasSecondaryPcurve=" << flag("hasSecondaryPcurve")
                             << "secondaryPcurveKind=" << text("secondaryPcurveKind")
                             << "startUv=" << flag("hasStartVertexUv") << "endUv=" << flag("hasEndVertexUv")
                             << "startPoint=" << flag("hasStartVertexPoint")
                             << "endPoint=" << flag("hasEndVertexPoint");
}

void logTrimLoopDiagnostics(const QString& label, const QVariantMap& loop)
{
    const QVariantMap s = summarizeTrimLoop(loop);
    QMessageLogger().debug() << label << "isOuter=" << s.value(QStringLiteral("isOuter")).toBool()
                             << "coedges=" << s.value(QStringLiteral("coedgeCount")).toInt();
    const QVariantList coedges = loop.value(QStringLiteral("coedges")).toList();
    // Only the first three coedges of a loop are logged. A loop with ten coedges logs indices 0, 1
    // and 2, while the count printed above still says 10.
    for (int i = 0; i < std::min<int>(static_cast<int>(coedges.size()), 3); ++i)
        logCoedgeDiagnostics(label, coedges.at(i).toMap(), i);
}

void logFacePayloadDiagnostics(const QString& label, const QVariantMap& face)
{
    const QVariantMap s = summarizeFacePayload(face);
    const QVariantMap histogram = coedgeModeHistogram(face);
    // Defaults are set before the find calls so that every printed value is defined.
    int suspectLoop = -1;
    QString suspectReason;
    std::uint64_t suspectEdge = 0;
    QString suspectMode;
    QString suspectEdgeReason;
    findSuspectLoop(face, suspectLoop, suspectReason);
    findSuspectEdge(face, suspectEdge, suspectMode, suspectEdgeReason);
    QMessageLogger().debug() << label << "entityId=" << s.value(QStringLiteral("entityId")).toULongLong()
                             << "surfaceKind=" << s.value(QStringLiteral("surfaceKind")).toString()
                             << "loops=" << s.value(QStringLiteral("loopCount")).toInt()
                             << "hasUvBox=" << s.value(QStringLiteral("hasUvBox")).toBool()
                             << "uMin=" << s.value(QStringLiteral("uMin")).toDouble()
                             << "uMax=" << s.value(QStringLiteral("uMax")).toDouble()
                             << "vMin=" << s.value(QStringLiteral("vMin")).toDouble()
                             << "vMax=" << s.value(QStringLiteral("vMax")).toDouble()
                             << "risk=" << formatLoopRiskDigests(face) << "suspectLoop=" << suspectLoop
                             << "suspectReason=" << suspectReason << "suspectEdge=" << suspectEdge
                             << "suspectMode=" << suspectMode << "suspectEdgeReason=" << suspectEdgeReason
                             << "modeHistogram=" << histogram;
}

} // namespace ReplayCodec
} // namespace Ovra
