/*
 * Keeps the viewer's shape entries. Each add tessellates a shape into face and edge poly data,
 * builds a shaded face actor and, when the edges have lines, a black wireframe edge actor, and
 * files the wrapper under a growing id. Three hash maps lead back to the id from a TShape, a face
 * actor or an edge actor, for picking and document lookups. EraseIfOwned lets a newer entry keep a
 * key that an older entry also used. Update swaps the geometry behind the same actors, Remove
 * drops the entry and its keys, and CombinedActor rebuilds one actor over every entry's poly data.
 */
#include "ShapeActorStore.h"

#include "OvraDebugSettings.h"
#include "ShapeTessellation.h"

#include <Standard_Failure.hxx>

#include <vtkAppendPolyData.h>
#include <vtkOpenGLPolyDataMapper.h>
#include <vtkPolyDataMapper.h>
#include <vtkPolyDataNormals.h>
#include <vtkProperty.h>

#include <algorithm>

namespace {

// Holds the two poly data between tessellation and the wrapper, so nothing is stored until both
// exist.
struct Tessellation
{
    vtkSmartPointer<vtkPolyData> faces;
    vtkSmartPointer<vtkPolyData> edges;
};

// Both conversions, or neither: false when the mesher fails.
bool Tessellate(const TopoDS_Shape& shape, Tessellation& out)
{
    // The face conversion runs the mesher, which can raise; an exception from either call leaves
    // out half filled, and callers then discard it.
    try {
        out.faces = ovra_viewer::ShapeToFacePolyData(shape);
        out.edges = ovra_viewer::ShapeToEdgePolyData(shape);
    } catch (const Standard_Failure&) {
        return false;
    }
    return true;
}

// Sets up shading from the debug settings. Normals are split where neighbouring triangles differ
// by more than the feature angle, so sharp edges shade crisply. Consistency and auto orientation
// turn the triangles one way and outward. Point normals feed the Phong interpolation set below.
vtkSmartPointer<vtkActor> MakeFaceActor(vtkPolyData* faces)
{
    const OvraDebugSettings& settings = OvraDebugSettings::GetInstance();
    auto normals = vtkSmartPointer<vtkPolyDataNormals>::New();
    normals->SetInputData(faces);
    normals->SetFeatureAngle(settings.NormalFeatureAngle());
    normals->SplittingOn();
    normals->ConsistencyOn();
    normals->AutoOrientNormalsOn();
    normals->ComputePointNormalsOn();
    normals->ComputeCellNormalsOff();
    // Runs the filter now, so the normals exist before the actor is first drawn.
    normals->Update();

    auto mapper = vtkSmartPointer<vtkOpenGLPolyDataMapper>::New();
    mapper->SetInputConnection(normals->GetOutputPort());
    auto actor = vtkSmartPointer<vtkActor>::New();
    actor->SetMapper(mapper);
    vtkProperty* property = actor->GetProperty();
    property->SetInterpolationToPhong();
    property->SetAmbient(settings.MatAmbient());
    property->SetDiffuse(settings.MatDiffuse());
    property->SetSpecular(settings.MatSpecular());
    property->SetSpecularPower(settings.MatSpecularPower());
    return actor;
}

// Returns a null actor when the shape has no discretisable edge; every caller checks for this
// before using or mapping it.
vtkSmartPointer<vtkActor> MakeEdgeActor(vtkPolyData* edges)
{
    if (edges->GetNumberOfLines() == 0)
        return nullptr;
    auto mapper = vtkSmartPointer<vtkPolyDataMapper>::New();
    mapper->SetInputData(edges);
    auto actor = vtkSmartPointer<vtkActor>::New();
    actor->SetMapper(mapper);
    actor->GetProperty()->SetColor(0.0, 0.0, 0.0);
    actor->GetProperty()->SetLineWidth(1.5f);
    actor->GetProperty()->SetRepresentationToWireframe();
    return actor;
}

// Swaps in a mapper that reads the poly data directly, without any filter in front of it.
void SetPlainMapper(vtkActor* actor, vtkPolyData* poly)
{
    auto mapper = vtkSmartPointer<vtkPolyDataMapper>::New();
    mapper->SetInputData(poly);
    actor->SetMapper(mapper);
}

} // namespace

template <class Map, class Key>
void ShapeActorStore::EraseIfOwned(Map& map, const Key& key, int id)
{
    auto it = map.find(key);
    if (it != map.end() && it->second == id)
        map.erase(it);
}

// A failed tessellation returns before the id counter moves, so failed adds use no id.
int ShapeActorStore::Add(const TopoDS_Shape& shape)
{
    Tessellation t;
    if (!Tessellate(shape, t))
        return -1;
    auto wrapper = std::make_shared<OvraShapeWrapper>();
    wrapper->shape = shape;
    wrapper->facePolyData = t.faces;
    wrapper->edgePolyData = t.edges;
    wrapper->faceActor = MakeFaceActor(t.faces);
    wrapper->edgeActor = MakeEdgeActor(t.edges);

    // Ids only grow and are never reused, so push_back keeps m_entries sorted, as IndexOfId
    // requires.
    const int id = m_nextId++;
    m_entries.push_back({id, wrapper});
    // A second add of the same TShape overwrites the key, so lookups then find the newer id.
    m_tshapeToId[shape.TShape().get()] = id;
    m_faceActorToId[wrapper->faceActor.Get()] = id;
    if (wrapper->edgeActor)
        m_edgeActorToId[wrapper->edgeActor.Get()] = id;
    return id;
}

bool ShapeActorStore::Update(int id, const TopoDS_Shape& newShape)
{
    const std::shared_ptr<OvraShapeWrapper> wrapper = Entry(id);
    // Lookups and tessellation come before any change, so a failure leaves the entry and every map
    // as they were.
    if (!wrapper || newShape.TShape().IsNull())
        return false;
    Tessellation t;
    if (!Tessellate(newShape, t))
        return false;
    // The old TShape key is dropped only while it still names this id; if a newer entry took it
    // over, that entry keeps it.
    EraseIfOwned(m_tshapeToId, wrapper->shape.TShape().get(), id);
    // This also takes over the new TShape from any other entry that held it.
    m_tshapeToId[newShape.TShape().get()] = id;
    wrapper->shape = newShape;
    wrapper->facePolyData = t.faces;
    wrapper->edgePolyData = t.edges;
    // The actors stay the same objects, so their actor-map keys and their properties remain valid.
    // The face mapper now reads the raw triangles, without the normals filter that MakeFaceActor
    // placed in front of them.
    SetPlainMapper(wrapper->faceActor, t.faces);
    if (wrapper->edgeActor)
        SetPlainMapper(wrapper->edgeActor, t.edges);
    return true;
}

bool ShapeActorStore::Remove(int id)
{
    const int index = IndexOfId(id);
    if (index < 0)
        return false;
    // Copies the shared pointer before the erase, so the wrapper still exists while its keys are
    // removed below.
    const std::shared_ptr<OvraShapeWrapper> wrapper = m_entries[static_cast<std::size_t>(index)].wrapper;
    // Erasing shifts later entries down without reordering them, so the list stays sorted.
    m_entries.erase(m_entries.begin() + index);
    EraseIfOwned(m_tshapeToId, wrapper->shape.TShape().get(), id);
    EraseIfOwned(m_faceActorToId, wrapper->faceActor.Get(), id);
    if (wrapper->edgeActor)
        EraseIfOwned(m_edgeActorToId, wrapper->edgeActor.Get(), id);
    return true;
}

std::shared_ptr<OvraShapeWrapper> ShapeActorStore::Entry(int id) const
{
    const int index = IndexOfId(id);
    return index < 0 ? nullptr : m_entries[static_cast<std::size_t>(index)].wrapper;
}

int ShapeActorStore::IndexOfId(int id) const
{
    // Binary search over the sorted ids. For example, with ids 0, 2 and 5 left, looking up 3 stops
    // at 5; the ids differ, so the result is -1.
    auto it = std::lower_bound(
        m_entries.begin(), m_entries.end(), id, [](const Item& item, int value) { return item.id < value; });
    if (it == m_entries.end() || it->id != id)
        return -1;
    return static_cast<int>(it - m_entries.begin());
}

int ShapeActorStore::IdOfTShape(const TopoDS_TShape* tshape) const
{
    auto it = m_tshapeToId.find(tshape);
    return it == m_tshapeToId.end() ? -1 : it->second;
}

int ShapeActorStore::IdOfFaceActor(const vtkActor* actor) const
{
    auto it = m_faceActorToId.find(actor);
    return it == m_faceActorToId.end() ? -1 : it->second;
}

// Face actors are tried first, then edge actors; an id comes back from either map.
int ShapeActorStore::IdOfActor(const vtkActor* actor) const
{
    const int id = IdOfFaceActor(actor);
    if (id >= 0)
        return id;
    auto it = m_edgeActorToId.find(actor);
    return it == m_edgeActorToId.end() ? -1 : it->second;
}

// Appends every entry's face and edge poly data into one poly data, with triangles and lines
// mixed.
vtkSmartPointer<vtkActor> ShapeActorStore::CombinedActor()
{
    auto append = vtkSmartPointer<vtkAppendPolyData>::New();
    for (const Item& item : m_entries) {
        if (item.wrapper->facePolyData)
            append->AddInputData(item.wrapper->facePolyData);
        if (item.wrapper->edgePolyData)
            append->AddInputData(item.wrapper->edgePolyData);
    }
    // vtkAppendPolyData is not run without inputs; an empty store gets a fresh empty poly data
    // instead.
    if (append->GetNumberOfInputConnections(0) > 0) {
        append->Update();
        m_combinedPolyData = append->GetOutput();
    } else {
        m_combinedPolyData = vtkSmartPointer<vtkPolyData>::New();
    }
    auto mapper = vtkSmartPointer<vtkPolyDataMapper>::New();
    mapper->SetInputData(m_combinedPolyData);
    // The actor is created once and reused, so callers holding it see each rebuild; only its
    // mapper is replaced.
    if (!m_combinedActor)
        m_combinedActor = vtkSmartPointer<vtkActor>::New();
    m_combinedActor->SetMapper(mapper);
    return m_combinedActor;
}
