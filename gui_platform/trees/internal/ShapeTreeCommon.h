#pragma once
// What the geometry tree and the group tree share: the shape row record, the two
// classification rules, collecting the document's shapes by category, building the
// category layout, copying a tree selection into the selection store and the shape context
// menu. Each manager keeps its own maps; nothing here is a singleton.

#include "ShapeTreeTypes.h"

#include <QBrush>
#include <QColor>
#include <QString>

#include <TopoDS_Shape.hxx>

#include <functional>
#include <map>
#include <vector>

class QAction;
class QMenu;
class QTreeWidget;
class QTreeWidgetItem;

namespace shape_tree {

// The translated category texts.
QString SolidText();
QString SheetText();
QString LineText();

// By the sub-shapes the shape holds (solid, face, shell, edge, wire, vertex), else by type.
QString ClassifyByContent(const TopoDS_Shape& shape);
// By the shape's own topological type.
QString ClassifyByType(const TopoDS_Shape& shape);

// The entry of a document shape (name, material, visibility; featureInput false).
ShapeTreeEntry MakeEntry(const TopoDS_Shape& shape);

struct BuildStyle
{
    std::function<bool(const ShapeTreeEntry&)> skip;
    bool materialColumn = false;
    QColor visibleColour;
    QColor hiddenColour = QColor(128, 128, 128);
};

// Clears the widget and the name index, then the "Solid", "Sheet" and "Line" rows with their
// shapes, all expanded.
void BuildCategoryLayout(QTreeWidget* tree, const ShapeCategoryMap& shapes, ShapeItemMap& items,
                         const BuildStyle& style);

// The widget's selected rows, by name, into the selection store; true when the caller is to
// emit its selection signal (always, once the store was rewritten).
void CopyTreeSelectionToStore(QTreeWidget* tree);

// Selection, scrolling and eliding settings shared by both trees.
void ApplyCommonSettings(QTreeWidget* tree);

// The shape context menu; ownEntries adds the manager's entries and returns the chosen one of
// them. Nothing without a selected row.
QAction* RunShapeContextMenu(QTreeWidget* tree, const std::function<void(QMenu&)>& ownEntries);

// Zooms the CAD viewer (else the geometry viewer) to the selection store's shapes; without a
// viewer reports the text at level 2. Nothing for an empty selection.
void ZoomViewerToSelection(const QString& noViewerText);

} // namespace shape_tree
