// The assembly structure as tree items: the generated document view, node items and their
// lookup maps, and which document shape an item stands for.
#include "OvraAssemblyTreeMgr.h"
#include "AssemblyText.h"

#include "ShapeLabelMgr.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QSignalBlocker>
#include <QTreeWidget>

#include <TCollection_AsciiString.hxx>
#include <TDF_Tool.hxx>

#include <algorithm>
#include <map>

namespace {

using assembly_text::Utf8;

const char kDocRootPrefix[] = "doc_root::";

// Uses the class's translation context, so strings translated here and through the class's tr()
// share one catalogue.
QString Tr(const char* text)
{
    return QCoreApplication::translate("OvraAssemblyTreeMgr", text);
}

} // namespace

// Writes columns 0 to 3 (name, type, status, shape name) and stores the kind, shape name, node id
// and definition id as roles on column 0. ItemKind, ResolveItemShape and Register read these roles
// back later. A null item is ignored.
void FillNodeItem(QTreeWidgetItem* item, const AssemblyTreeNode& node)
{
    if (!item)
        return;
    item->setText(0, Utf8(node.displayName));
    item->setText(1, node.isAssembly ? Tr("Assembly") : Tr("Part"));
    item->setText(2, NodeStatusText(node));
    item->setText(3, Utf8(node.shapeName));
    item->setData(0, ItemKindRole,
                  static_cast<int>(node.isAssembly ? AssemblyItemKind::Assembly : AssemblyItemKind::Part));
    item->setData(0, ShapeNameRole, Utf8(node.shapeName));
    item->setData(0, NodeIdRole, Utf8(node.id));
    item->setData(0, DefinitionIdRole, Utf8(node.definitionId));
}

// An assembly whose id starts with the document-root prefix is the generated view. Any other
// assembly shows its direct child count, for example "3 children". A part counts as resolved only
// when its shape name is non-empty; the name is not looked up.
QString NodeStatusText(const AssemblyTreeNode& node)
{
    if (node.isAssembly) {
        // compare(0, n, prefix) == 0 tests for a prefix: sizeof minus 1 drops the terminator, so
        // exactly the prefix's characters are compared, and shorter ids never match.
        if (node.id.compare(0, sizeof(kDocRootPrefix) - 1, kDocRootPrefix) == 0)
            return Tr("Generated document view");
        return Tr("%1 children").arg(node.children.size());
    }
    return node.shapeName.empty() ? Tr("Unresolved part") : Tr("Resolved part");
}

// A null item reports Part. An item with no kind role yields 0, because an empty QVariant converts
// to 0.
int ItemKind(const QTreeWidgetItem* item)
{
    if (!item)
        return static_cast<int>(AssemblyItemKind::Part);
    return item->data(0, ItemKindRole).toInt();
}

// Tries each source in turn: the stored shape name, then the shape name of the stored definition,
// then an exact match on the column-0 text, then the first shape whose name starts with that text.
// A null shape means nothing matched.
TopoDS_Shape ResolveItemShape(const QTreeWidgetItem* item)
{
    if (!item)
        return TopoDS_Shape();
    ShapeLabelMgr* labels = ShapeLabelMgr::GetInstance();
    const std::string shapeName = item->data(0, ShapeNameRole).toString().toStdString();
    // When a shape name is stored, its lookup result is returned even if null, and the later
    // sources are not tried.
    if (!shapeName.empty())
        return labels->GetShapeByName(shapeName);
    const std::string definitionId = item->data(0, DefinitionIdRole).toString().toStdString();
    if (!definitionId.empty()) {
        const AssemblyPartDefinition* definition = AssemblyTreeMgr::GetInstance().FindDefinition(definitionId);
        if (definition && !definition->shapeName.empty())
            return labels->GetShapeByName(definition->shapeName);
    }
    const std::string text = item->text(0).toStdString();
    if (text.empty())
        return TopoDS_Shape();
    const TopoDS_Shape exact = labels->GetShapeByName(text);
    if (!exact.IsNull())
        return exact;
    // The first match in GetAllShapes order wins, so the text "Bolt" would pick "Bolt_2" if that
    // shape comes before "Bolt_1".
    for (const TopoDS_Shape& shape : ShapeLabelMgr::GetAllShapes()) {
        if (labels->GetShapeName(&shape).compare(0, text.size(), text) == 0)
            return shape;
    }
    return TopoDS_Shape();
}

// Recurses once per level, expanding the item before its children.
void ExpandSubtree(QTreeWidgetItem* item)
{
    if (!item)
        return;
    item->setExpanded(true);
    for (int i = 0; i < item->childCount(); ++i)
        ExpandSubtree(item->child(i));
}

OvraAssemblyTreeMgr::OvraAssemblyTreeMgr(QObject* parent) : QObject(parent) {}

OvraAssemblyTreeMgr::~OvraAssemblyTreeMgr() = default;

// The pointer is stored even when null, so later calls see no tree and return early. The four
// columns set up here match those filled by FillNodeItem.
void OvraAssemblyTreeMgr::SetTreeWidget(QTreeWidget* tree)
{
    m_treeWidget = tree;
    if (!tree)
        return;
    tree->setColumnCount(4);
    tree->setHeaderLabels(QStringList{tr("Name"), tr("Type"), tr("Status"), tr("Details")});
    tree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    tree->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    tree->header()->setStretchLastSection(false);
    tree->setContextMenuPolicy(Qt::CustomContextMenu);
    tree->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    tree->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    tree->setTextElideMode(Qt::ElideNone);
    // Selection, context-menu requests and double clicks are routed to this object's slots; the
    // context menu needs CustomContextMenu, which is set above.
    connect(tree, &QTreeWidget::itemSelectionChanged, this, &OvraAssemblyTreeMgr::m_Slot_onSelectionChanged);
    connect(tree, &QWidget::customContextMenuRequested, this, &OvraAssemblyTreeMgr::m_Slot_showContextMenu);
    connect(tree, &QTreeWidget::itemDoubleClicked, this, &OvraAssemblyTreeMgr::m_Slot_onItemDoubleClicked);
}

// Rebuilds the structure from the document's shapes only when it is empty or holds nothing but
// generated nodes, so an assembly built by hand is never overwritten.
void OvraAssemblyTreeMgr::EnsureDocumentModel()
{
    AssemblyTreeMgr& structure = AssemblyTreeMgr::GetInstance();
    if (!structure.Empty() && !structure.ContainsOnlyGeneratedDocumentNodes())
        return;
    // Names the user gave to generated nodes stay with those nodes while they are regenerated.
    std::map<std::string, std::string> renamed;
    for (const AssemblyTreeNode& root : structure.GetRoots()) {
        // A root counts as renamed when its name differs from the translated default, and a part
        // when its name differs from its shape name. Names are kept by id, and ids come from label
        // entries, so a rename survives as long as the shape keeps its label.
        if (root.displayName != tr("Current Document").toStdString())
            renamed[root.id] = root.displayName;
        for (const AssemblyTreeNode& part : root.children) {
            if (part.displayName != part.shapeName)
                renamed[part.id] = part.displayName;
        }
    }
    const auto shownName = [&renamed](const std::string& id, const std::string& name) {
        const auto found = renamed.find(id);
        return found == renamed.end() ? name : found->second;
    };
    ShapeLabelMgr* labels = ShapeLabelMgr::GetInstance();
    AssemblyTreeMgr::Definitions definitions;
    std::vector<AssemblyTreeNode> parts;
    // Skips null, hidden, unnamed or "Default_Name" shapes and those without a label or entry.
    // Hiding a shape therefore removes it from the generated view on the next refresh.
    for (const TopoDS_Shape& shape : ShapeLabelMgr::GetAllShapes()) {
        if (shape.IsNull() || !labels->GetShapeVisibilty(shape))
            continue;
        const std::string name = labels->GetShapeName(&shape);
        if (name.empty() || name == "Default_Name")
            continue;
        const TDF_Label label = labels->GetShapeLabel(shape);
        if (label.IsNull())
            continue;
        TCollection_AsciiString entryText;
        TDF_Tool::Entry(label, entryText);
        const std::string entry = entryText.ToCString();
        if (entry.empty())
            continue;
        AssemblyPartDefinition definition;
        // Definition and occurrence ids share the label entry and differ only in prefix, so each
        // shape gets exactly one definition and one occurrence.
        definition.id = "doc_def::" + entry;
        definition.displayName = name;
        definition.shapeName = name;
        definitions[definition.id] = definition;
        AssemblyTreeNode part;
        part.id = "doc_occ::" + entry;
        part.definitionId = definition.id;
        part.transform = AssemblyTransform::Identity();
        part.displayName = shownName(part.id, name);
        part.shapeName = name;
        part.isAssembly = false;
        parts.push_back(part);
    }
    // A stable sort keeps GetAllShapes order among parts that share a displayed name.
    std::stable_sort(parts.begin(), parts.end(),
                     [](const AssemblyTreeNode& a, const AssemblyTreeNode& b) { return a.displayName < b.displayName; });
    // The structure is cleared before the empty check, so when no shape qualifies the structure is
    // left empty and no root appears.
    structure.Clear();
    if (parts.empty())
        return;
    AssemblyTreeNode root;
    root.id = std::string(kDocRootPrefix) + "current_document";
    root.displayName = shownName(root.id, tr("Current Document").toStdString());
    root.transform = AssemblyTransform::Identity();
    root.isAssembly = true;
    root.children = parts;
    structure.SetDefinitions(definitions);
    structure.SetRoots({root});
}

// The item must be non-null. Later items with the same shape name or node id overwrite earlier map
// entries, so lookups find the last one registered.
void OvraAssemblyTreeMgr::Register(QTreeWidgetItem* item)
{
    const QString shapeName = item->data(0, ShapeNameRole).toString();
    if (!shapeName.isEmpty())
        m_itemsByShapeName[shapeName] = item;
    const QString nodeId = item->data(0, NodeIdRole).toString();
    if (!nodeId.isEmpty())
        m_itemsByNodeId[nodeId] = item;
}

void OvraAssemblyTreeMgr::AddNodeItem(QTreeWidgetItem* parent, const AssemblyTreeNode& node)
{
    if (!parent)
        return;
    auto* item = new QTreeWidgetItem(parent);
    FillNodeItem(item, node);
    Register(item);
    for (const AssemblyTreeNode& child : node.children)
        AddNodeItem(item, child);
}

// The signal blocker keeps clear() and the rebuild from firing selection changes. The maps are
// emptied alongside clear() because the items they point to are deleted. The root count is passed
// on so the constraint folder goes after them, and expandToDepth(1) opens the top two levels.
void OvraAssemblyTreeMgr::PopulateTree()
{
    if (!m_treeWidget)
        return;
    const QSignalBlocker blocker(m_treeWidget);
    m_treeWidget->clear();
    m_itemsByShapeName.clear();
    m_itemsByNodeId.clear();
    m_itemsByConstraintId.clear();
    int topLevel = 0;
    for (const AssemblyTreeNode& root : AssemblyTreeMgr::GetInstance().GetRoots()) {
        auto* item = new QTreeWidgetItem(m_treeWidget, 0);
        FillNodeItem(item, root);
        Register(item);
        ++topLevel;
        for (const AssemblyTreeNode& child : root.children)
            AddNodeItem(item, child);
    }
    AddConstraintFolder(topLevel);
    m_treeWidget->expandToDepth(1);
}

// The model is regenerated first, because PopulateTree only reads the current structure.
void OvraAssemblyTreeMgr::m_Slot_RefreshAssemblyTree()
{
    EnsureDocumentModel();
    PopulateTree();
}
