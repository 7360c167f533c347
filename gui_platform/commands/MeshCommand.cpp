/*
 * Meshes the selected shapes and shows the results in the geometry viewer, or reads one mesh from
 * a file in their place. runMesh meshes each shape with either OvraMesher or OvraGmshRunner, turns
 * each usable result into an actor and adds all new actors to the renderer in one pass. A
 * function-local store holds the meshes and the actors currently shown. DropStoredMeshes empties
 * it before a run and after a good import, removing the actors before deleting the meshes.
 * exportToINP, hasMeshes and storedMeshes read only the meshes, which gmsh runs never add.
 */
#include "MeshCommand.h"

#include "CommandMessages.h"
#include "GmshRunner.h"
#include "MeshDisplayBuilder.h"
#include "OvraMeshData.h"
#include "OvraMeshParams.h"
#include "OvraMesher.h"
#include "OvraPTimer.h"
#include "OvraSelectionMgr.h"
#include "SarnBasicViewer.h"
#include "SarnTopGUIManager.h"
#include "TXLogTool.h"

#include <QCoreApplication>
#include <QDialog>
#include <QEventLoop>
#include <QString>

#include <cstdarg>
#include <memory>
#include <utility>

namespace {

// The meshes and actors of the last generation or import; GUI thread only.
struct MeshStore
{
    // Filled only by the OvraMesher branch of runMesh and by importFromINP; a gmsh run leaves it
    // empty, so its meshes cannot be exported.
    std::vector<std::unique_ptr<OvraMeshData>> meshes;
    // The actors ShowActors added to the renderer, kept so removeMeshActors can take exactly these
    // out again.
    std::vector<vtkSmartPointer<vtkActor>> actors;
};

// Built on first call and shared by every MeshCommand and by the static members.
MeshStore& Store()
{
    static MeshStore store;
    return store;
}

// The format is translated, then filled (the texts are keyed by their printf form).
void Say(int level, const char* format, ...) OVRA_PRINTF_FORMAT(2, 3);
// The translated text is used as the format, so each translation must keep the original's
// conversion specifiers in the same order, or the arguments are read wrongly.
void Say(int level, const char* format, ...)
{
    // Held in a named QByteArray so that constData stays valid while vasprintf reads it.
    const QByteArray translated = ovra_commands::Tr("MeshCommand", format).toUtf8();
    va_list args;
    va_start(args, format);
    const QString text = QString::vasprintf(translated.constData(), args);
    va_end(args);
    ovra_commands::Output(level, text);
}

SarnBasicViewer* Viewer()
{
    // May be null; RendererOf and the callers check before touching the viewer.
    return SarnTopGUIManager::GetInstance()->GetGeometryViewer();
}

vtkRenderer* RendererOf(SarnBasicViewer* viewer)
{
    return viewer ? viewer->GetRenderer().GetPointer() : nullptr;
}

// Lets the window repaint between long steps; the user cannot act meanwhile.
void RepaintWindow()
{
    // processEvents needs an application object; with none the repaint is skipped and meshing goes
    // on.
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void DropStoredMeshes()
{
    // Actors come out of the viewer first; with no renderer their list is left as is while the
    // meshes are still deleted.
    MeshCommand::removeMeshActors();
    Store().meshes.clear();
}

void ShowActors(const std::vector<vtkSmartPointer<vtkActor>>& actors)
{
    SarnBasicViewer* viewer = Viewer();
    vtkRenderer* renderer = RendererOf(viewer);
    // Without a renderer the actors are neither shown nor recorded, so removeMeshActors has
    // nothing to remove later.
    if (!renderer)
        return;
    for (const vtkSmartPointer<vtkActor>& actor : actors) {
        renderer->AddActor(actor);
        Store().actors.push_back(actor);
    }
    // One render after all actors are added, not one per actor.
    viewer->ForceRender();
}

// "<base>_<k><suffix>": the suffix is the file name's own (the folders' dots do not count),
// ".inp" when it has none.
std::string NumberedPath(const std::string& path, int k)
{
    const std::size_t slash = path.find_last_of('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t dot = path.find_last_of('.');
    // A dot before the last slash belongs to a folder: "/a.b/mesh" with k=1 gives
    // "/a.b/mesh_1.inp", while "out/model.inp" with k=2 gives "out/model_2.inp" and "x.tar.gz"
    // gives "x.tar_2.gz".
    const bool hasSuffix = dot != std::string::npos && dot >= nameStart;
    const std::string base = hasSuffix ? path.substr(0, dot) : path;
    const std::string suffix = hasSuffix ? path.substr(dot) : std::string(".inp");
    return base + "_" + std::to_string(k) + suffix;
}

} // namespace

MeshCommand::MeshCommand()
{
    // A mesh is not part of the document: nothing for the undo stack to take back.
    SetUndoable(false);
}

MeshCommand::~MeshCommand() = default;

// The flag makes Execute skip the dialog for every later call on this object.
void MeshCommand::SetParams(const OvraMeshDialogParams& params)
{
    m_params = params;
    m_paramsGiven = true;
}

bool MeshCommand::CanExecute()
{
    // The same selection runMesh reads again; runMesh repeats the check because it is public and
    // can be called without CanExecute.
    if (OvraSelectionMgr::GetInstance()->GetshapeListNoptr().empty()) {
        SetStatusCode(3);
        return false;
    }
    return true;
}

void MeshCommand::Execute()
{
    if (!m_paramsGiven) {
        SarnBasicViewer* viewer = Viewer();
        OvraMeshDialog dialog(viewer ? viewer->parentWidget() : nullptr);
        // On cancel nothing is dropped: the previous meshes and actors stay shown.
        if (dialog.exec() != QDialog::Accepted) {
            SetStatusCode(0);
            return;
        }
        // m_paramsGiven stays false, so the next Execute of this object asks again.
        m_params = dialog.params();
    }
    runMesh();
}

void MeshCommand::runMesh()
{
    // Taken once by value; the loop works on this copy even if the selection changes while events
    // are processed.
    const std::vector<TopoDS_Shape> shapes = OvraSelectionMgr::GetInstance()->GetshapeListNoptr();
    if (shapes.empty()) {
        Say(0, "Mesh: no shapes selected.");
        SetStatusCode(7);
        return;
    }
    const int shapeCount = static_cast<int>(shapes.size());

    OvraMeshParams params;
    params.elementSize = m_params.globalSize;
    params.minSize = m_params.minSize;
    params.maxSize = m_params.maxSize;
    // Element types 2 and 3 choose volume meshing (logged as "Tet"); any other value gives a
    // surface mesh.
    params.volume = m_params.elementType == 2 || m_params.elementType == 3;
    params.repair = m_params.autoRepair;
    params.refineLevels = m_params.refineLevels;
    MessageLog(3,
               "[MeshCommand] runMesh START  shapes=%d  type=%s  size=%.4g  min=%.4g  max=%.4g  refine=%d  repair=%d",
               shapeCount, params.volume ? "Tet" : "Surface", params.elementSize, params.minSize, params.maxSize,
               params.refineLevels, params.repair ? 1 : 0);

    // Before any shape is meshed: a run that fails everywhere still leaves no old mesh.
    DropStoredMeshes();

    // The gmsh options take only the global and minimum sizes and the volume choice; the maximum
    // size, repair and refinement levels reach OvraMesher alone.
    OvraGmshOptions gmshOptions;
    gmshOptions.clmax = m_params.globalSize;
    gmshOptions.clmin = m_params.minSize;
    gmshOptions.volume = params.volume;

    OvraPTimer runTimer;
    runTimer.start();
    int done = 0;
    int totalNodes = 0;
    int totalElements = 0;
    std::vector<vtkSmartPointer<vtkActor>> newActors;

    // Counted from 1 for the messages and indexed with i - 1.
    for (int i = 1; i <= shapeCount; ++i) {
        const TopoDS_Shape& shape = shapes[static_cast<std::size_t>(i - 1)];
        // A null shape still counts in shapeCount: with 3 shapes, one null and two meshed, the
        // summary reads "2/3".
        if (shape.IsNull()) {
            MessageLog(1, "[MeshCommand] runMesh  shape[%d]: null shape, skipped", i);
            continue;
        }
        Say(0, "Mesh: shape %d/%d ...", i, shapeCount);
        // Lets the progress line just written appear before the possibly long meshing call.
        RepaintWindow();
        MessageLog(3, "[MeshCommand] runMesh  shape[%d/%d]: generating ...", i, shapeCount);
        OvraPTimer shapeTimer;
        shapeTimer.start();

        // Engine 1 yields only an actor: nothing is stored and the node and element totals stay
        // unchanged for this shape.
        if (m_params.engine == 1) {
            std::string error;
            vtkSmartPointer<vtkActor> actor = OvraGmshRunner::run(shape, gmshOptions, &error);
            shapeTimer.stop();
            MessageLog(3, "[MeshCommand] runMesh(Gmsh)  shape[%d/%d]: %.1fms  actor=%p  err=%s", i, shapeCount,
                       shapeTimer.elapsedMilliseconds(), static_cast<void*>(actor.GetPointer()), error.c_str());
            if (actor) {
                newActors.push_back(actor);
                ++done;
            } else {
                Say(1, "Mesh(Gmsh): shape[%d] failed: %s", i, error.c_str());
            }
            continue;
        }

        auto entry = std::make_unique<OvraMeshData>(OvraMesher().generate(shape, params));
        shapeTimer.stop();
        MessageLog(3, "[MeshCommand] runMesh  shape[%d/%d]: status=%d  nodes=%d  elements=%d  %.1fms", i, shapeCount,
                   entry->status(), entry->nodeCount(), entry->elementCount(), shapeTimer.elapsedMilliseconds());
        // Without a mesh a result has failed, whatever its status says.
        const bool usable = entry->rawMesh() && entry->status() >= 0 && entry->status() <= 2;
        // A rejected result is logged and reported, but not stored, so it can be neither shown nor
        // exported.
        if (!usable) {
            MessageLog(2, "[MeshCommand] runMesh  shape[%d/%d]: failed: %s", i, shapeCount, entry->message().c_str());
            Say(1, "Mesh: shape[%d] failed: %s", i, entry->message().c_str());
            continue;
        }
        // Counted before the actor is built: a mesh whose actor comes back null still counts as
        // done and is stored, but shows nothing.
        totalNodes += entry->nodeCount();
        totalElements += entry->elementCount();
        ++done;
        vtkSmartPointer<vtkActor> actor = OvraMeshVtkBuilder::build(*entry);
        if (actor) {
            newActors.push_back(actor);
            MessageLog(3, "[MeshCommand] runMesh  shape[%d/%d]: VTK actor created", i, shapeCount);
        } else {
            MessageLog(1, "[MeshCommand] runMesh  shape[%d/%d]: VTK actor is null (empty mesh?)", i, shapeCount);
        }
        Store().meshes.push_back(std::move(entry));
    }

    runTimer.stop();
    MessageLog(3, "[MeshCommand] runMesh END  %d/%d succeeded  totalNodes=%d  totalElems=%d  actors=%d  totalTime=%.1fms",
               done, shapeCount, totalNodes, totalElements, static_cast<int>(newActors.size()),
               runTimer.elapsedMilliseconds());

    // Status 1 even when meshes were stored with null actors; those meshes stay in the store while
    // the previous ones are already gone.
    if (newActors.empty()) {
        Say(2, "Mesh: generation failed for all shapes.");
        SetStatusCode(1);
        return;
    }
    ShowActors(newActors);
    Say(0, "Mesh: %d/%d shape(s) OK  nodes=%d  elements=%d  (%.0fms)", done, shapeCount, totalNodes, totalElements,
        runTimer.elapsedMilliseconds());
    SetStatusCode(0);
}

bool MeshCommand::importFromINP(const std::string& path)
{
    MessageLog(3, "[MeshCommand] importFromINP START: \"%s\"", path.c_str());
    OvraPTimer timer;
    timer.start();
    std::string error;
    auto entry = std::make_unique<OvraMeshData>(OvraMeshData::fromINP(path, &error));
    timer.stop();
    // The import accepts only status 0, stricter than the 0 to 2 that runMesh allows; on failure
    // the previous meshes are untouched because nothing was dropped yet.
    if (!entry->rawMesh() || entry->status() != 0) {
        MessageLog(2, "[MeshCommand] importFromINP FAILED (%.1fms): %s", timer.elapsedMilliseconds(), error.c_str());
        Say(2, "Import INP: %s", error.c_str());
        return false;
    }
    const int nodes = entry->nodeCount();
    const int elements = entry->elementCount();
    MessageLog(3, "[MeshCommand] importFromINP: read OK  nodes=%d  elements=%d  %.1fms", nodes, elements,
               timer.elapsedMilliseconds());

    DropStoredMeshes();
    Store().meshes.push_back(std::move(entry));
    // Built from the stored entry, since entry was moved into the store.
    vtkSmartPointer<vtkActor> actor = OvraMeshVtkBuilder::build(*Store().meshes.back());
    if (actor) {
        MessageLog(3, "[MeshCommand] importFromINP: VTK actor created");
        ShowActors({actor});
    } else {
        MessageLog(1, "[MeshCommand] importFromINP: VTK actor is null");
    }
    // The time shown covers the read only, not the actor building.
    Say(0, "Import INP: nodes=%d  elements=%d  (%.0fms)", nodes, elements, timer.elapsedMilliseconds());
    return true;
}

int MeshCommand::exportToINP(const std::string& path, bool writeNodeSets, bool writeElementSets)
{
    const std::vector<std::unique_ptr<OvraMeshData>>& meshes = Store().meshes;
    // Also 0 after a gmsh-only run, which stores nothing.
    if (meshes.empty())
        return 0;
    if (meshes.size() == 1)
        return meshes.front()->exportINP(path, writeNodeSets, writeElementSets) ? 1 : 0;
    int written = 0;
    // Files are numbered from 1 in store order, and one failed write does not stop the rest: with
    // 3 meshes and path "out.inp", a failure on "out_2.inp" returns 2.
    for (std::size_t k = 0; k < meshes.size(); ++k) {
        if (meshes[k]->exportINP(NumberedPath(path, static_cast<int>(k + 1)), writeNodeSets, writeElementSets))
            ++written;
    }
    return written;
}

bool MeshCommand::hasMeshes()
{
    return !Store().meshes.empty();
}

void MeshCommand::removeMeshActors()
{
    std::vector<vtkSmartPointer<vtkActor>>& actors = Store().actors;
    SarnBasicViewer* viewer = Viewer();
    vtkRenderer* renderer = RendererOf(viewer);
    // With no actors or no renderer, the list is kept and nothing is rendered.
    if (actors.empty() || !renderer)
        return;
    for (const vtkSmartPointer<vtkActor>& actor : actors)
        renderer->RemoveActor(actor);
    actors.clear();
    viewer->ForceRender();
}

std::vector<const OvraMeshData*> MeshCommand::storedMeshes()
{
    // The pointers are owned by the store and stay valid only until the next drop: runMesh, a
    // successful importFromINP or ClearAllMeshes.
    std::vector<const OvraMeshData*> meshes;
    for (const std::unique_ptr<OvraMeshData>& entry : Store().meshes)
        meshes.push_back(entry.get());
    return meshes;
}

std::vector<vtkSmartPointer<vtkActor>> MeshCommand::meshActors()
{
    return Store().actors;
}

void ClearAllMeshes()
{
    DropStoredMeshes();
}
