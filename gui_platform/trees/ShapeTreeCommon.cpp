/*
 * Shared helpers for the shape trees. They classify shapes into category names, read a shape's
 * display data into an entry, and lay entries out under three fixed category rows. They also copy
 * row selection into the selection store, apply common tree settings, run the shared context menu
 * and zoom the viewer to the selection. Category text is both the map key and the row label, so
 * classification and layout must use the same translated strings.
 */
#include "ShapeTreeCommon.h"

#include "DrawerOutput.h"
#include "OvraSelectionMgr.h"
#include "OvraUIActionMgr.h"
#include "SarnBasicViewer.h"
#include "SarnTopGUIManager.h"
#include "ShapeLabelMgr.h"

#include <QCoreApplication>
#include <QCursor>
#include <QHeaderView>
#include <QMenu>
#include <QTreeWidget>

#include <TopAbs_ShapeEnum.hxx>
#include <TopExp_Explorer.hxx>

namespace shape_tree {

namespace {

// All labels share one translation context, so classification and layout agree on the key text.
QString Tr(const char* text)
{
    return QCoreApplication::translate("OvraGeometryTreeMgr", text);
}

bool Contains(const TopoDS_Shape& shape, TopAbs_ShapeEnum type)
{
    // The explorer also matches the shape itself, so a solid contains TopAbs_SOLID.
    return TopExp_Explorer(shape, type).More();
}

} // namespace

QString SolidText()
{
    return Tr("Solid");
}

QString SheetText()
{
    return Tr("Sheet");
}

QString LineText()
{
    return Tr("Line");
}

QString ClassifyByType(const TopoDS_Shape& shape)
{
    // Only the shape's own type counts, so a compound is "Solid" whatever it holds.
    switch (shape.ShapeType()) {
    case TopAbs_COMPOUND:
    case TopAbs_COMPSOLID:
    case TopAbs_SOLID:
        return SolidText();
    case TopAbs_SHELL:
    case TopAbs_FACE:
        return SheetText();
    case TopAbs_WIRE:
    case TopAbs_EDGE:
        return LineText();
    case TopAbs_VERTEX:
        return Tr("Vertex");
    case TopAbs_SHAPE:
        return Tr("Shape");
    default:
        return Tr("Unknown");
    }
}

QString ClassifyByContent(const TopoDS_Shape& shape)
{
    // The first match wins, so a compound holding a solid and loose edges is "Solid".
    if (Contains(shape, TopAbs_SOLID))
        return SolidText();
    if (Contains(shape, TopAbs_FACE) || Contains(shape, TopAbs_SHELL))
        return SheetText();
    if (Contains(shape, TopAbs_EDGE) || Contains(shape, TopAbs_WIRE))
        return LineText();
    if (Contains(shape, TopAbs_VERTEX))
        return Tr("Vertex");
    // A shape with none of these sub-shapes, such as an empty compound, falls back to its own
    // type, which gives "Solid".
    return ClassifyByType(shape);
}

ShapeTreeEntry MakeEntry(const TopoDS_Shape& shape)
{
    ShapeLabelMgr* labels = ShapeLabelMgr::GetInstance();
    ShapeTreeEntry entry;
    entry.name = QString::fromStdString(labels->GetShapeName(&shape));
    entry.material = QString::fromStdString(labels->GetShapeMaterial(shape));
    entry.visible = labels->GetShapeVisibilty(shape);
    return entry;
}

void BuildCategoryLayout(QTreeWidget* tree, const ShapeCategoryMap& shapes, ShapeItemMap& items,
                         const BuildStyle& style)
{
    tree->clear();
    items.clear();
    // The three category rows are always created, even when empty, and any other category never
    // appears.
    const QString categories[] = {SolidText(), SheetText(), LineText()};
    QList<QTreeWidgetItem*> rows;
    for (const QString& category : categories)
        rows << new QTreeWidgetItem(tree, QStringList{category});
    tree->addTopLevelItems(rows);
    for (int i = 0; i < 3; ++i) {
        const auto found = shapes.find(categories[i]);
        if (found == shapes.end())
            continue;
        // Each category's entries are copied before they are iterated.
        const std::vector<ShapeTreeEntry> entries = found->second;
        for (const ShapeTreeEntry& entry : entries) {
            if (style.skip && style.skip(entry))
                continue;
            auto* row = new QTreeWidgetItem(rows[i]);
            row->setText(0, entry.name);
            if (style.materialColumn)
                row->setText(1, entry.material);
            // Hidden shapes are drawn in the style's hidden colour.
            row->setForeground(0, QBrush(entry.visible ? style.visibleColour : style.hiddenColour, Qt::SolidPattern));
            // When two entries share a name, the map keeps the later row.
            items[entry.name] = row;
        }
    }
    tree->expandAll();
}

void CopyTreeSelectionToStore(QTreeWidget* tree)
{
    OvraSelectionMgr* store = OvraSelectionMgr::GetInstance();
    // The store is cleared first, so an empty or null tree leaves it empty.
    store->ClearSelList();
    const QList<QTreeWidgetItem*> selected = tree ? tree->selectedItems() : QList<QTreeWidgetItem*>();
    if (selected.isEmpty())
        return;
    DrawerOutput::GetInstance()->DumpMessage(0, "%s", "-----------Selection --------------------------");
    for (QTreeWidgetItem* item : selected) {
        const std::string name = item->text(0).toStdString();
        DrawerOutput::GetInstance()->DumpMessage(0, "Selected item: %s", name.c_str());
        // Rows are matched by their column-0 text. Category or group rows get a null shape, unless
        // a shape has the same name, and are skipped.
        const TopoDS_Shape shape = ShapeLabelMgr::GetInstance()->GetShapeByName(name);
        if (!shape.IsNull())
            store->AddToSelectionList(shape);
    }
}

void ApplyCommonSettings(QTreeWidget* tree)
{
    tree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    tree->setContextMenuPolicy(Qt::CustomContextMenu);
    // With no last-section stretch, no eliding and an as-needed horizontal scroll bar, long names
    // scroll sideways instead of being cut off.
    tree->header()->setStretchLastSection(false);
    tree->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    tree->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    tree->setTextElideMode(Qt::ElideNone);
}

QAction* RunShapeContextMenu(QTreeWidget* tree, const std::function<void(QMenu&)>& ownEntries)
{
    // No menu opens without a selection, and the caller then gets null.
    if (!tree || tree->selectedItems().isEmpty())
        return nullptr;
    OvraUIActionMgr* actions = OvraUIActionMgr::GetInstance();
    // exec blocks until the user chooses an entry, giving that action, or dismisses the menu,
    // giving null.
    QMenu menu(tree);
    menu.addAction(actions->GetShowAction());
    menu.addAction(actions->GetHideAction());
    menu.addAction(actions->GetShowOnlyAction());
    menu.addAction(actions->GetShowAllAction());
    menu.addSeparator();
    if (ownEntries)
        ownEntries(menu);
    // The group action always comes last, after the caller's entries.
    menu.addAction(actions->GetMakeGroup());
    return menu.exec(QCursor::pos());
}

void ZoomViewerToSelection(const QString& noViewerText)
{
    const std::vector<TopoDS_Shape> selection = OvraSelectionMgr::GetInstance()->GetshapeListNoptr();
    if (selection.empty())
        return;
    SarnTopGUIManager* manager = SarnTopGUIManager::GetInstance();
    // The viewer from GetDEDOzadad is preferred, with the geometry viewer as fallback.
    SarnBasicViewer* viewer = manager->GetDEDOzadad();
    if (!viewer)
        viewer = manager->GetGeometryViewer();
    if (!viewer) {
        // With no viewer, only the caller's message is written at level 2.
        DrawerOutput::GetInstance()->OutputMessage(2, "%s", noViewerText.toUtf8().constData());
        return;
    }
    viewer->ZoomToShapes(selection);
}

} // namespace shape_tree
