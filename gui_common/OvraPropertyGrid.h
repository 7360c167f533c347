#pragma once
// The property panel of the main window. This first form only empties itself and carries
// the signals through which an edit of a parametric primitive, a replaced shape or a finished
// parametric rebuild reaches the main window manager; the rows come with the panel's own work.

#include "ovra_gui_common_export.h"

#include <QFrame>
#include <QString>
#include <QVariant>

#include <TopoDS_Shape.hxx>

class OVRA_GUI_COMMON_EXPORT OvraPropertyGrid : public QFrame
{
    Q_OBJECT

public:
    explicit OvraPropertyGrid(QFrame* parent = nullptr);
    ~OvraPropertyGrid() override;

    // Empties the panel.
    void clear();

Q_SIGNALS:
    void propertyChanged();
    // A row of a parametric primitive was edited: its display name and the new value
    // (points and directions as QVector3D).
    void updateEditPrimitiveShape(TopoDS_Shape& shape, const QString& name, const QVariant& value);
    void updateReplaceShape(TopoDS_Shape& oldShape, TopoDS_Shape newShape);
    void parametricRebuildCompleted();
};
