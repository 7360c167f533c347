// Check-status names, digests, face records, exact B-rep text, payload diagnostics, risk
// scoring and the command diagnostic log.
#include "ReplayCodecTestSupport.h"

#include <BRepCheck_Status.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>

namespace test_diagnostics_cpp {

using namespace Ovra::ReplayCodec;
using namespace replay_codec_test;

namespace {

// A coedge with every flag set except seam and degenerated, and the given changes.
QVariantMap CleanCoedge(std::uint64_t id, const QVariantMap& changes = {})
{
    // edgeId is stored as quint64 and all six presence flags are true. isSeam and isDegenerated
    // are left out, and the readers treat them as false, which is why clean coedges score
    // seam=0,deg=0 below.
    QVariantMap coedge{{"edgeId", QVariant::fromValue<quint64>(id)},
                       {"hasPcurve", true},
                       {"hasCurve3d", true},
                       {"hasStartVertexUv", true},
                       {"hasEndVertexUv", true},
                       {"hasStartVertexPoint", true},
                       {"hasEndVertexPoint", true}};
    // Each entry in changes replaces or adds one key. This lets a test clear a single flag such as
    // hasPcurve, or add isSeam, without writing the whole map out again.
    for (auto it = changes.constBegin(); it != changes.constEnd(); ++it)
        coedge.insert(it.key(), it.value());
    return coedge;
}

QVariantMap Face(const QVariantList& loops)
{
    // The loops sit under face["trim"]["loops"], which is the nesting the risk scorers and digest
    // formatters read.
    return QVariantMap{{"trim", QVariantMap{{"loops", loops}}}};
}

QVariantMap Loop(bool outer, const QVariantList& coedges)
{
    // isOuter chooses the "outer" or "inner" label in both loop digest formats.
    return QVariantMap{{"isOuter", outer}, {"coedges", coedges}};
}

// Status codes 0 through 36 have names, and anything outside that range, including -1, maps to
// UnknownStatus. The summary drops repeated statuses and keeps the order they were first seen, so
// FreeEdge, NotClosed, FreeEdge gives "FreeEdge,NotClosed". An empty list gives an empty string. A
// unit box yields 12, so an edge shared by two faces is counted once rather than once per face
// use.
TEST(CheckStatus, NamesAndSummary)
{
    EXPECT_EQ(checkStatusName(0), "NoError");
    EXPECT_EQ(checkStatusName(BRepCheck_FreeEdge), "FreeEdge");
    EXPECT_EQ(checkStatusName(36), "CheckFail");
    EXPECT_EQ(checkStatusName(37), "UnknownStatus");
    EXPECT_EQ(checkStatusName(-1), "UnknownStatus");
    BRepCheck_ListOfStatus statuses;
    EXPECT_EQ(summarizeCheckStatuses(statuses), "");
    statuses.Append(BRepCheck_FreeEdge);
    statuses.Append(BRepCheck_NotClosed);
    statuses.Append(BRepCheck_FreeEdge);
    EXPECT_EQ(summarizeCheckStatuses(statuses), "FreeEdge,NotClosed");
    EXPECT_EQ(countSubShapes(BRepPrimAPI_MakeBox(1.0, 1.0, 1.0).Shape(), TopAbs_EDGE), 12);
}

TEST(Digests, CoedgeDigest)
{
    // An empty map gives "0" because edgeId defaults to 0 and no suffix applies. A pcurve kind
    // adds ":pc=kind", a curve3d kind adds ":c3=kind", the seam and degenerated flags add ":seam"
    // and ":deg", and orientation false adds ":rev".
    EXPECT_EQ(formatCoedgeDigest(QVariantMap()), "0");
    EXPECT_EQ(formatCoedgeDigest(QVariantMap{{"edgeId", 17}, {"pcurve", QVariantMap{{"kind", "line"}}}, {"isSeam", true}}),
              "17:pc=line:seam");
    EXPECT_EQ(formatCoedgeDigest(QVariantMap{{"edgeId", 3},
                                             {"curve3d", QVariantMap{{"kind", "circle"}}},
                                             {"isDegenerated", true},
                                             {"orientation", false}}),
              "3:c3=circle:deg:rev");
}

TEST(Digests, FaceDigestFromTheRecords)
{
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(1.0, 1.0, 1.0).Shape();
    TopExp_Explorer faces(box, TopAbs_FACE);
    const TopoDS_Face first = TopoDS::Face(faces.Current());
    faces.Next();
    const TopoDS_Face second = TopoDS::Face(faces.Current());

    // Slot 0 is left default with a null face, so lookups have to match records by face, not by
    // index.
    std::vector<FaceReplayRecord> records(2);
    records[1].face = first;
    records[1].entityId = 5;
    records[1].surfaceKind = "plane";
    records[1].loopCount = 1;
    QStringList out;
    // The reversed first face still finds record 5, so the match ignores orientation. A different
    // face and a null face both print "unmapped".
    formatFacePayloadDigest(records, out, TopoDS::Face(first.Reversed()));
    formatFacePayloadDigest(records, out, second);
    formatFacePayloadDigest(records, out, TopoDS_Face());
    EXPECT_EQ(out, (QStringList{"5:plane:loops=1", "unmapped", "unmapped"}));

    // Once the optional fields are filled, they are appended in this order: loop digests, risk=,
    // suspectLoop=N{reason}, then suspectEdge=N<mode>{reason}.
    records[1].loopDigests = "outer:[1]";
    records[1].loopRiskDigests = "r";
    records[1].suspectLoop = 0;
    records[1].suspectLoopReason = "why";
    records[1].suspectEdge = 9;
    records[1].suspectMode = "missing_uv";
    records[1].suspectEdgeReason = "flags";
    out.clear();
    formatFacePayloadDigest(records, out, first);
    EXPECT_EQ(out.first(), "5:plane:loops=1:outer:[1]:risk=r:suspectLoop=0{why}:suspectEdge=9<missing_uv>{flags}");
}

// Coedge 12 lacks a pcurve and its end uv, so it is picked with mode missing_pcurve. Its digest
// shows uv=0 because one missing uv flag clears uv. The loop reason counts pcMiss=1 and uvMiss=1.
// The reason lists pc, uv, pt, c3, while the risk digest lists pc, c3, uv, pt.
TEST(RiskScoring, WorkedExample)
{
    const QVariantMap face = Face({Loop(true, {CleanCoedge(11), CleanCoedge(12, {{"hasPcurve", false},
                                                                                  {"hasEndVertexUv", false}})})});
    std::uint64_t edge = 0;
    QString mode;
    QString digest;
    findSuspectEdge(face, edge, mode, digest);
    EXPECT_EQ(edge, 12u);
    EXPECT_EQ(mode, "missing_pcurve");
    EXPECT_EQ(digest, "loop=0,coedge=1,pc=0,uv=0,pt=1,c3=1,seam=0,deg=0");
    int loop = 0;
    QString reason;
    findSuspectLoop(face, loop, reason);
    EXPECT_EQ(loop, 0);
    EXPECT_EQ(reason, "pcMiss=1,uvMiss=1,ptMiss=0,c3Miss=0,seam=0,deg=0,isOuter=1");
    EXPECT_EQ(formatLoopRiskDigests(face), "outer#0:pcMiss=1,c3Miss=0,uvMiss=1,ptMiss=0,seam=0,deg=0");
}

TEST(RiskScoring, EmptyFacesLoopsAndOddEntries)
{
    // The outputs are seeded with non-default values so the test shows that empty input resets
    // them: edge 0, empty strings, loop -1.
    std::uint64_t edge = 1;
    QString mode = "x";
    QString digest = "x";
    int loop = 5;
    QString reason = "x";
    findSuspectEdge(QVariantMap(), edge, mode, digest);
    findSuspectLoop(QVariantMap(), loop, reason);
    EXPECT_EQ(edge, 0u);
    EXPECT_TRUE(mode.isEmpty() && digest.isEmpty() && reason.isEmpty());
    EXPECT_EQ(loop, -1);
    EXPECT_EQ(formatLoopRiskDigests(QVariantMap()), "");
    EXPECT_EQ(formatLoopDigests(QVariantMap()), "");

    const QVariantMap emptyLoops = Face({Loop(true, {}), Loop(false, {})});
    // Loops with no coedges still produce a risk entry each and "[]" digests. The first loop wins
    // the all-zero tie, and the edge stays 0.
    findSuspectEdge(emptyLoops, edge, mode, digest);
    findSuspectLoop(emptyLoops, loop, reason);
    EXPECT_EQ(edge, 0u);
    EXPECT_EQ(loop, 0);
    EXPECT_EQ(formatLoopRiskDigests(emptyLoops),
              "outer#0:pcMiss=0,c3Miss=0,uvMiss=0,ptMiss=0,seam=0,deg=0;inner#1:pcMiss=0,c3Miss=0,uvMiss=0,ptMiss=0,"
              "seam=0,deg=0");
    EXPECT_EQ(formatLoopDigests(emptyLoops), "outer:[];inner:[]");

    // A number where a coedge should be: every flag false.
    findSuspectEdge(Face({Loop(false, {CleanCoedge(4), QVariant(7)})}), edge, mode, digest);
    // Entry 7 scores worse than clean coedge 4 and is chosen at coedge=1. Its missing edgeId reads
    // as 0.
    EXPECT_EQ(edge, 0u);
    EXPECT_EQ(mode, "missing_pcurve");
    EXPECT_EQ(digest, "loop=0,coedge=1,pc=0,uv=0,pt=0,c3=0,seam=0,deg=0");

    // With the pcurve present, a missing start uv wins over a missing curve3d, so the mode is
    // missing_uv.
    findSuspectEdge(Face({Loop(false, {CleanCoedge(4, {{"hasStartVertexUv", false}, {"hasCurve3d", false}})})}), edge,
                    mode, digest);
    EXPECT_EQ(mode, "missing_uv");
    findSuspectEdge(Face({Loop(false, {CleanCoedge(4, {{"isSeam", true}, {"isDegenerated", true}})})}), edge, mode,
                    digest);
    // A coedge that is both seam and degenerated is reported as seam_edge.
    EXPECT_EQ(mode, "seam_edge");
    findSuspectEdge(Face({Loop(false, {CleanCoedge(4)})}), edge, mode, digest);
    // When nothing is missing, the first coedge is kept and the mode falls to low_signal.
    EXPECT_EQ(mode, "low_signal");
    EXPECT_EQ(digest, "loop=0,coedge=0,pc=1,uv=1,pt=1,c3=1,seam=0,deg=0");
}

TEST(RiskScoring, TiesKeepTheEarliestAndDigestsAreCapped)
{
    // Five loops of four clean coedges each, with ids 10*l+c. Only loop 3 has seams. Its first
    // coedge, 30, is chosen because later ties inside the loop do not replace it.
    QVariantList loops;
    for (int l = 0; l < 5; ++l) {
        QVariantList coedges;
        for (int c = 0; c < 4; ++c)
            coedges.append(CleanCoedge(static_cast<std::uint64_t>(10 * l + c), {{"isSeam", l == 3}}));
        loops.append(Loop(l == 0, coedges));
    }
    const QVariantMap face = Face(loops);
    std::uint64_t edge = 0;
    QString mode;
    QString digest;
    findSuspectEdge(face, edge, mode, digest);
    EXPECT_EQ(edge, 30u);
    int loop = 0;
    QString reason;
    findSuspectLoop(face, loop, reason);
    EXPECT_EQ(loop, 3);
    // Two separators means at most three loops are listed in the risk digest.
    EXPECT_EQ(formatLoopRiskDigests(face).count(';'), 2);
    // Only the first two loops appear in the id digest, with three ids each: [0/1/2] and
    // [10/11/12], not all four.
    EXPECT_EQ(formatLoopDigests(face), "outer:[0/1/2];inner:[10/11/12]");
}

TEST(Records, FromEmptyAndFromARiskyPayload)
{
    const TopoDS_Face face = TopoDS::Face(TopExp_Explorer(BRepPrimAPI_MakeBox(1.0, 1.0, 1.0).Shape(), TopAbs_FACE).Current());
    // An empty payload keeps the given face but leaves the ids at 0, suspectLoop at -1 and
    // suspectMode empty.
    const FaceReplayRecord empty = makeFaceReplayRecord(QVariantMap(), face);
    EXPECT_TRUE(empty.face.IsEqual(face));
    EXPECT_EQ(empty.entityId, 0u);
    EXPECT_EQ(empty.loopCount, 0);
    EXPECT_EQ(empty.suspectLoop, -1);
    EXPECT_EQ(empty.suspectEdge, 0u);
    EXPECT_TRUE(empty.suspectMode.isEmpty());

    // entityId comes from faceId and surfaceKind from surface.kind. Coedge 2, which lacks a
    // pcurve, becomes the suspect, and loopDigests lists all three ids.
    QVariantMap payload = Face({Loop(true, {CleanCoedge(1), CleanCoedge(2, {{"hasPcurve", false}}), CleanCoedge(3)})});
    payload.insert("faceId", 8);
    payload.insert("surface", QVariantMap{{"kind", "plane"}});
    const FaceReplayRecord record = makeFaceReplayRecord(payload, face);
    EXPECT_EQ(record.entityId, 8u);
    EXPECT_EQ(record.surfaceKind, "plane");
    EXPECT_EQ(record.suspectLoop, 0);
    EXPECT_EQ(record.suspectEdge, 2u);
    EXPECT_EQ(record.suspectMode, "missing_pcurve");
    EXPECT_EQ(record.loopDigests, "outer:[1/2/3]");
}

TEST(ExactBrep, ReadsTheKernelsText)
{
    TopoDS_Shape shape;
    // Whitespace-only text and non-B-rep text both fail and leave the shape null.
    EXPECT_FALSE(readExactBrepPayload(" \n\t ", shape));
    EXPECT_FALSE(readExactBrepPayload("not a shape", shape));
    EXPECT_TRUE(shape.IsNull());

    BRep_Builder builder;
    TopoDS_Compound faces;
    builder.MakeCompound(faces);
    for (TopExp_Explorer it(BRepPrimAPI_MakeBox(1.0, 1.0, 1.0).Shape(), TopAbs_FACE); it.More(); it.Next())
        builder.Add(faces, it.Current());
    std::ostringstream text;
    // The kernel's own text for a compound of the box's six faces reads back as a compound with
    // six faces.
    BRepTools::Write(faces, text);
    ASSERT_TRUE(readExactBrepPayload(QString::fromStdString(text.str()), shape));
    EXPECT_EQ(shape.ShapeType(), TopAbs_COMPOUND);
    EXPECT_EQ(countSubShapes(shape, TopAbs_FACE), 6);
}

TEST(PayloadDiagnostics, Summaries)
{
    const QVariantMap empty = summarizeFacePayload(QVariantMap());
    // An empty payload gives exactly these four keys. Without a uv box, no uMin, uMax, vMin or
    // vMax keys are added.
    EXPECT_EQ(empty, (QVariantMap{{"entityId", QVariant::fromValue<quint64>(0)},
                                  {"surfaceKind", QString()},
                                  {"loopCount", QVariant::fromValue<qint64>(0)},
                                  {"hasUvBox", false}}));
    // The surface box spans u 0..2. The trim box has uMin equal to uMax, so the summary keeps the
    // surface's uMax of 2. Once the trim spans u 0..5, its uMax of 5 is used instead.
    const QVariantMap surfaceBox{{"kind", "plane"}, {"uMin", 0}, {"uMax", 2}, {"vMin", 0}, {"vMax", 3}};
    QVariantMap face{{"faceId", 4},
                     {"surface", surfaceBox},
                     {"trim", QVariantMap{{"uMin", 1}, {"uMax", 1}, {"vMin", 0}, {"vMax", 1}}}};
    QVariantMap summary = summarizeFacePayload(face);
    EXPECT_EQ(summary.value("entityId").toULongLong(), 4u);
    EXPECT_TRUE(summary.value("hasUvBox").toBool());
    EXPECT_EQ(summary.value("uMax").toDouble(), 2.0);
    face.insert("trim", QVariantMap{{"uMin", 0}, {"uMax", 5}, {"vMin", 0}, {"vMax", 1}});
    EXPECT_EQ(summarizeFacePayload(face).value("uMax").toDouble(), 5.0);

    // A missing orientation reads as true, and a curve3d without a kind reports an empty kind.
    EXPECT_TRUE(summarizeCoedgePayload(QVariantMap()).value("orientation").toBool());
    EXPECT_EQ(summarizeCoedgePayload(QVariantMap{{"curve3d", QVariantMap{{"x", 1}}}}).value("curve3dKind"), "");
    // coedgeCount counts every list entry, even entries that are not maps.
    EXPECT_EQ(summarizeTrimLoop(Loop(true, {1, 2})).value("coedgeCount").toLongLong(), 2);

    // An empty coedge map adds 1 to each of the four missing modes, so one coedge can count in
    // several buckets. A clean coedge adds nothing.
    EXPECT_EQ(coedgeModeHistogram(Face({Loop(true, {QVariantMap()})})),
              (QVariantMap{{"missing_pcurve", 1}, {"missing_uv", 1}, {"missing_vertex_point", 1}, {"missing_curve3d", 1}}));
    EXPECT_TRUE(coedgeModeHistogram(Face({Loop(true, {CleanCoedge(1)})})).isEmpty());
}

TEST(PayloadDiagnostics, LinesAsTheDebugStreamWritesThem)
{
    // DebugLines collects the debug stream, so the expected text carries its quoting and the
    // spaces it puts after each value.
    DebugLines lines;
    logFacePayloadDiagnostics("face", QVariantMap());
    ASSERT_EQ(lines.Lines().size(), 1);
    EXPECT_EQ(lines.Lines().at(0),
              "\"face\" entityId= 0 surfaceKind= \"\" loops= 0 hasUvBox= false uMin= 0 uMax= 0 vMin= 0 vMax= 0 "
              "risk= \"\" suspectLoop= -1 suspectReason= \"\" suspectEdge= 0 suspectMode= \"\" "
              "suspectEdgeReason= \"\" modeHistogram= QMap()");

    lines.Lines().clear();
    // Two inner loops of clean coedges: loop 0 and its first edge win the ties, and the histogram
    // stays empty.
    const QVariantMap clean = Face({Loop(false, {CleanCoedge(1), CleanCoedge(2), CleanCoedge(3)}),
                                    Loop(false, {CleanCoedge(4), CleanCoedge(5), CleanCoedge(6)})});
    logFacePayloadDiagnostics("face", clean);
    EXPECT_TRUE(lines.Lines().at(0).contains("suspectLoop= 0 "));
    EXPECT_TRUE(lines.Lines().at(0).contains("suspectEdge= 1 suspectMode= \"low_signal\""));
    EXPECT_TRUE(lines.Lines().at(0).endsWith("modeHistogram= QMap()"));

    lines.Lines().clear();
    QVariantList seven;
    for (int i = 0; i < 7; ++i)
        seven.append(QVariantMap{{"edgeId", i + 1}});
    logTrimLoopDiagnostics("loop", Loop(true, seven));
    // A header line plus only three coedge lines, for coedge[0] to coedge[2], are logged out of
    // seven. Absent flags print false, and orientation prints true.
    ASSERT_EQ(lines.Lines().size(), 4);
    EXPECT_EQ(lines.Lines().at(0), "\"loop\" isOuter= true coedges= 7");
    EXPECT_EQ(lines.Lines().at(3),
              "\"loop\" coedge[ 2 ] edgeId= 3 orientation= true degenerated= false seam= false hasCurve3d= false "
              "curve3dKind= \"\" hasPcurve= false pcurveKind= \"\" hasSecondaryPcurve= false secondaryPcurveKind= \"\" "
              "startUv= false endUv= false startPoint= false endPoint= false");
}

class DiagnosticLog : public ::testing::Test
{
protected:
    // Pointing XDG_STATE_HOME at the case folder places Tirvel/scripting_commands.log under it,
    // away from the real user state.
    void SetUp() override
    {
        m_state = QString::fromStdString(ovra_test::CaseFolder()) + "/state";
        ::setenv("XDG_STATE_HOME", m_state.toUtf8().constData(), 1);
    }
    QString LogPath() const { return m_state + "/Tirvel/scripting_commands.log"; }
    QString m_state;
};

TEST_F(DiagnosticLog, TracedNames)
{
    // Names match exactly: a lowercase variant, a trailing space or an extra suffix is not
    // diagnosed.
    EXPECT_TRUE(isDiagnosedCommand("Box"));
    EXPECT_TRUE(isDiagnosedCommand("EnableShape"));
    EXPECT_FALSE(isDiagnosedCommand("box"));
    EXPECT_FALSE(isDiagnosedCommand("Box "));
    EXPECT_FALSE(isDiagnosedCommand("BoxEdit"));
}

TEST_F(DiagnosticLog, LinesFolderAndFileRights)
{
    // "box" is not a diagnosed name, so only two lines are written. Each line is "date time |
    // command | stage | detail", and an empty detail leaves no trailing separator. The log file
    // has mode 0600 and its folder 0700.
    writeExecuteDiagnostic("Move", "resolved-shapes", "count=2");
    writeExecuteDiagnostic("Box", "unknown-command", "");
    writeExecuteDiagnostic("box", "start", "keys=a");
    QFile file(LogPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList written = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(written.size(), 2);
    EXPECT_TRUE(QRegularExpression("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d \\| Move \\| resolved-shapes \\| count=2$")
                    .match(written.at(0))
                    .hasMatch());
    EXPECT_TRUE(written.at(1).endsWith(" | Box | unknown-command"));

    struct stat info;
    ASSERT_EQ(::stat(QFile::encodeName(LogPath()).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(QFile::encodeName(m_state + "/Tirvel").constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST_F(DiagnosticLog, LinkInPlaceOfTheFileIsNotFollowed)
{
    ASSERT_TRUE(QDir().mkpath(m_state + "/Tirvel"));
    const QString target = QString::fromStdString(ovra_test::CaseFolder()) + "/elsewhere";
    // The log path is a symlink to a file that does not exist. The write must not create that
    // target.
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(LogPath()).constData()), 0);
    writeExecuteDiagnostic("Box", "start", "keys=");
    EXPECT_FALSE(QFileInfo::exists(target));
}

TEST_F(DiagnosticLog, UnwritablePlaceLeavesNothing)
{
    // A file where the folder should be.
    ASSERT_TRUE(QDir().mkpath(m_state));
    // A plain file named Tirvel blocks the log folder. The write gives up quietly, and the blocker
    // stays empty.
    QFile blocker(m_state + "/Tirvel");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    writeExecuteDiagnostic("Box", "start", "keys=");
    EXPECT_EQ(QFileInfo(m_state + "/Tirvel").size(), 0);
}

} // namespace

} // namespace test_diagnostics_cpp
