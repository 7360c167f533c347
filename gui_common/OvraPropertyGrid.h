#pragma once
// The property panel of the main window: a two-column tree ("Property" | "Value") listing the
// attributes of one shape, one document label or one recorded feature, with the stored
// parameters of a parametric primitive and of the feature whose result the label is. An
// edited value is written back at once: common attributes through ShapeLabelMgr, primitive
// parameters as requests to the main window manager (the two update signals), feature
// parameters through the feature rebuild runner.

#include "OvraPropertyItem.h"
#include "ovra_gui_common_export.h"

#include <QFrame>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <TDF_Label.hxx>
#include <TopoDS_Shape.hxx>

#include <functional>

class QStandardItem;
class QStandardItemModel;
class QTreeView;
struct OvraObject;

class OVRA_GUI_COMMON_EXPORT OvraPropertyGrid : public QFrame
{
    Q_OBJECT

public:
    // Rebuilds a feature from edited parameters: its id and the whole new parameter map.
    using FeatureRebuildRunner = std::function<bool(int, const QMap<QString, QVariant>&)>;
    // Runs the write of an edited attribute row (Name, Color, Visible, ...): the row's name and
    // the write. True when it was made.
    using AttributeChangeRunner = std::function<bool(const QString&, std::function<bool()>)>;

    explicit OvraPropertyGrid(QFrame* parent = nullptr);
    ~OvraPropertyGrid() override;

    void addProperty(const QString& name, const QVariant& value, OvraPropertyType type,
                     const QStringList& options = QStringList());
    // Empties the panel and forgets what it showed (shape, label, feature, object), so that
    // no later edit writes into a shape no longer shown.
    void clear();
    QVariant getPropertyValue(const QString& name) const;
    void updateProperty(const QString& name, const QVariant& value);

    // An object record: its name and its values, with no shape or label behind them.
    void setObject(OvraObject* object);
    void setObject(TopoDS_Shape shape);
    void setObjectFromLabel(const TDF_Label& label, const TopoDS_Shape& shape);
    void setFeatureObject(int featureId, const TopoDS_Shape& shape);

    // Feature edits are handed to this runner; the default is FeatureHistoryManager's
    // RebuildFeature. An empty runner restores the default.
    void setFeatureRebuildRunner(FeatureRebuildRunner runner);
    // Attribute writes are handed to this runner (the main window makes each one a step of its
    // undo, named after the row); the default runs the write as it stands. An empty runner
    // restores the default.
    void setAttributeChangeRunner(AttributeChangeRunner runner);

Q_SIGNALS:
    void propertyChanged();
    // A row of a parametric primitive was edited: its display name and the new value
    // (points and directions as QVector3D).
    void updateEditPrimitiveShape(TopoDS_Shape& shape, const QString& name, const QVariant& value);
    void updateReplaceShape(TopoDS_Shape& oldShape, const TopoDS_Shape& newShape);
    void parametricRebuildCompleted();

protected:
    // Primitive rows (one display and one edit operation per kind).
    void SetPropertyForPrimitive(TopoDS_Shape& shape);
    void HandlePrimitiveProperty(TopoDS_Shape& shape, QString name, QVariant value);

    void HandleLineProperty(TopoDS_Shape& shape);
    void HandleRectangleProperty(TopoDS_Shape& shape);
    void HandlePolygonProperty(TopoDS_Shape& shape);
    void HandleArcProperty(TopoDS_Shape& shape);
    void HandleCircleProperty(TopoDS_Shape& shape);
    void HandleEllipseProperty(TopoDS_Shape& shape);
    void HandleBSplineProperty(TopoDS_Shape& shape);
    void HandleBezierProperty(TopoDS_Shape& shape);
    void HandleBoxProperty(TopoDS_Shape& shape);
    void HandleCylinderProperty(TopoDS_Shape& shape);
    void HandleSphereProperty(TopoDS_Shape& shape);
    void HandleConeProperty(TopoDS_Shape& shape);
    void HandleTorusProperty(TopoDS_Shape& shape);
    void HandleRevolveProperty(TopoDS_Shape& shape);
    void HandleExtrudeProperty(TopoDS_Shape& shape);
    void HandleExtrudeLoopProperty(TopoDS_Shape& shape);
    void HandlePointProperty(TopoDS_Shape& shape);
    void HandleEdgeLineProperty(TopoDS_Shape& shape);
    void HandlePolygonFaceProperty(TopoDS_Shape& shape);

    void UpdateLineProperty(TopoDS_Shape& shape, QString name, QVariant value);
    void UpdateRectangleProperty(TopoDS_Shape& shape, QString name, QVariant value);
    void UpdatePolygonProperty(TopoDS_Shape& shape, QString name, QVariant value);
    void UpdateArcProperty(TopoDS_Shape& shape, QString name, QVariant value);
    void UpdateCircleProperty(TopoDS_Shape& shape, QString name, QVariant value);
    void UpdateEllipseProperty(TopoDS_Shape& shape, QString name, QVariant value);
    void UpdateBSplineProperty(TopoDS_Shape& shape, QString name, QVariant value);
    void UpdateBezierProperty(TopoDS_Shape& shape, QString name, QVariant value);
    void UpdateBoxProperty(TopoDS_Shape& shape, QString name, QVariant value);
    void UpdateCylinderProperty(TopoDS_Shape& shape, QString name, QVariant value);
    void UpdateSphereProperty(TopoDS_Shape& shape, QString name, QVariant value);
    void UpdateConeProperty(TopoDS_Shape& shape, QString name, QVariant value);
    void UpdateTorusProperty(TopoDS_Shape& shape, QString name, QVariant value);
    void UpdateRevolveProperty(TopoDS_Shape& shape, QString name, QVariant value);
    void UpdateExtrudeProperty(TopoDS_Shape& shape, QString name, QVariant value);
    void UpdateExtrudeLoopProperty(TopoDS_Shape& shape, QString name, QVariant value);
    void UpdatePointProperty(TopoDS_Shape& shape, QString name, QVariant value);
    void UpdateEdgeLineProperty(TopoDS_Shape& shape, QString name, QVariant value);
    void UpdatePolygonFaceProperty(TopoDS_Shape& shape, QString name, QVariant value);

private Q_SLOTS:
    void onItemChanged(QStandardItem* item);

private:
    // Removes every row; what the panel shows stays (the fills start with it).
    void clearRows();
    void addIndexedRow(const QString& name, const QVariant& value, OvraPropertyType type,
                       const QStringList& options = QStringList());
    void addCommonAttributeRows(const TopoDS_Shape& shape);
    void handleItemChange(QStandardItem* item);
    void scheduleFeatureReload();

    // Feature rows.
    void addFeatureParameterRows(const TDF_Label& label, int featureId);
    bool applyFeatureParameterEdit(const TDF_Label& label, int featureId, const QString& name,
                                   const QVariant& value);
    void addPropertyIfAbsent(const QString& name, const QVariant& value, OvraPropertyType type,
                             const QStringList& options = QStringList());

    // The cell value of a primitive size: the expression bound to the parameter child of
    // that key, else the number.
    QVariant MakeParameterCell(const TDF_Label& shapeLabel, const char* key, double number) const;
    void EmitPrimitiveEdit(TopoDS_Shape& shape, const QString& name, const QVariant& value);

    QTreeView* m_treeView = nullptr;
    QStandardItemModel* m_model = nullptr;
    QMap<QString, OvraPropertyItem*> m_items;
    OvraObject* m_object = nullptr;
    TopoDS_Shape m_shape;
    TDF_Label m_label;
    int m_featureId = -1;
    FeatureRebuildRunner m_rebuildRunner;
    AttributeChangeRunner m_attributeRunner;
    bool m_reloadPending = false;
};
