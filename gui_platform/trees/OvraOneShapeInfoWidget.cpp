/*
 * Shows the topology of one shape in a two-column tree. ShowShape clears the tree and calls
 * AddShapeItems. That adds one shape row with a count summary, then nests a row for each face,
 * each face's edges and each edge's end vertices. Edge and vertex labels use indices from maps of
 * the whole shape, so shared elements carry the same number everywhere. Kernel failures stop the
 * listing but keep the rows already added.
 */
#include "OvraOneShapeInfoWidget.h"

#include <QHeaderView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <BRep_Tool.hxx>
#include <Geom_Curve.hxx>
#include <Geom_Surface.hxx>
#include <ShapeAnalysis_ShapeContents.hxx>
#include <Standard_Failure.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>

namespace {

// Formats with three decimals, for example 1.5 becomes "1.500".
QString Fixed3(double value)
{
    return QString::number(value, 'f', 3);
}

} // namespace

OvraOneShapeInfoWidget::OvraOneShapeInfoWidget(QWidget* parent) : QWidget(parent)
{
    m_treeWidget = new QTreeWidget(this);
    m_treeWidget->setHeaderLabels(QStringList{tr("Element"), tr("Information")});
    m_treeWidget->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_treeWidget);
    setLayout(layout);
}

OvraOneShapeInfoWidget::~OvraOneShapeInfoWidget() = default;

void OvraOneShapeInfoWidget::ShowShape(const TopoDS_Shape& shape)
{
    // The tree is cleared before the null check, so a null shape leaves it empty.
    m_treeWidget->clear();
    if (shape.IsNull())
        return;
    try {
        AddShapeItems(shape, nullptr);
    } catch (const Standard_Failure&) {
        // What was listed before the kernel failed stays.
    }
}

void OvraOneShapeInfoWidget::AddShapeItems(const TopoDS_Shape& shape, QTreeWidgetItem* parent)
{
    // With no parent the shape row becomes a top-level row.
    auto* shapeRow = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(m_treeWidget);
    shapeRow->setText(0, tr("Shape"));
    AddContentsItem(shape, shapeRow);

    // The index maps are 1-based and hold each distinct sub-shape once, ignoring orientation.
    TopTools_IndexedMapOfShape edges;
    TopTools_IndexedMapOfShape vertices;
    TopExp::MapShapes(shape, TopAbs_EDGE, edges);
    TopExp::MapShapes(shape, TopAbs_VERTEX, vertices);
    // The explorer visits each face occurrence, so a face used twice in the shape is listed twice.
    for (TopExp_Explorer faces(shape, TopAbs_FACE); faces.More(); faces.Next()) {
        const TopoDS_Face face = TopoDS::Face(faces.Current());
        QTreeWidgetItem* faceRow = nullptr;
        AddFaceItem(face, shapeRow, &faceRow);
        TopTools_IndexedMapOfShape faceEdges;
        // The per-face map lists each edge of a face once, so a seam edge seen twice on a face
        // gets a single row.
        TopExp::MapShapes(face, TopAbs_EDGE, faceEdges);
        for (int i = 1; i <= faceEdges.Extent(); ++i) {
            const TopoDS_Edge edge = TopoDS::Edge(faceEdges(i));
            QTreeWidgetItem* edgeRow = nullptr;
            AddEdgeItem(edge, faceRow, tr("Edge %1").arg(edges.FindIndex(edge)), &edgeRow);
            // The explorer does not merge repeats, so a closed edge such as a full circle lists
            // its single vertex twice.
            for (TopExp_Explorer ends(edge, TopAbs_VERTEX); ends.More(); ends.Next()) {
                const TopoDS_Vertex vertex = TopoDS::Vertex(ends.Current());
                AddVertexItem(vertex, edgeRow, tr("Vertex %1").arg(vertices.FindIndex(vertex)));
            }
        }
    }
    // Only the shape row is expanded; face and edge rows start collapsed.
    shapeRow->setExpanded(true);
}

void OvraOneShapeInfoWidget::AddContentsItem(const TopoDS_Shape& shape, QTreeWidgetItem* parent)
{
    ShapeAnalysis_ShapeContents contents;
    contents.Perform(shape);
    auto* row = new QTreeWidgetItem(parent);
    row->setText(0, tr("Num"));
    // Edges and vertices are counted as shared, so each distinct edge or vertex is counted once
    // however many faces use it.
    row->setText(1, tr("Solids: %1\n Shells: %2\n Faces: %3\n Wires: %4\n Edges: %5\n Vertices: %6\n")
                        .arg(contents.NbSolids())
                        .arg(contents.NbShells())
                        .arg(contents.NbFaces())
                        .arg(contents.NbWires())
                        .arg(contents.NbSharedEdges())
                        .arg(contents.NbSharedVertices()));
}

void OvraOneShapeInfoWidget::AddFaceItem(const TopoDS_Face& face, QTreeWidgetItem* parent, QTreeWidgetItem** row)
{
    auto* item = new QTreeWidgetItem(parent);
    item->setText(0, tr("Face"));
    // A face without a surface keeps an empty information column. Otherwise the column shows the
    // surface's run-time class name, such as Geom_Plane.
    const Handle(Geom_Surface) surface = BRep_Tool::Surface(face);
    if (!surface.IsNull())
        item->setText(1, tr(" %1").arg(QString::fromLatin1(surface->DynamicType()->Name())));
    *row = item;
}

void OvraOneShapeInfoWidget::AddEdgeItem(const TopoDS_Edge& edge, QTreeWidgetItem* parent, const QString& label,
                                         QTreeWidgetItem** row)
{
    auto* item = new QTreeWidgetItem(parent);
    item->setText(0, label);
    double first = 0.0;
    double last = 0.0;
    // A degenerated edge has no 3D curve, so its information column stays empty.
    const Handle(Geom_Curve) curve = BRep_Tool::Curve(edge, first, last);
    if (!curve.IsNull())
        item->setText(1, tr(" %1, Length: %2").arg(QString::fromLatin1(curve->DynamicType()->Name()), Fixed3(last - first)));
    *row = item;
}

void OvraOneShapeInfoWidget::AddVertexItem(const TopoDS_Vertex& vertex, QTreeWidgetItem* parent, const QString& label)
{
    auto* item = new QTreeWidgetItem(parent);
    item->setText(0, label);
    // The point includes the vertex's location transform.
    const gp_Pnt point = BRep_Tool::Pnt(vertex);
    item->setText(1, tr(" (%1, %2, %3)").arg(Fixed3(point.X()), Fixed3(point.Y()), Fixed3(point.Z())));
}
