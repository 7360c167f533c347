#pragma once
// The in-memory assembly structure of the current document: an ordered forest of assembly
// and part-occurrence nodes and the part definitions that occurrences point to by id. Pure
// data: no shapes, no document. One process-wide instance; no locks: the GUI thread owns it
// (a STEP read builds its tree apart, and the import command publishes it on that thread).

#include "ovra_core_geometry_export.h"

#include <array>
#include <string>
#include <unordered_map>
#include <vector>

// A 4 x 4 homogeneous placement stored row by row: rotation in columns 0 to 2 of rows 0 to 2,
// translation in column 3, row 3 (0, 0, 0, 1).
struct OVRA_CORE_GEOMETRY_EXPORT AssemblyTransform
{
    AssemblyTransform();
    static AssemblyTransform Identity();

    std::array<double, 16> matrix;
};

struct AssemblyTreeNode
{
    // Found by exact, case-sensitive comparison.
    std::string id;
    // Key of the part definition; empty for assemblies.
    std::string definitionId;
    AssemblyTransform transform;
    std::string displayName;
    // Name of the document shape behind a part occurrence.
    std::string shapeName;
    bool isAssembly = false;
    std::vector<AssemblyTreeNode> children;
};

struct AssemblyPartDefinition
{
    std::string id;
    std::string displayName;
    std::string shapeName;
};

class OVRA_CORE_GEOMETRY_EXPORT AssemblyTreeMgr
{
public:
    using Definitions = std::unordered_map<std::string, AssemblyPartDefinition>;

    static AssemblyTreeMgr& GetInstance();

    AssemblyTreeMgr(const AssemblyTreeMgr&) = default;
    AssemblyTreeMgr(AssemblyTreeMgr&&) = default;
    AssemblyTreeMgr& operator=(const AssemblyTreeMgr&) = default;
    AssemblyTreeMgr& operator=(AssemblyTreeMgr&&) = default;
    ~AssemblyTreeMgr() = default;

    void Clear();
    // True when there are no roots.
    bool Empty() const;
    const std::vector<AssemblyTreeNode>& GetRoots() const;
    void SetRoots(const std::vector<AssemblyTreeNode>& roots);
    const Definitions& GetDefinitions() const;
    void SetDefinitions(const Definitions& definitions);
    const AssemblyPartDefinition* FindDefinition(const std::string& id) const;

    // True when the tree is exactly the generated document tree: assembly roots "doc_root::…"
    // holding only leaf occurrences "doc_occ::…" of definitions "doc_def::…".
    bool ContainsOnlyGeneratedDocumentNodes() const;

    // The editing operations find nodes depth first in pre-order (the first of equal ids wins);
    // an empty parent id means the roots. A false result leaves the tree unchanged.
    bool InsertAssemblyNode(const std::string& parentId, const AssemblyTreeNode& node);
    // Replaces the listed siblings by a copy of `assembly` holding them in their sibling order,
    // placed where the first of them was.
    bool GroupNodesUnderAssembly(const std::string& parentId, const std::vector<std::string>& nodeIds,
                                 const AssemblyTreeNode& assembly);
    // Moves the listed siblings to the end of the target assembly's children, in request order.
    bool MoveNodesToAssembly(const std::string& sourceParentId, const std::vector<std::string>& nodeIds,
                             const std::string& targetAssemblyId);

private:
    AssemblyTreeMgr() = default;

    // The children of the parent assembly (the roots for an empty id); null when the parent
    // is missing or not an assembly.
    std::vector<AssemblyTreeNode>* ContainerOf(const std::string& parentId);
    // Positions, in request order, of the listed nodes among the container's direct members;
    // false for an empty, repeated or missing id.
    static bool FindSiblings(const std::vector<AssemblyTreeNode>& container, const std::vector<std::string>& nodeIds,
                             std::vector<std::size_t>& positions);

    std::vector<AssemblyTreeNode> m_roots;
    Definitions m_definitions;
};
