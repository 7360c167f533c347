/*
 * Ranks the coedges and loops of a face payload by how much of their trim data is missing, to
 * point at the likeliest cause of a failed trim loop. findSuspectEdge and findSuspectLoop each
 * keep the highest-scoring item (the first one wins a tie) and describe it in a key=value digest.
 * The two format functions summarise only the first few loops for logging. Every score and digest
 * reads a CoedgeFlags built from one coedge map.
 */
#include "CoedgeDefects.h"
#include "ReplayCodec.h"
#include "ReplayCodecSupport.h"

#include <algorithm>

namespace Ovra {
namespace ReplayCodec {

using namespace detail;

namespace {

int edgeScore(const CoedgeFlags& f)
{
    // Each missing or special feature adds a fixed weight: no p-curve 7, no UV 5, no vertex point
    // 4, no 3-D curve 3, seam 2, degenerated 1. For example, a seam coedge that lacks only its 3-D
    // curve scores 5.
    return (f.hasPcurve ? 0 : 7) + (f.bothUv ? 0 : 5) + (f.bothPoints ? 0 : 4) + (f.hasCurve3d ? 0 : 3) +
           (f.isSeam ? 2 : 0) + (f.isDegenerated ? 1 : 0);
}

QString modeOf(const CoedgeFlags& f)
{
    // The mode names the first flag found, in the same order as the weights, so a coedge missing
    // both its p-curve and its UV reports missing_pcurve. A coedge with no flag set reports
    // low_signal.
    if (!f.hasPcurve)
        return QStringLiteral("missing_pcurve");
    if (!f.bothUv)
        return QStringLiteral("missing_uv");
    if (!f.bothPoints)
        return QStringLiteral("missing_vertex_point");
    if (!f.hasCurve3d)
        return QStringLiteral("missing_curve3d");
    if (f.isSeam)
        return QStringLiteral("seam_edge");
    if (f.isDegenerated)
        return QStringLiteral("degenerated_edge");
    return QStringLiteral("low_signal");
}

// Counts each defect over the coedges of one loop.
struct LoopCounters
{
    int pcMiss = 0;
    int uvMiss = 0;
    int ptMiss = 0;
    int c3Miss = 0;
    int seam = 0;
    int deg = 0;

    explicit LoopCounters(const QVariantMap& loop)
    {
        for (const QVariant& entry : loop.value(QStringLiteral("coedges")).toList()) {
            const CoedgeFlags f(entry.toMap());
            pcMiss += f.hasPcurve ? 0 : 1;
            uvMiss += f.bothUv ? 0 : 1;
            ptMiss += f.bothPoints ? 0 : 1;
            c3Miss += f.hasCurve3d ? 0 : 1;
            seam += f.isSeam ? 1 : 0;
            deg += f.isDegenerated ? 1 : 0;
        }
    }

    // Weights the loop's counts 5, 4, 3, 2, 1 and 1. For example, two missing p-curves plus one
    // seam score 11.
    int score() const { return 5 * pcMiss + 4 * uvMiss + 3 * ptMiss + 2 * c3Miss + seam + deg; }
};

QString bit(bool value)
{
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

QString loopKind(const QVariantMap& loop)
{
    return loop.value(QStringLiteral("isOuter")).toBool() ? QStringLiteral("outer") : QStringLiteral("inner");
}

} // namespace

void findSuspectEdge(const QVariantMap& face, std::uint64_t& edgeId, QString& mode, QString& digest)
{
    edgeId = 0;
    mode.clear();
    digest.clear();
    // best starts at -1 so even a coedge scoring 0 is taken. A face with no coedges leaves edgeId
    // at 0 and both strings empty.
    int best = -1;
    const QVariantList loops = loopsOf(face);
    for (int l = 0; l < loops.size(); ++l) {
        const QVariantList coedges = loops.at(l).toMap().value(QStringLiteral("coedges")).toList();
        for (int c = 0; c < coedges.size(); ++c) {
            const QVariantMap coedge = coedges.at(c).toMap();
            const CoedgeFlags f(coedge);
            const int score = edgeScore(f);
            // The strict comparison keeps the earliest coedge when scores are equal.
            if (score <= best)
                continue;
            best = score;
            edgeId = readId(coedge, "edgeId");
            mode = modeOf(f);
            digest = QStringLiteral("loop=%1,coedge=%2,pc=%3,uv=%4,pt=%5,c3=%6,seam=%7,deg=%8")
                         .arg(QString::number(l), QString::number(c), bit(f.hasPcurve), bit(f.bothUv),
                              bit(f.bothPoints), bit(f.hasCurve3d), bit(f.isSeam), bit(f.isDegenerated));
        }
    }
}

void findSuspectLoop(const QVariantMap& face, int& loopIndex, QString& reason)
{
    loopIndex = -1;
    reason.clear();
    // As in findSuspectEdge, the first loop is always taken and ties keep the earlier loop. A face
    // with no loops leaves loopIndex at -1.
    int best = -1;
    const QVariantList loops = loopsOf(face);
    for (int l = 0; l < loops.size(); ++l) {
        const QVariantMap loop = loops.at(l).toMap();
        const LoopCounters counters(loop);
        if (counters.score() <= best)
            continue;
        best = counters.score();
        loopIndex = l;
        reason = QStringLiteral("pcMiss=%1,uvMiss=%2,ptMiss=%3,c3Miss=%4,seam=%5,deg=%6,isOuter=%7")
                     .arg(QString::number(counters.pcMiss), QString::number(counters.uvMiss),
                          QString::number(counters.ptMiss), QString::number(counters.c3Miss),
                          QString::number(counters.seam), QString::number(counters.deg),
                          bit(loop.value(QStringLiteral("isOuter")).toBool()));
    }
}

QString formatLoopRiskDigests(const QVariantMap& face)
{
    const QVariantList loops = loopsOf(face);
    QStringList digests;
    // Only the first three loops are summarised, and their digests are joined with ';'.
    for (int l = 0; l < std::min<int>(static_cast<int>(loops.size()), 3); ++l) {
        const QVariantMap loop = loops.at(l).toMap();
        const LoopCounters counters(loop);
        digests.append(QStringLiteral("%1#%2:pcMiss=%3,c3Miss=%4,uvMiss=%5,ptMiss=%6,seam=%7,deg=%8")
                           .arg(loopKind(loop), QString::number(l), QString::number(counters.pcMiss),
                                QString::number(counters.c3Miss), QString::number(counters.uvMiss),
                                QString::number(counters.ptMiss), QString::number(counters.seam),
                                QString::number(counters.deg)));
    }
    return digests.join(QLatin1Char(';'));
}

QString formatLoopDigests(const QVariantMap& face)
{
    const QVariantList loops = loopsOf(face);
    QStringList digests;
    // Only the first two loops are covered, with at most three coedge digests each; the coedges
    // are joined with '/' and the loops with ';'.
    for (int l = 0; l < std::min<int>(static_cast<int>(loops.size()), 2); ++l) {
        const QVariantMap loop = loops.at(l).toMap();
        const QVariantList coedges = loop.value(QStringLiteral("coedges")).toList();
        QStringList parts;
        for (int c = 0; c < std::min<int>(static_cast<int>(coedges.size()), 3); ++c)
            parts.append(formatCoedgeDigest(coedges.at(c).toMap()));
        digests.append(QStringLiteral("%1:[%2]").arg(loopKind(loop), parts.join(QLatin1Char('/'))));
    }
    return digests.join(QLatin1Char(';'));
}

} // namespace ReplayCodec
} // namespace Ovra
