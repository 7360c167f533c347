/*
 * Drives one meshing run of an external gmsh program and turns its result into a VTK actor. run
 * finds the program and writes the shape as STEP into a fresh temporary folder. It then starts
 * gmsh on that file with the options and waits while the window repaints. Only on a normal exit
 * with code 0 and an existing output file does it hand the .msh to readMsh2 and the lists to
 * buildVtkActor. buildVtkActor numbers the nodes as VTK points, maps each element's MSH type to a
 * kind, and leaves the cell assembly to Assemble.
 */
#include "GmshRunner.h"

#include "MeshActorAssembly.h"
#include "StepExchangeLock.h"
#include "TXLogTool.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>

#include <IFSelect_ReturnStatus.hxx>
#include <STEPControl_StepModelType.hxx>
#include <STEPControl_Writer.hxx>
#include <Standard_Failure.hxx>
#include <TopoDS_Shape.hxx>

#include <vtkActor.h>
#include <vtkPoints.h>
#include <vtkSmartPointer.h>

#include <mutex>

using namespace ovra_mesh_display;

namespace {

// The wait ends after 60000 ms, checked between 100 ms steps, so there are at most about 600 steps
// before the run is killed.
constexpr int kTimeLimitMs = 60000;
constexpr int kWaitStepMs = 100;

void SetError(std::string* error, const char* text)
{
    if (error)
        *error = text;
}

// An existing file (a folder of that name does not count).
bool IsProgramFile(const QString& path)
{
    const QFileInfo info(path);
    return !path.isEmpty() && info.exists() && !info.isDir();
}

// The shape as STEP at `path`; the status of the write (IFSelect_RetDone when written).
IFSelect_ReturnStatus WriteStep(const TopoDS_Shape& shape, const QString& path)
{
    // The lock is held across the whole transfer and write, so STEP exchanges guarded by the same
    // mutex never overlap this one.
    const std::lock_guard<std::mutex> lock(StepExchangeMutex());
    try {
        STEPControl_Writer writer;
        writer.Transfer(shape, STEPControl_AsIs, Standard_True);
        return writer.Write(path.toUtf8().constData());
    } catch (const Standard_Failure&) {
        return IFSelect_RetFail;
    }
}

enum class Wait { Finished, Crashed, NotFinished };

// Waits for gmsh in short steps, letting the window repaint in between (no user input).
// A program that never started counts as not finished, like one still running at the limit.
Wait AwaitFinished(QProcess& process)
{
    QElapsedTimer clock;
    clock.start();
    // A process that is not running skips the loop at once; otherwise each step waits up to 100
    // ms, then repaints and checks the clock.
    while (process.state() != QProcess::NotRunning && !process.waitForFinished(kWaitStepMs)) {
        if (QCoreApplication::instance())
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        if (clock.elapsed() >= kTimeLimitMs)
            return Wait::NotFinished;
    }
    // Without this check, a program that never started would fall through to the exit status test
    // below and could count as finished.
    if (process.error() == QProcess::FailedToStart)
        return Wait::NotFinished;
    // A normal exit counts as finished whatever the exit code is; run judges the code afterwards.
    return process.exitStatus() == QProcess::NormalExit ? Wait::Finished : Wait::Crashed;
}

// MSH types 2 to 7 name the cell kinds that readMsh2 keeps; any other type, such as a line or
// point in a list built elsewhere, becomes Other.
Kind KindOfMshType(int type)
{
    switch (type) {
    case 2:
        return Triangle;
    case 3:
        return Quadrilateral;
    case 4:
        return Tetrahedron;
    case 5:
        return Hexahedron;
    case 6:
        return Prism;
    case 7:
        return Pyramid;
    default:
        return Other;
    }
}

} // namespace

std::string OvraGmshRunner::findGmshExecutable()
{
    // QCoreApplication answers the program's folder only once it exists.
    if (QCoreApplication::instance()) {
        const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/gmsh");
        if (IsProgramFile(beside))
            return beside.toStdString();
    }
    // An unset variable gives an empty string, which IsProgramFile rejects, so the search goes on
    // to the PATH.
    const QString fromEnvironment = qEnvironmentVariable("GMSH_EXE");
    if (IsProgramFile(fromEnvironment))
        return fromEnvironment.toStdString();
    const QString onPath = QStandardPaths::findExecutable(QStringLiteral("gmsh"));
    if (IsProgramFile(onPath))
        return onPath.toStdString();
    return std::string();
}

vtkSmartPointer<vtkActor> OvraGmshRunner::run(const TopoDS_Shape& shape, const OvraGmshOptions& options,
                                              std::string* error)
{
    const std::string program = findGmshExecutable();
    if (program.empty()) {
        SetError(error, "gmsh.exe not found. Place it next to the application executable or set GMSH_EXE env var.");
        MessageLog(2, "[OvraGmshRunner] gmsh.exe not found");
        return nullptr;
    }
    MessageLog(3, "[OvraGmshRunner] using gmsh: %s", program.c_str());

    // Removed with its content when the run ends, whichever way it ends.
    QTemporaryDir folder;
    // The folder holds both files of the run; without it gmsh has nowhere to write, so the run
    // stops before any export.
    if (!folder.isValid()) {
        SetError(error, "Cannot create temporary directory");
        return nullptr;
    }
    const QString stepPath = folder.filePath(QStringLiteral("model.step"));
    const QString mshPath = folder.filePath(QStringLiteral("model.msh"));
    MessageLog(3, "[OvraGmshRunner] exporting STEP to: %s", stepPath.toLocal8Bit().constData());

    const IFSelect_ReturnStatus written = WriteStep(shape, stepPath);
    // Only IFSelect_RetDone counts; any other status, including the IFSelect_RetFail returned for
    // a caught kernel exception, ends the run.
    if (written != IFSelect_RetDone) {
        SetError(error, "STEP export failed (OCC STEPControl_Writer)");
        MessageLog(2, "[OvraGmshRunner] STEP export failed, status=%d", static_cast<int>(written));
        return nullptr;
    }

    // With the default options the arguments are the folder's model.step, -2, -clmax 5, -clmin
    // 0.5, -format msh2, -o and the folder's model.msh, since 'g' with six digits drops trailing
    // zeros.
    const QStringList arguments{stepPath,
                                options.volume ? QStringLiteral("-3") : QStringLiteral("-2"),
                                QStringLiteral("-clmax"),
                                QString::number(options.clmax, 'g', 6),
                                QStringLiteral("-clmin"),
                                QString::number(options.clmin, 'g', 6),
                                QStringLiteral("-format"),
                                QStringLiteral("msh2"),
                                QStringLiteral("-o"),
                                mshPath};
    MessageLog(3, "[OvraGmshRunner] running: gmsh %s", arguments.join(QLatin1Char(' ')).toLocal8Bit().constData());

    QProcess process;
    process.start(QString::fromStdString(program), arguments, QIODevice::ReadWrite);
    const Wait waited = AwaitFinished(process);
    if (waited == Wait::NotFinished) {
        // Both a timeout and a failed start end here; the kill and the one-second wait give the
        // child time to end before QProcess goes out of scope.
        process.kill();
        process.waitForFinished(1000);
        SetError(error, "gmsh.exe timed out (60 s)");
        MessageLog(2, "[OvraGmshRunner] gmsh.exe timed out");
        return nullptr;
    }

    // Both streams are read only after the process has ended, so whatever gmsh printed is logged
    // in one piece.
    const QByteArray out = process.readAllStandardOutput();
    const QByteArray err = process.readAllStandardError();
    if (!out.isEmpty())
        MessageLog(3, "[OvraGmshRunner] gmsh stdout: %s", QString::fromLocal8Bit(out).toLocal8Bit().constData());
    if (!err.isEmpty())
        MessageLog(3, "[OvraGmshRunner] gmsh stderr: %s", QString::fromLocal8Bit(err).toLocal8Bit().constData());
    const int exitCode = process.exitCode();
    MessageLog(3, "[OvraGmshRunner] gmsh exit code: %d", exitCode);
    // A crash may leave a partial mesh behind, which must not pass for gmsh's answer.
    if (waited == Wait::Crashed) {
        SetError(error, "gmsh.exe crashed");
        MessageLog(2, "[OvraGmshRunner] gmsh.exe crashed");
        return nullptr;
    }
    // A normal exit with a nonzero code fails without a log line of its own; the code itself was
    // already logged above.
    if (exitCode != 0) {
        if (error)
            *error = "gmsh.exe exited with code " + std::to_string(exitCode);
        return nullptr;
    }

    if (!QFileInfo::exists(mshPath)) {
        SetError(error, "gmsh produced no output file");
        MessageLog(2, "[OvraGmshRunner] .msh file not found after gmsh run");
        return nullptr;
    }

    std::vector<OvraGmshNode> nodes;
    std::vector<OvraGmshElement> elements;
    std::string reason;
    // A file that opens but is damaged, or that has no node or no kept element, fails here with
    // readMsh2's reason appended.
    if (!readMsh2(mshPath.toLocal8Bit().toStdString(), nodes, elements, &reason)) {
        if (error)
            *error = "Gmsh .msh parse failed: " + reason;
        MessageLog(2, "[OvraGmshRunner] .msh parse error: %s", reason.c_str());
        return nullptr;
    }
    MessageLog(3, "[OvraGmshRunner] .msh parsed: nodes=%d  elems=%d", static_cast<int>(nodes.size()),
               static_cast<int>(elements.size()));
    return buildVtkActor(nodes, elements);
}

vtkSmartPointer<vtkActor> OvraGmshRunner::buildVtkActor(const std::vector<OvraGmshNode>& nodes,
                                                        const std::vector<OvraGmshElement>& elements)
{
    auto points = vtkSmartPointer<vtkPoints>::New();
    // Points are set in node order, so the i-th node becomes point i whatever its MSH id.
    points->SetNumberOfPoints(static_cast<vtkIdType>(nodes.size()));
    NodeMap nodeMap;
    nodeMap.reserve(nodes.size());
    vtkIdType placed = 0;
    for (const OvraGmshNode& node : nodes) {
        points->SetPoint(placed, node.x, node.y, node.z);
        // Element node ids are resolved through this map; a repeated MSH id keeps its last point,
        // while the earlier point stays in the array with no id leading to it.
        nodeMap[node.id] = placed;
        ++placed;
    }

    std::vector<ElementRef> refs;
    refs.reserve(elements.size());
    for (const OvraGmshElement& element : elements)
        refs.push_back({KindOfMshType(element.type), element.nodeIds.data(), element.nodeIds.size()});
    const KindScan scan = ScanKinds(refs);
    MessageLog(3, "[OvraGmshRunner] buildVtkActor: nodes=%d  elems=%d  hasSurface=%d  hasVolume=%d",
               static_cast<int>(nodes.size()), static_cast<int>(elements.size()), scan.hasSurface ? 1 : 0,
               scan.hasVolume ? 1 : 0);

    // The assembly reports which path it took, and the log line below follows it: triangle and
    // quadrilateral counts for the surface path, and the grid cell count otherwise.
    const Assembly assembly = Assemble(points, nodeMap, refs, scan);
    if (assembly.surfacePath)
        MessageLog(3, "[OvraGmshRunner] buildVtkActor: polyData tris=%lld quads=%lld", assembly.triangles,
                   assembly.quadrilaterals);
    else
        MessageLog(3, "[OvraGmshRunner] buildVtkActor: ugrid cells=%lld, running GeometryFilter", assembly.gridCells);
    return assembly.actor;
}
