#pragma once
// The grid's item delegate: paints value cells by row kind, picks and fills their editors,
// turns edited text back into typed values (a number cell also takes the name of a global
// parameter, offering to create a missing one) and turns clicks on check boxes, colour
// swatches, choice lists and buttons into edits. The name column is never edited.

#include "ovra_gui_common_export.h"

#include <QStyledItemDelegate>

class QStandardItem;

class OVRA_GUI_COMMON_EXPORT OvraPropertyItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit OvraPropertyItemDelegate(QObject* parent = nullptr);
    ~OvraPropertyItemDelegate() override;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    QString displayText(const QVariant& value, const QLocale& locale) const override;
};
