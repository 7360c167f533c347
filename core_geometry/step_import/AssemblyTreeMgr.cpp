/*
 * Keeps the assembly forest as nodes that own their children by value, so lookups recurse through
 * the nested child vectors and return pointers into them. Each editing operation resolves the
 * vector holding the affected siblings and checks every id and target before it changes anything.
 * It then copies, erases and inserts nodes. Erasing or inserting moves a vector's elements, so a
 * pointer found before an edit is found again rather than reused.
 */
#include "AssemblyTreeMgr.h"

#include <algorithm>
#include <set>

namespace {

// Returns a pointer into the vector that holds the match; it stays valid only until that vector or
// one of its ancestors changes.
AssemblyTreeNode* FindNode(std::vector<AssemblyTreeNode>& nodes, const std::string& id)
{
    for (AssemblyTreeNode& node : nodes) {
        if (node.id == id)
            return &node;
        if (AssemblyTreeNode* found = FindNode(node.children, id))
            return found;
    }
    return nullptr;
}

// The node itself counts as part of its own subtree.
bool SubtreeContains(const AssemblyTreeNode& node, const std::string& id)
{
    if (node.id == id)
        return true;
    for (const AssemblyTreeNode& child : node.children)
        if (SubtreeContains(child, id))
            return true;
    return false;
}

bool StartsWith(const std::string& text, const char* prefix)
{
    // Searching backward from position 0 can only match at the start, so this tests a prefix
    // without scanning the rest of the text.
    return text.rfind(prefix, 0) == 0;
}

} // namespace

// Identity: ones at indices 0, 5, 10 and 15 of the row-by-row array.
AssemblyTransform::AssemblyTransform() : matrix{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1} {}

AssemblyTransform AssemblyTransform::Identity()
{
    return AssemblyTransform();
}

AssemblyTreeMgr& AssemblyTreeMgr::GetInstance()
{
    static AssemblyTreeMgr instance;
    return instance;
}

void AssemblyTreeMgr::Clear()
{
    m_roots.clear();
    m_definitions.clear();
}

bool AssemblyTreeMgr::Empty() const
{
    return m_roots.empty();
}

const std::vector<AssemblyTreeNode>& AssemblyTreeMgr::GetRoots() const
{
    return m_roots;
}

void AssemblyTreeMgr::SetRoots(const std::vector<AssemblyTreeNode>& roots)
{
    // Skips the copy when the caller passes back the vector returned by GetRoots.
    if (&roots != &m_roots)
        m_roots = roots;
}

const AssemblyTreeMgr::Definitions& AssemblyTreeMgr::GetDefinitions() const
{
    return m_definitions;
}

void AssemblyTreeMgr::SetDefinitions(const Definitions& definitions)
{
    if (&definitions != &m_definitions)
        m_definitions = definitions;
}

const AssemblyPartDefinition* AssemblyTreeMgr::FindDefinition(const std::string& id) const
{
    const auto it = m_definitions.find(id);
    // The pointer refers into the map and should not be held across SetDefinitions or Clear.
    return it == m_definitions.end() ? nullptr : &it->second;
}

bool AssemblyTreeMgr::ContainsOnlyGeneratedDocumentNodes() const
{
    if (m_roots.empty())
        return false;
    for (const AssemblyTreeNode& root : m_roots) {
        if (!root.isAssembly || !StartsWith(root.id, "doc_root::"))
            return false;
        for (const AssemblyTreeNode& child : root.children) {
            // For example, a root "doc_root::A" with one child "doc_occ::1" of definition
            // "doc_def::1" passes, while an assembly child or a grandchild fails.
            if (child.isAssembly || !child.children.empty() || !StartsWith(child.id, "doc_occ::") ||
                !StartsWith(child.definitionId, "doc_def::"))
                return false;
        }
    }
    return true;
}

std::vector<AssemblyTreeNode>* AssemblyTreeMgr::ContainerOf(const std::string& parentId)
{
    if (parentId.empty())
        return &m_roots;
    AssemblyTreeNode* parent = FindNode(m_roots, parentId);
    // A part occurrence has a children vector too, but only an assembly may take new members.
    if (!parent || !parent->isAssembly)
        return nullptr;
    return &parent->children;
}

bool AssemblyTreeMgr::FindSiblings(const std::vector<AssemblyTreeNode>& container,
                                   const std::vector<std::string>& nodeIds, std::vector<std::size_t>& positions)
{
    std::set<std::string> seen;
    for (const std::string& id : nodeIds) {
        // set::insert reports false for an id already seen, so {"a", "a"} fails on its second
        // entry; positions are appended, so callers pass an empty vector.
        if (id.empty() || !seen.insert(id).second)
            return false;
        const auto it = std::find_if(container.begin(), container.end(),
                                     [&](const AssemblyTreeNode& node) { return node.id == id; });
        if (it == container.end())
            return false;
        // Only direct members are searched, and the index is that of the first node with the id.
        positions.push_back(static_cast<std::size_t>(it - container.begin()));
    }
    return true;
}

bool AssemblyTreeMgr::InsertAssemblyNode(const std::string& parentId, const AssemblyTreeNode& node)
{
    if (!node.isAssembly || node.id.empty())
        return false;
    std::vector<AssemblyTreeNode>* container = ContainerOf(parentId);
    if (!container)
        return false;
    container->push_back(node);
    return true;
}

bool AssemblyTreeMgr::GroupNodesUnderAssembly(const std::string& parentId, const std::vector<std::string>& nodeIds,
                                              const AssemblyTreeNode& assembly)
{
    if (!assembly.isAssembly || assembly.id.empty() || nodeIds.empty())
        return false;
    std::vector<AssemblyTreeNode>* container = ContainerOf(parentId);
    if (!container)
        return false;
    std::vector<std::size_t> positions;
    if (!FindSiblings(*container, nodeIds, positions))
        return false;
    // Ascending order keeps the group in sibling order whatever the request order: {"c", "a"} at
    // positions 2 and 0 gives children a then c.
    std::sort(positions.begin(), positions.end());

    AssemblyTreeNode group = assembly;
    // Children given with the template are dropped, so the group holds only the listed siblings.
    group.children.clear();
    for (const std::size_t position : positions)
        group.children.push_back((*container)[position]);
    // Erasing from the highest index down keeps the lower indices valid; erasing 0 first would
    // shift the node at 2 to 1.
    for (auto it = positions.rbegin(); it != positions.rend(); ++it)
        container->erase(container->begin() + static_cast<std::ptrdiff_t>(*it));
    // The smallest position is untouched by the erases, so grouping a and c in [a, b, c] gives
    // [G(a, c), b].
    container->insert(container->begin() + static_cast<std::ptrdiff_t>(positions.front()), std::move(group));
    return true;
}

bool AssemblyTreeMgr::MoveNodesToAssembly(const std::string& sourceParentId, const std::vector<std::string>& nodeIds,
                                          const std::string& targetAssemblyId)
{
    if (nodeIds.empty() || targetAssemblyId.empty() || sourceParentId == targetAssemblyId)
        return false;
    const AssemblyTreeNode* target = FindNode(m_roots, targetAssemblyId);
    if (!target || !target->isAssembly)
        return false;
    std::vector<AssemblyTreeNode>* container = ContainerOf(sourceParentId);
    if (!container)
        return false;
    std::vector<std::size_t> positions;
    if (!FindSiblings(*container, nodeIds, positions))
        return false;
    std::vector<AssemblyTreeNode> moved;
    for (const std::size_t position : positions) {
        const AssemblyTreeNode& node = (*container)[position];
        // A node cannot move into itself or below itself.
        if (SubtreeContains(node, targetAssemblyId))
            return false;
        // Copies are taken in request order before any erase, and that is the order they are
        // appended in.
        moved.push_back(node);
    }

    std::vector<std::size_t> descending = positions;
    std::sort(descending.rbegin(), descending.rend());
    for (const std::size_t position : descending)
        container->erase(container->begin() + static_cast<std::ptrdiff_t>(position));
    // An erase may shift the target within the same container and leave the earlier pointer stale,
    // so it is found again; the subtree check above ensures it was not among the erased nodes.
    AssemblyTreeNode* destination = FindNode(m_roots, targetAssemblyId);
    for (AssemblyTreeNode& node : moved)
        destination->children.push_back(std::move(node));
    return true;
}
