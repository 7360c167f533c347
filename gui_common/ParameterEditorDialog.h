#pragma once
// The "Parameter Manager" window: the global named parameters in a six-column table. Apply
// (or OK) reads the whole table, checks names, then dependencies, then values (scalars in
// dependency order, with circular references detected) and, only when all of it holds,
// replaces the whole parameter store and emits parametersApplied. The first error found is
// shown and the store is left as it was.

#include "ParametersDef.h"
#include "ovra_gui_common_export.h"

#include <QDialog>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <unordered_map>

class QGridLayout;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;

class OVRA_GUI_COMMON_EXPORT ParameterEditorDialog : public QDialog
{
    Q_OBJECT

public:
    explicit ParameterEditorDialog(QWidget* parent = nullptr);
    ~ParameterEditorDialog() override;

    void RefreshFromParameters();

    struct RowData
    {
        QString name;
        QString value;
        QString expression;
        QString dependencies;
        QString description;
        int type = 0;
    };

Q_SIGNALS:
    void parametersApplied();

private Q_SLOTS:
    void m_Slot_Apply();
    void m_Slot_Add();
    void m_Slot_Delete();
    void m_Slot_OK();
    void m_Slot_Cancel();
    void m_Slot_OnItemChanged(QTableWidgetItem* item);

private:
    void AddEmptyRow();
    void AddRowFromParameter(const ParametersDef& parameter);
    void SetDependenciesCell(int row, const QString& text);
    QList<RowData> CollectRows(QString* error);
    bool BuildParameters(const QList<RowData>& rows, std::unordered_map<QString, ParametersDef>& result,
                         QString* error) const;
    QStringList ExtractDependencies(const QString& expression) const;
    QString CurrentDependenciesForRow(const RowData& row) const;
    bool TryEvaluateScalar(const QString& name, const QHash<QString, RowData>& rows,
                           const QHash<QString, QStringList>& dependencies, QHash<QString, int>& marks,
                           QHash<QString, double>& cache, double& result, QString* error) const;
    bool TryParseScalarLiteral(const QString& text, double& value) const;
    bool TryParseBoolLiteral(const QString& text, bool& value) const;
    bool IsSupportedParameterName(const QString& name) const;
    bool IsReservedIdentifier(const QString& name) const;
    int ParameterTypeForIndex(int index) const;
    int TypeIndexForParameterType(int type) const;
    bool ApplyChanges();

    QGridLayout* gridLayout = nullptr;
    QTableWidget* tableWidget = nullptr;
    QPushButton* pushButton_Add = nullptr;
    QPushButton* pushButton_Delete = nullptr;
    QPushButton* pushButton_Apply = nullptr;
    QPushButton* pushButton_OK = nullptr;
    QPushButton* pushButton_Cancel = nullptr;
    bool m_Updating = false;
};
