#pragma once
// Meshes the selected shapes and shows each mesh as a green wireframe over the model, with
// the meshing library (engine 0) or the gmsh program (engine 1). The library's meshes of the
// last run stay in a process-wide store, from which they can be written as Abaqus input
// files; a mesh read from such a file replaces them. The store and the list of shown mesh
// actors always describe the last generation or successful import.
// Never kept for undo (a mesh is not part of the document). Status: 0 done, or the dialog
// was cancelled; 1 no mesh could be shown; 3 nothing selected (CanExecute); 7 nothing
// selected (runMesh). GUI thread only.

#include "ovra_gui_platform_export.h"

#include "IUICommand.h"
#include "OvraMeshDialog.h"

#include <vtkActor.h>
#include <vtkSmartPointer.h>

#include <string>
#include <vector>

class OvraMeshData;

class OVRA_GUI_PLATFORM_EXPORT MeshCommand : public IUICommand
{
    Q_OBJECT

public:
    MeshCommand();
    ~MeshCommand() override;

    // Parameters given by a script or a test: Execute then meshes with them and shows no
    // dialog.
    void SetParams(const OvraMeshDialogParams& params);
    const OvraMeshDialogParams& GetParams() const { return m_params; }

    // True when the selection holds a shape; otherwise status 3.
    bool CanExecute() override;
    // Asks for the parameters (unless given), then runMesh. A cancelled dialog meshes
    // nothing, keeps the previous meshes and ends with status 0.
    void Execute() override;
    bool Undo() override { return false; }
    bool Redo() override { return false; }

    // Meshes every selected shape with the command's parameters, after dropping the previous
    // meshes and their actors; reports each shape's failure and a summary.
    void runMesh();

    // Reads one mesh from an Abaqus input file and shows it in place of the previous ones;
    // false (previous meshes kept) when the file gives no mesh.
    static bool importFromINP(const std::string& path);
    // Writes the stored meshes: one to `path` itself, several to "<base>_<k><suffix>" (the
    // file name's suffix, ".inp" when it has none). The number of files written.
    static int exportToINP(const std::string& path, bool writeNodeSets, bool writeElementSets);
    // Whether the store holds a mesh (gmsh runs store none).
    static bool hasMeshes();
    // Takes the listed mesh actors out of the viewer (nothing without a viewer).
    static void removeMeshActors();

    // What the store and the actor list hold now.
    static std::vector<const OvraMeshData*> storedMeshes();
    static std::vector<vtkSmartPointer<vtkActor>> meshActors();

private:
    OvraMeshDialogParams m_params;
    bool m_paramsGiven = false;
};

// Removes the mesh actors from the viewer and deletes every stored mesh.
OVRA_GUI_PLATFORM_EXPORT void ClearAllMeshes();
