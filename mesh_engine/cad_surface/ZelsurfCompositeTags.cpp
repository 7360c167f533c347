// Composite tags of the output: the first entity that shows a tag decides its entry.
#include "ZelsurfPostprocess.h"

#include "BrelmMesh.h"

namespace brelm {

namespace {

// Fills the output's tag system from the mesh and its quadrangles, one entry per tag, built from
// the first entity that shows that tag. Nodes go first, then edges, then triangle, quadrangle and
// tetrahedron elements, then the quadrangle list. enter returns at once for a tag already present,
// whether it was set before this call or by an earlier entity, so this order decides each entry's
// kind and member. Each new entry has one member and isExplicit false.
void enter(zelmesh_mesh_t* output, int32_t tag, int32_t kind, int32_t associated, int32_t member)
{
    if (output->tagSystem.count(tag))
        return;
    ZelmeshTagDefinition definition;
    definition.kind = kind;
    definition.first = tag;
    definition.second = associated;
    definition.members = {member};
    definition.isExplicit = false;
    output->tagSystem.emplace(tag, std::move(definition));
}

} // namespace

void buildOutputCompositeTags(zelmesh_mesh_t* output)
{
    if (!output || !output->mesh)
        return;
    BrelmMesh& mesh = *output->mesh;
    // Edges must exist before getEdges is read below.
    mesh.buildEdges();
    mesh.buildConnectivity();
    for (const BrelmMeshNode* node : mesh.getNodes())
        if (node && node->getCadTag() >= 1)
            enter(output, node->getCadTag(), TagVertex, node->getSubdomainId(), node->getCadTag());
    for (const BrelmMeshEdge* edge : mesh.getEdges())
        if (edge && edge->getBoundaryId() >= 1)
            enter(output, edge->getBoundaryId(), TagEdge, -1, edge->getBoundaryId());
    for (const BrelmMeshElement* element : mesh.getElements()) {
        if (!element)
            continue;
        const int type = element->getType();
        if (type != TRIANGLE && type != QUADRILATERAL && type != TETRAHEDRON)
            continue;
        int tag = 0;
        // The priority is material, then CAD tag, then subdomain; an element with none of them at
        // 1 or above gets no entry.
        if (element->getMaterialId() >= 1)
            tag = element->getMaterialId();
        else if (element->getCadTag() >= 1)
            tag = element->getCadTag();
        else if (element->getSubdomainId() >= 1)
            tag = element->getSubdomainId();
        else
            continue;
        const bool volume = type == TETRAHEDRON;
        const int subdomain = element->getSubdomainId();
        // A tetrahedron with material 7 and subdomain 3 gives volume entry 7 with member 3; a
        // triangle with only CAD tag 5 and subdomain 2 gives face entry 5 with member 5.
        enter(output, tag, volume ? TagVolume : TagFace, subdomain, volume && subdomain >= 1 ? subdomain : tag);
    }
    for (const ZelmeshQuadrangle& quadrangle : output->quadrangles)
        if (quadrangle.tag >= 1)
            enter(output, quadrangle.tag, TagFace, quadrangle.tag, quadrangle.tag);
}

} // namespace brelm
