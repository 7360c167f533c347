#pragma once
// What the property grid tests share: a document held by ShapeDocMgr for each case, the
// grid's model and view, the value cell of a row by name, and the pause that lets a second
// edit of one cell through the grid's repeat filter.

#include "CoreGeometryTestSupport.h"
#include "GuiCommonTestSupport.h"
#include "OvraPropertyGrid.h"
#include "OvraPropertyItem.h"

#include <QStandardItemModel>
#include <QThread>
#include <QTreeView>

#include <gtest/gtest.h>

#include <vector>

namespace gui_common_test {

// The rows every shape shows first, in order.
inline const QStringList kCommonRows = {QStringLiteral("Name"),         QStringLiteral("Color"),
                                        QStringLiteral("Visible"),      QStringLiteral("Transparent"),
                                        QStringLiteral("Material"),     QStringLiteral("Display Mode"),
                                        QStringLiteral("Enabled")};

inline QStandardItemModel* ModelOf(const OvraPropertyGrid& grid)
{
    return grid.findChild<QStandardItemModel*>();
}

inline QTreeView* ViewOf(const OvraPropertyGrid& grid)
{
    return grid.findChild<QTreeView*>();
}

// The row names in order.
inline QStringList RowNames(const OvraPropertyGrid& grid)
{
    QStringList names;
    QStandardItemModel* model = ModelOf(grid);
    for (int r = 0; r < model->rowCount(); ++r)
        names << model->item(r, 0)->text();
    return names;
}

// The last value cell of the named row (null when there is none).
inline OvraPropertyItem* CellOf(const OvraPropertyGrid& grid, const QString& name)
{
    QStandardItemModel* model = ModelOf(grid);
    OvraPropertyItem* found = nullptr;
    for (int r = 0; r < model->rowCount(); ++r) {
        if (model->item(r, 0)->text() == name)
            found = static_cast<OvraPropertyItem*>(model->item(r, 1));
    }
    return found;
}

// Longer than the grid's 50 ms repeat filter.
inline void PastRepeatFilter()
{
    QThread::msleep(60);
}

// A case with a QApplication and a fresh document held by ShapeDocMgr.
class GridFixture : public core_geometry_test::DocumentFixture
{
protected:
    void SetUp() override
    {
        Application();
        core_geometry_test::DocumentFixture::SetUp();
    }
};

} // namespace gui_common_test
