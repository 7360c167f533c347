#include "OvraPropertyGrid.h"

#include <QLayout>
#include <QWidget>

OvraPropertyGrid::OvraPropertyGrid(QFrame* parent) : QFrame(parent) {}

OvraPropertyGrid::~OvraPropertyGrid() = default;

void OvraPropertyGrid::clear()
{
    // Every row is a child widget of the panel.
    const QList<QWidget*> rows = findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget* row : rows)
        row->deleteLater();
}
