#pragma once
// The topology of one shape as a two-column tree: the counts of its sub-shapes, then each face
// with its surface type, each face's edges with their curve type and parameter span, and each
// edge's vertices with their coordinates. Edges and vertices carry their index in the whole
// shape, so shared ones read the same under every face.

#include "ovra_gui_platform_export.h"

#include <QWidget>

#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>
#include <TopoDS_Vertex.hxx>

class QTreeWidget;
class QTreeWidgetItem;

class OVRA_GUI_PLATFORM_EXPORT OvraOneShapeInfoWidget : public QWidget
{
    Q_OBJECT

public:
    explicit OvraOneShapeInfoWidget(QWidget* parent = nullptr);
    ~OvraOneShapeInfoWidget() override;

    void ShowShape(const TopoDS_Shape& shape);
    QTreeWidget* GetTreeWidget() const { return m_treeWidget; }

private:
    void AddShapeItems(const TopoDS_Shape& shape, QTreeWidgetItem* parent);
    void AddContentsItem(const TopoDS_Shape& shape, QTreeWidgetItem* parent);
    void AddFaceItem(const TopoDS_Face& face, QTreeWidgetItem* parent, QTreeWidgetItem** row);
    void AddEdgeItem(const TopoDS_Edge& edge, QTreeWidgetItem* parent, const QString& label, QTreeWidgetItem** row);
    void AddVertexItem(const TopoDS_Vertex& vertex, QTreeWidgetItem* parent, const QString& label);

    QTreeWidget* m_treeWidget = nullptr;
};
