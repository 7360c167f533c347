// Scene and shape queries through the automation service over 1,000 named boxes, beside the
// same answers computed directly in this program: the context provider called alone for
// "context.get", one loop over the shape labels with their entries for
// "geometry.transform.list_shapes", and a label lookup with BRepBndLib (plus the topology
// counts, the validity check and the display attributes for "get_shape") for the two
// single-shape queries. Each row gives both medians, the ratio, and the service's median as a
// share of the 50 ms a query may take end to end through the session folder.
//
// Then 1,000 "geometry.transform.move" actions, undone and redone through "edit.undo" and
// "edit.redo", beside the same "Move" commands on a scripting object of its own undone and
// redone with PythonCommandManager::undo and redo. When the service does not serve the move
// (it answers "NOT_IMPLEMENTED"), that part is skipped and says so.
//
// Usage: transform_queries_bench [runs, default 5]

#include "BoxBenchPlain.h"
#include "CommandBenchTable.h"
#include "CoreDocument.h"
#include "PythonCommandManager.h"
#include "PythonFileManager.h"
#include "ScriptingBench.h"
#include "ShapeLabelMgr.h"
#include "TirvelAutomationService.h"
#include "TirvelCapabilityInventory.h"
#include "TirvelContextProvider.h"
#include "TirvelJobRegistry.h"

#include <BRepBndLib.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <Bnd_Box.hxx>
#include <TDF_Tool.hxx>
#include <TCollection_AsciiString.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QtGlobal>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

using namespace command_bench;

// The last column of the query table divides the service's median by this; for example a 0.5 ms
// median shows as 1.00%.
constexpr double kBudgetMs = 50.0;
// Calls per query and run: the scene-wide queries walk every label, the others one shape.
constexpr int kSceneCalls = 50;
// The context.get row uses this count too, although it looks at no single shape.
constexpr int kShapeCalls = 500;

// The names run from Box_0 to Box_999; FillDocument stores these names, and every lookup by name
// builds the same string, so both must use this function.
QString BoxName(int i)
{
    return QStringLiteral("Box_%1").arg(i);
}

// 1,000 named boxes in a fresh document, each in its own transaction.
void FillDocument()
{
    // Each call starts over from a fresh document, so every query block and every move run sees
    // exactly the 1,000 boxes built here.
    const Handle(TDocStd_Document) doc = FreshBoxDocument();
    ShapeLabelMgr* labels = ShapeLabelMgr::GetInstance();
    for (int i = 0; i < kBoxCount; ++i) {
        double v[6];
        BoxSize(i, v);
        // Opening and committing around each box makes every box a separate transaction in the
        // document.
        doc->NewCommand();
        BoxShapeParaCreator creator;
        const TDF_Label label =
            creator.CreateBox(gp_Pnt(v[0], v[1], v[2]), gp_Dir(0, 0, 1), v[3], v[4], v[5]);
        const TopoDS_Shape shape = labels->GetShapeByLabel(label);
        // Any box that fails to be created or named aborts the program, because later lookups and
        // moves by name would otherwise time errors.
        if (label.IsNull() || !labels->SetShapeName(&shape, BoxName(i).toStdString())) {
            std::fprintf(stderr, "box %d failed\n", i);
            std::abort();
        }
        doc->CommitCommand();
    }
}

// TDF_Tool::Entry writes the label's tag path in the colon-separated OCAF entry form; both direct
// answers report it as shape_ref.
QString EntryOf(const TDF_Label& label)
{
    TCollection_AsciiString entry;
    TDF_Tool::Entry(label, entry);
    return QString::fromLatin1(entry.ToCString());
}

// ---- the direct answers ---------------------------------------------------------------------

QVariantMap DirectList()
{
    // Records keep the label order while the names list is sorted, and shape_count is the number
    // of labels walked.
    ShapeLabelMgr* labels = ShapeLabelMgr::GetInstance();
    QStringList names;
    QVariantList records;
    for (const TDF_Label& label : labels->GetAllShapeLabes()) {
        const QString name = QString::fromStdString(labels->GetShapeNameByLabel(label));
        names.append(name);
        records.append(QVariantMap{{"shape", name}, {"shape_ref", EntryOf(label)}});
    }
    names.sort();
    return QVariantMap{{"shape_names", names}, {"shape_records", records}, {"shape_count", names.size()}};
}

// This is a linear scan that returns the first label whose name matches, or a null label when none
// does, so its cost grows with the box's position in the label order.
TDF_Label LabelByName(const std::string& name)
{
    ShapeLabelMgr* labels = ShapeLabelMgr::GetInstance();
    for (const TDF_Label& label : labels->GetAllShapeLabes()) {
        if (labels->GetShapeNameByLabel(label) == name)
            return label;
    }
    return TDF_Label();
}

// The third argument of BRepBndLib::Add asks it to use triangulation where present. Setting the
// gap to zero before Get means the bounds and the size_x, size_y and size_z differences carry no
// extra gap.
QVariantMap BoxOf(const TopoDS_Shape& shape)
{
    Bnd_Box box;
    BRepBndLib::Add(shape, box, Standard_True);
    box.SetGap(0.0);
    double xmin, ymin, zmin, xmax, ymax, zmax;
    box.Get(xmin, ymin, zmin, xmax, ymax, zmax);
    return QVariantMap{{"xmin", xmin}, {"xmax", xmax}, {"ymin", ymin}, {"ymax", ymax}, {"zmin", zmin},
                       {"zmax", zmax}, {"size_x", xmax - xmin}, {"size_y", ymax - ymin}, {"size_z", zmax - zmin}};
}

QVariantMap DirectBoundingBox(int i)
{
    const TDF_Label label = LabelByName(BoxName(i).toStdString());
    QVariantMap box = BoxOf(ShapeLabelMgr::GetInstance()->GetShapeByLabel(label));
    box.insert("shape", BoxName(i));
    return box;
}

// An indexed map counts each distinct subshape once, so a box gives 6 faces, 12 edges and 8
// vertices even though neighbouring faces share edges.
int CountOf(const TopoDS_Shape& shape, TopAbs_ShapeEnum type)
{
    TopTools_IndexedMapOfShape map;
    TopExp::MapShapes(shape, type, map);
    return map.Extent();
}

// This builds the same fields as the service's get_shape answer, so the comparison times
// comparable work: the name lookup, the bounding box, validity, the five topology counts and the
// display attributes.
QVariantMap DirectShape(int i)
{
    ShapeLabelMgr* labels = ShapeLabelMgr::GetInstance();
    const TDF_Label label = LabelByName(BoxName(i).toStdString());
    const TopoDS_Shape shape = labels->GetShapeByLabel(label);
    // Standard_True adds the geometric checks to the topological ones, which makes the validity
    // check the costliest part of this answer.
    const BRepCheck_Analyzer analyzer(shape, Standard_True);
    double r = 0.0, g = 0.0, b = 0.0;
    labels->GetShapeColor(shape, r, g, b);
    return QVariantMap{
        {"shape", BoxName(i)},
        {"shape_ref", EntryOf(label)},
        {"bounding_box", BoxOf(shape)},
        {"topology",
         QVariantMap{{"valid", bool(analyzer.IsValid())}, {"shapeType", int(shape.ShapeType())},
                     {"solidCount", CountOf(shape, TopAbs_SOLID)}, {"shellCount", CountOf(shape, TopAbs_SHELL)},
                     {"faceCount", CountOf(shape, TopAbs_FACE)}, {"edgeCount", CountOf(shape, TopAbs_EDGE)},
                     {"vertexCount", CountOf(shape, TopAbs_VERTEX)}}},
        {"visible", labels->GetShapeVisibilty(shape)},
        {"enabled", labels->GetIsShapeEnabled(shape)},
        {"display_mode", QString::fromStdString(labels->GetShapeDisplayMode(shape))},
        {"material", QString::fromStdString(labels->GetShapeMaterial(shape))},
        {"transparency", labels->GetShapeTransparent(shape)},
        {"color", QVariantMap{{"r", r}, {"g", g}, {"b", b}}},
    };
}

// ---- timing ---------------------------------------------------------------------------------

// The median of `calls` timed calls of `body(i)`, in ms.
double MedianMs(int calls, const std::function<void(int)>& body)
{
    // Each call is timed on its own and the median is taken, so a single slow call, such as one
    // that triggers allocation, barely moves the result. body receives i from 0 to calls − 1.
    std::vector<double> times;
    times.reserve(calls);
    for (int i = 0; i < calls; ++i) {
        const auto start = Clock::now();
        body(i);
        times.push_back(Seconds(start) * 1000.0);
    }
    return Median(times);
}

// Aborting on any answer whose "ok" is not true keeps failed calls, which may return early, out of
// the timings.
void RequireOk(const QVariantMap& result, const char* what)
{
    if (!result.value("ok").toBool()) {
        std::fprintf(stderr, "%s failed: %s\n", what, qPrintable(result.value("message").toString()));
        std::abort();
    }
}

// service and direct hold one per-call median from each run, and the printed figure is the median
// of those medians.
struct Row
{
    const char* name;
    std::vector<double> service;
    std::vector<double> direct;
};

void PrintQueryTable(const std::vector<Row>& rows)
{
    std::printf("%-40s %12s %12s %8s %10s\n", "query (median per call)", "service ms", "direct ms", "ratio",
                "of 50 ms");
    for (const Row& row : rows) {
        const double service = Median(row.service);
        const double direct = Median(row.direct);
        // The ratio shows 0 when the direct median is 0, so the division never runs with a zero
        // divisor.
        std::printf("%-40s %12.4f %12.4f %8.2f %9.2f%%\n", row.name, service, direct,
                    direct > 0.0 ? service / direct : 0.0, 100.0 * service / kBudgetMs);
    }
}

void PrintMoveTable(const std::vector<Phases>& service, const std::vector<Phases>& scripting)
{
    std::printf("%-8s %12s %12s %8s\n", "phase", "service", "scripting", "ratio");
    // Each entry pairs a column label with a pointer to a Phases member, so one loop handles move,
    // undo and redo. The phase times are in seconds, and the 1e3 factor turns them into
    // milliseconds.
    const struct
    {
        const char* name;
        double Phases::*field;
    } phases[] = {{"move", &Phases::run}, {"undo", &Phases::undo}, {"redo", &Phases::redo}};
    for (const auto& phase : phases) {
        std::vector<double> a, b;
        for (const Phases& x : service)
            a.push_back(x.*phase.field * 1e3);
        for (const Phases& x : scripting)
            b.push_back(x.*phase.field * 1e3);
        // A ratio above 1 means the service took longer than the scripting object for that phase.
        std::printf("%-8s %12.1f %12.1f %8.2f\n", phase.name, Median(a), Median(b), Median(a) / Median(b));
    }
}

// Step i moves box i by one along x; the same on both sides.
QVariantMap MoveArgs(int i)
{
    // Both sides receive identical arguments, so box i moves by dx = 1 through the service and
    // through the scripting "Move" command.
    return QVariantMap{{"shapes", QStringList{BoxName(i)}}, {"dx", 1.0}};
}

Phases RunServiceMoves()
{
    // Refilling first means each run's moves, undos and redos start from the same 1,000 unmoved
    // boxes.
    FillDocument();
    TirvelAutomationService service;
    Phases p;
    auto start = Clock::now();
    // The three loops must run in this order: the 1,000 undos reverse the moves just made, and the
    // redos need those undone steps.
    for (int i = 0; i < kBoxCount; ++i)
        RequireOk(service.executeAction("geometry.transform.move", MoveArgs(i)), "move");
    p.run = Seconds(start);
    start = Clock::now();
    for (int i = 0; i < kBoxCount; ++i)
        RequireOk(service.executeAction("edit.undo"), "edit.undo");
    p.undo = Seconds(start);
    start = Clock::now();
    for (int i = 0; i < kBoxCount; ++i)
        RequireOk(service.executeAction("edit.redo"), "edit.redo");
    p.redo = Seconds(start);
    return p;
}

Phases RunScriptingMoves()
{
    FillDocument();
    PythonCommandManager cad;
    return TimeScriptingCommands(cad, QStringLiteral("Move"), kBoxCount, MoveArgs);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    qInstallMessageHandler(QuietDispatcher);
    QTemporaryDir state;
    qputenv("XDG_STATE_HOME", state.path().toUtf8());
    CoreDocument::GetInstance();
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;

    // ---- queries ----
    bool moveServed = false;
    {
        FillDocument();
        TirvelAutomationService service;
        PythonFileManager files;
        TirvelJobRegistry jobs;
        TirvelCapabilityInventory inventory;
        // The provider is built on its own file manager, job registry and capability inventory,
        // apart from the service, so the direct column times only currentContext.
        const TirvelContextProvider context(&files, &jobs, &inventory);
        std::vector<Row> rows = {{"context.get", {}, {}},
                                 {"geometry.transform.list_shapes", {}, {}},
                                 {"geometry.transform.get_shape", {}, {}},
                                 {"geometry.transform.get_bounding_box", {}, {}}};
        // The single-shape queries visit boxes spread over the whole label order.
        const auto boxAt = [](int i) { return (i * 397) % kBoxCount; };
        // The multiplier 397 shares no factor with 1,000, so calls 0 to 499 reach 500 different
        // boxes spread across the label order (0, 397, 794, 191, …) instead of always finding the
        // first ones. Each run adds one median to each of the eight columns.
        for (int r = 0; r < runs; ++r) {
            rows[0].service.push_back(
                MedianMs(kShapeCalls, [&](int) { RequireOk(service.executeAction("context.get"), "context"); }));
            rows[0].direct.push_back(MedianMs(kShapeCalls, [&](int) { (void)context.currentContext(); }));
            rows[1].service.push_back(MedianMs(kSceneCalls, [&](int) {
                RequireOk(service.executeAction("geometry.transform.list_shapes"), "list_shapes");
            }));
            rows[1].direct.push_back(MedianMs(kSceneCalls, [&](int) { (void)DirectList(); }));
            rows[2].service.push_back(MedianMs(kShapeCalls, [&](int i) {
                RequireOk(service.executeAction("geometry.transform.get_shape", {{"shape", BoxName(boxAt(i))}}),
                          "get_shape");
            }));
            rows[2].direct.push_back(MedianMs(kShapeCalls, [&](int i) { (void)DirectShape(boxAt(i)); }));
            rows[3].service.push_back(MedianMs(kShapeCalls, [&](int i) {
                RequireOk(service.executeAction("geometry.transform.get_bounding_box", {{"shape", BoxName(boxAt(i))}}),
                          "get_bounding_box");
            }));
            rows[3].direct.push_back(MedianMs(kShapeCalls, [&](int i) { (void)DirectBoundingBox(boxAt(i)); }));
        }
        std::printf("%d boxes, %d runs (median of the run medians)\n", kBoxCount, runs);
        PrintQueryTable(rows);

        // The probe runs after all the queries, so its move of Box_0 cannot affect their timings,
        // and each move run later refills the document anyway.
        const QVariantMap probe = service.executeAction("geometry.transform.move", MoveArgs(0));
        // Any answer code other than NOT_IMPLEMENTED counts as served, and the probe must then
        // have succeeded, otherwise the program aborts.
        moveServed = probe.value("code").toString() != QLatin1String("NOT_IMPLEMENTED");
        if (moveServed)
            RequireOk(probe, "move probe");
    }

    // ---- moves undone and redone ----
    if (!moveServed) {
        std::printf("\ngeometry.transform.move is not served yet: the move part is skipped\n");
        return 0;
    }
    std::vector<Phases> serviceMoves;
    std::vector<Phases> scriptingMoves;
    // Each side gets runs results, one Phases per run, from a freshly filled document.
    RunInTurns(runs, RunServiceMoves, RunScriptingMoves, serviceMoves, scriptingMoves);
    std::printf("\n%d moves through the service (edit.undo/edit.redo) beside the scripting object's "
                "Move/undo/redo, medians in ms\n",
                kBoxCount);
    PrintMoveTable(serviceMoves, scriptingMoves);
    return 0;
}
