/*
 * Builds and runs a three-tab dialog that turns the enabled global scalar parameters into a
 * full-factorial table of value combinations, and writes a chosen row back into the parameter
 * store. Two process-wide maps hold its state: g_DOEParameterData keeps one record per eligible
 * parameter (enabled flag and value list), and g_DOECombineData maps a combination name to an
 * ordered list of parameter names. RefreshData reconciles both maps with the store and then
 * rebuilds the three tables in a fixed order. Nearly every user action ends in CollectAllRecord,
 * which reads the maps and the current Combine row and regenerates the Result table through the
 * recursive CollectData. Generate reads the current Result row, writes it into the store,
 * recomputes derived values and features, and then emits m_Signal_RegenerateGeo.
 */
#include "DOEDlg.h"

#include "DOEData.h"
#include "GlobalParaMeterMgr.h"
#include "OneParameterDlg.h"
#include "OvraWarningReporter.h"
#include "ParametricFeatureManager.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTableWidget>
#include <QVariant>

#include <cmath>

// Both maps outlive any dialog instance and are keyed by name, so every loop over them runs in
// sorted name order; InitGUI and InitGUIData depend on that shared order to line rows up with
// records.
std::map<QString, DOEParameterData> g_DOEParameterData;
std::map<QString, QStringList> g_DOECombineData;

namespace {

// Name of the dynamic property that stores the table row on each check box and Edit Values button,
// so one shared slot can find its row from sender().
const char* const kLine = "Line";

// The scalar parameters of the store that carry a plain number: name -> current value,
// ordered by name.
std::map<QString, double> DOEParameters()
{
    std::map<QString, double> result;
    for (const auto& entry : GlobalParaMeterMgr::GetAllParameters()) {
        const ParametersDef& def = entry.second;
        // Only type 1 entries (the kind RecomputeParameterValues treats as a single number) with
        // no expression qualify.
        if (def.m_type != 1 || !def.m_expression.empty())
            continue;
        // The value text must also parse as a number after trimming: " 3 " passes and "abc" is
        // dropped. The map keeps m_realValue, not the parsed text.
        bool ok = false;
        def.m_valueText.trimmed().toDouble(&ok);
        if (ok)
            result.emplace(entry.first, def.m_realValue);
    }
    return result;
}

DOEParameterData NewRecord(const QString& name, double value)
{
    // A new record starts disabled, with a one-value list equal to the parameter's current value,
    // so enabling it alone gives one column with one row.
    DOEParameterData record;
    record.enabled = false;
    record.name = name;
    record.values = {value};
    record.minValue = value;
    record.maxValue = value;
    record.step = 1.0;
    record.distribution = 0;
    return record;
}

} // namespace

// Brings every derived value of the store in line with its definition after some values
// were set directly.
void RecomputeParameterValues(GlobalParaMeterMgr::ParameterTable& parameters)
{
    for (auto& entry : parameters) {
        ParametersDef& def = entry.second;
        // Type 1 is recomputed as a scalar and type 2 as a vector; every other type is left
        // untouched. m_value is overwritten so it agrees with the recomputed value.
        if (def.m_type == 1) {
            def.m_realValue = def.CalculateAndGetRealValue();
            def.m_value = def.m_realValue;
        } else if (def.m_type == 2) {
            double x = 0.0, y = 0.0, z = 0.0;
            def.CalculateAndGetVectorlValue(x, y, z);
            def.m_vectorValue[0] = x;
            def.m_vectorValue[1] = y;
            def.m_vectorValue[2] = z;
            // The vector is stored twice, in the array and as a three-element QVariantList in
            // m_value.
            def.m_value = QVariantList{x, y, z};
        }
    }
}

DOEDlg::DOEDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("DOEDlg"));
    setWindowTitle(tr("DOE Dialog"));
    resize(883, 595);
    gridLayout = new QGridLayout(this);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    tabWidget = new QTabWidget(this);
    tabWidget->setObjectName(QStringLiteral("tabWidget"));
    gridLayout->addWidget(tabWidget, 0, 0);

    // Auto-default is turned off so that pressing Enter inside the dialog does not click one of
    // these buttons.
    const auto makeButton = [](QWidget* parent, QHBoxLayout* layout, const char* object, const QString& text) {
        auto* b = new QPushButton(text, parent);
        b->setObjectName(QLatin1String(object));
        b->setAutoDefault(false);
        layout->addWidget(b);
        return b;
    };
    const auto makeTable = [](QWidget* parent, const char* object) {
        auto* t = new QTableWidget(parent);
        t->setObjectName(QLatin1String(object));
        t->horizontalHeader()->setStretchLastSection(true);
        return t;
    };

    // Tab pages are created without a parent; addTab reparents them to the tab widget.
    tab = new QWidget();
    tab->setObjectName(QStringLiteral("tab"));
    gridLayout_2 = new QGridLayout(tab);
    gridLayout_2->setObjectName(QStringLiteral("gridLayout_2"));
    tableWidget_Parameters = makeTable(tab, "tableWidget_Parameters");
    tableWidget_Parameters->setColumnCount(3);
    tableWidget_Parameters->setHorizontalHeaderLabels({tr("Name"), tr("Enabled"), tr("Values")});
    tableWidget_Parameters->setColumnWidth(0, 70);
    gridLayout_2->addWidget(tableWidget_Parameters, 0, 0);
    widget = new QWidget(tab);
    widget->setObjectName(QStringLiteral("widget"));
    horizontalLayout_2 = new QHBoxLayout(widget);
    horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
    pushButton_ParameterManager =
        makeButton(widget, horizontalLayout_2, "pushButton_ParameterManager", tr("Parameter Manager"));
    pushButton_RefreshData = makeButton(widget, horizontalLayout_2, "pushButton_RefreshData", tr("Refresh Data"));
    pushButton_GenGeo = makeButton(widget, horizontalLayout_2, "pushButton_GenGeo", tr("Generate"));
    gridLayout_2->addWidget(widget, 1, 0);
    tabWidget->addTab(tab, tr("Parameters"));

    tab_2 = new QWidget();
    tab_2->setObjectName(QStringLiteral("tab_2"));
    gridLayout_3 = new QGridLayout(tab_2);
    gridLayout_3->setObjectName(QStringLiteral("gridLayout_3"));
    tableWidget_Combine = makeTable(tab_2, "tableWidget_Combine");
    tableWidget_Combine->setColumnCount(2);
    tableWidget_Combine->setHorizontalHeaderLabels({tr("Combine Name"), tr("Parameters")});
    gridLayout_3->addWidget(tableWidget_Combine, 0, 0);
    widget_2 = new QWidget(tab_2);
    widget_2->setObjectName(QStringLiteral("widget_2"));
    horizontalLayout_3 = new QHBoxLayout(widget_2);
    horizontalLayout_3->setObjectName(QStringLiteral("horizontalLayout_3"));
    pushButton_AddCombine = makeButton(widget_2, horizontalLayout_3, "pushButton_AddCombine", tr("Add"));
    pushButton_DeleteCombine = makeButton(widget_2, horizontalLayout_3, "pushButton_DeleteCombine", tr("Delete"));
    pushButton_ClearCombineSelection =
        makeButton(widget_2, horizontalLayout_3, "pushButton_ClearCombineSelection", tr("Clear Selection"));
    gridLayout_3->addWidget(widget_2, 1, 0);
    tabWidget->addTab(tab_2, tr("Combine"));

    tab_3 = new QWidget();
    tab_3->setObjectName(QStringLiteral("tab_3"));
    gridLayout_4 = new QGridLayout(tab_3);
    gridLayout_4->setObjectName(QStringLiteral("gridLayout_4"));
    tableWidget_Final = makeTable(tab_3, "tableWidget_Final");
    gridLayout_4->addWidget(tableWidget_Final, 0, 0);
    tabWidget->addTab(tab_3, tr("Result"));

    connect(pushButton_RefreshData, &QPushButton::clicked, this, &DOEDlg::RefreshData);
    connect(pushButton_GenGeo, &QPushButton::clicked, this, &DOEDlg::m_Slot_UpdateGeoemtry);
    connect(pushButton_ParameterManager, &QPushButton::clicked, this, &DOEDlg::m_Slot_OpenParameterManager);
    connect(pushButton_AddCombine, &QPushButton::clicked, this, &DOEDlg::m_Slot_AddCombine);
    connect(pushButton_DeleteCombine, &QPushButton::clicked, this, &DOEDlg::m_Slot_DeleteCombine);
    connect(pushButton_ClearCombineSelection, &QPushButton::clicked, this, &DOEDlg::m_Slot_ClearCombineSelection);
    // itemChanged reaches this slot only from user edits, because every programmatic rewrite of
    // the Combine table blocks its signals.
    connect(tableWidget_Combine, &QTableWidget::itemChanged, this, &DOEDlg::m_slot_CombineItemChanged);
    connect(tableWidget_Combine->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &DOEDlg::m_slot_CombineSelectionChanged);

    // The first fill runs here, so all three tables are populated before the dialog is shown.
    RefreshData();
}

DOEDlg::~DOEDlg() = default;

void DOEDlg::EnsureDOEDataFromParameters()
{
    // Seeds records only when the map is empty; otherwise the existing user choices are kept and
    // reconciled in RefreshData.
    if (!g_DOEParameterData.empty())
        return;
    for (const auto& entry : DOEParameters())
        g_DOEParameterData[entry.first] = NewRecord(entry.first, entry.second);
}

void DOEDlg::RefreshData()
{
    EnsureDOEDataFromParameters();
    std::map<QString, DOEParameterData> refreshed;
    // Rebuilds the record map from the parameters that are eligible now. An existing record is
    // kept whole, including its enabled flag and values; a new parameter gets a fresh record; a
    // parameter that is no longer eligible loses its record.
    for (const auto& entry : DOEParameters()) {
        const auto existing = g_DOEParameterData.find(entry.first);
        refreshed[entry.first] =
            existing != g_DOEParameterData.end() ? existing->second : NewRecord(entry.first, entry.second);
    }
    g_DOEParameterData = std::move(refreshed);
    // Must follow the record rebuild, because pruning drops any combination member that no longer
    // has a record.
    PruneCombineData();

    tableWidget_Parameters->clearContents();
    tableWidget_Parameters->setRowCount(0);
    {
        // The clear runs under a signal blocker so itemChanged cannot trigger
        // SyncCombineDataFromTable on an emptying table, which would wipe g_DOECombineData.
        const QSignalBlocker blocker(tableWidget_Combine);
        tableWidget_Combine->clearContents();
        tableWidget_Combine->setRowCount(0);
    }
    tableWidget_Final->clearContents();
    tableWidget_Final->setRowCount(0);
    tableWidget_Final->setColumnCount(0);

    // The order matters: InitGUI creates the rows, InitGUIData fills them from the records, and
    // CollectAllRecord comes last. The Combine table was emptied above, so no combination is
    // current afterwards and the Result table covers every enabled parameter.
    InitGUI();
    InitGUIData();
    PopulateCombineTable();
    CollectAllRecord();
}

void DOEDlg::InitGUI()
{
    int i = 0;
    // Rows follow DOEParameters() in name order. g_DOEParameterData was just rebuilt from the same
    // set, so row i here matches the i-th record that InitGUIData walks.
    for (const auto& entry : DOEParameters()) {
        tableWidget_Parameters->insertRow(i);
        tableWidget_Parameters->setItem(i, 0, new QTableWidgetItem(entry.first));
        auto* check = new QCheckBox();
        check->setProperty(kLine, i);
        tableWidget_Parameters->setCellWidget(i, 1, check);
        auto* button = new QPushButton(tr("Edit Values"));
        button->setProperty(kLine, i);
        // Edit Values starts disabled; InitGUIData enables it for records that are enabled.
        button->setEnabled(false);
        tableWidget_Parameters->setCellWidget(i, 2, button);
        // QCheckBox::clicked fires only on user action, not on setChecked, so InitGUIData does not
        // run this slot.
        connect(check, &QCheckBox::clicked, this, &DOEDlg::m_slot_ProcessCheck);
        connect(button, &QPushButton::clicked, this, &DOEDlg::m_slot_ProcessButton);
        ++i;
    }
}

void DOEDlg::InitGUIData()
{
    int row = 0;
    for (const auto& entry : g_DOEParameterData) {
        QCheckBox* check = GetCurrentCheck(row);
        QPushButton* button = GetCurrentButton(row);
        if (check == nullptr || button == nullptr)
            continue;
        check->setChecked(entry.second.enabled);
        button->setEnabled(entry.second.enabled);
        ++row;
    }
}

// qobject_cast returns null when the cell has no widget or holds a widget of another type.
QPushButton* DOEDlg::GetCurrentButton(int row)
{
    return qobject_cast<QPushButton*>(tableWidget_Parameters->cellWidget(row, 2));
}

QCheckBox* DOEDlg::GetCurrentCheck(int row)
{
    return qobject_cast<QCheckBox*>(tableWidget_Parameters->cellWidget(row, 1));
}

QString DOEDlg::GetCurrentParaName(int row)
{
    const QTableWidgetItem* item = tableWidget_Parameters->item(row, 0);
    return item != nullptr ? item->text() : QString();
}

void DOEDlg::m_slot_ProcessCheck()
{
    auto* check = qobject_cast<QCheckBox*>(sender());
    if (check == nullptr)
        return;
    // The row comes from the property set in InitGUI, not from the table's current cell, because
    // clicking a cell widget need not change the current row.
    const int row = check->property(kLine).toInt();
    if (QPushButton* button = GetCurrentButton(row))
        button->setEnabled(check->isChecked());
    const QString name = GetCurrentParaName(row);
    // The record is updated by parameter name, and the Result table is rebuilt so the column
    // appears or disappears at once.
    DOEParameterData& record = g_DOEParameterData[name];
    record.enabled = check->isChecked();
    CollectAllRecord();
}

void DOEDlg::m_slot_ProcessButton()
{
    auto* button = qobject_cast<QPushButton*>(sender());
    if (button == nullptr)
        return;
    const int row = button->property(kLine).toInt();
    // The result is rebuilt only when OneParameterDlg is accepted.
    OneParameterDlg dialog(this, GetCurrentParaName(row));
    if (dialog.exec() == QDialog::Accepted)
        CollectAllRecord();
}

QString DOEDlg::SelectedCombineName() const
{
    // Reads the current row, not the selection; -1 means no combination, and then every record is
    // walked.
    const int row = tableWidget_Combine->currentRow();
    if (row < 0)
        return QString();
    const QTableWidgetItem* item = tableWidget_Combine->item(row, 0);
    return item != nullptr ? item->text().trimmed() : QString();
}

void DOEDlg::CollectAllRecord()
{
    // Every member that describes the design is reset here. CollectData needs m_ParaCount,
    // m_ParaValues, m_CurrentRecord and m_RecordIndex set before it runs.
    m_ParaValues.clear();
    m_ParaNames.clear();
    const std::map<QString, DOEParameterData> records = g_DOEParameterData;
    m_ParaCount = 0;
    int position = 1;

    QStringList walked;
    const QString combination = SelectedCombineName();
    // With a combination current, its stored order sets the column order; otherwise all records
    // are used in name order. A member that is disabled or has no values is skipped, so a
    // combination contributes only its enabled members.
    const auto combined = g_DOECombineData.find(combination);
    if (combined != g_DOECombineData.end()) {
        walked = combined->second;
    } else {
        for (const auto& entry : records)
            walked << entry.first;
    }
    // rows is the product of the list sizes, kept in double so a huge design cannot overflow an
    // integer before the limit test. Lists of 2 and 3 values give 6 rows; five lists of 10 values
    // give 100000, which is allowed, and a sixth such list gives 1000000, which is refused.
    double rows = 1.0;
    for (const QString& name : walked) {
        const auto record = records.find(name);
        if (record == records.end() || !record->second.enabled || record->second.values.empty())
            continue;
        ++m_ParaCount;
        // Positions start at 1, so m_ParaValues[1] is the first column and CollectData writes slot
        // position-1.
        m_ParaValues[position] = record->second.values;
        m_ParaNames[position] = record->second.name;
        rows *= double(record->second.values.size());
        ++position;
    }

    m_RecordIndex = 1;
    // m_CurrentRecord holds one slot per column and is overwritten in place as CollectData
    // descends.
    m_CurrentRecord.assign(std::size_t(m_ParaCount), 0.0);
    m_AllRecords.clear();
    // A design too large to use is not built: it would only exhaust memory and the table.
    const bool tooMany = !m_ParaValues.empty() && rows > double(kDOEMaxRows);
    if (!m_ParaValues.empty() && !tooMany)
        CollectData(1, m_ParaValues[1]);

    // The table is cleared before the warning, so a refused design leaves no stale rows behind.
    tableWidget_Final->clearContents();
    tableWidget_Final->setRowCount(0);
    tableWidget_Final->setColumnCount(0);
    tableWidget_Final->reset();
    if (tooMany) {
        OvraWarningReporter::Inform(this, tr("Notify"),
                                    tr("Too many combinations: %1 rows (limit %2).")
                                        .arg(QString::number(rows, 'f', 0))
                                        .arg(kDOEMaxRows));
        return;
    }
    if (m_AllRecords.empty())
        return;
    // Every record has m_ParaCount entries, so the first record gives the column count.
    const int columns = int(m_AllRecords.begin()->second.size());
    tableWidget_Final->setColumnCount(columns);
    tableWidget_Final->setRowCount(int(m_AllRecords.size()));
    QStringList headers;
    for (int c = 0; c < columns; ++c)
        headers << m_ParaNames[c + 1];
    tableWidget_Final->setHorizontalHeaderLabels(headers);
    int r = 0;
    for (const auto& record : m_AllRecords) {
        for (int c = 0; c < columns; ++c)
            tableWidget_Final->setItem(r, c, new QTableWidgetItem(QString::number(record.second[std::size_t(c)], 'g', 6)));
        ++r;
    }
}

void DOEDlg::CollectData(int position, std::vector<double>& values)
{
    // Depth-first enumeration in which the first column changes slowest. Each value at this
    // position fills slot position-1; at the last position a copy of the whole record is stored
    // under m_RecordIndex, and otherwise the call recurses. For A {1, 2} and B {10, 20, 30} the
    // records are (1,10), (1,20), (1,30), (2,10), (2,20), (2,30). It needs m_ParaCount >= 1.
    for (double v : values) {
        m_CurrentRecord[std::size_t(position - 1)] = v;
        if (position >= m_ParaCount) {
            m_AllRecords[m_RecordIndex] = m_CurrentRecord;
            ++m_RecordIndex;
        } else {
            CollectData(position + 1, m_ParaValues[position + 1]);
        }
    }
}

QString DOEDlg::BuildCombineParameterText(const QStringList& names) const
{
    // The ", "-separated form written here is the form ParseCombineParameterText reads back.
    return names.join(QStringLiteral(", "));
}

QStringList DOEDlg::ParseCombineParameterText(const QString& text) const
{
    // Commas, semicolons and whitespace all separate names. Unknown names and repeats are dropped
    // and first-seen order is kept: "B; A, X,, B" with X unknown gives [B, A].
    static const QRegularExpression separators(QStringLiteral("[,;\\s]+"));
    QStringList names;
    for (const QString& part : text.split(separators, Qt::SkipEmptyParts)) {
        const QString name = part.trimmed();
        if (name.isEmpty() || g_DOEParameterData.find(name) == g_DOEParameterData.end() || names.contains(name))
            continue;
        names << name;
    }
    return names;
}

void DOEDlg::PopulateCombineTable()
{
    // The selected name is read before the clear. Both the table and its selection model are
    // blocked, so the rebuild fires neither itemChanged nor selectionChanged, and the remembered
    // row is then reselected by name.
    const QString remembered = SelectedCombineName();
    const QSignalBlocker tableBlocker(tableWidget_Combine);
    const QSignalBlocker selectionBlocker(tableWidget_Combine->selectionModel());
    tableWidget_Combine->clearContents();
    tableWidget_Combine->setRowCount(0);
    int selected = -1;
    // Rows follow the map's key order, so a new or renamed combination lands in its sorted place,
    // not at the end.
    for (const auto& entry : g_DOECombineData) {
        const int row = tableWidget_Combine->rowCount();
        tableWidget_Combine->insertRow(row);
        tableWidget_Combine->setItem(row, 0, new QTableWidgetItem(entry.first));
        tableWidget_Combine->setItem(row, 1, new QTableWidgetItem(BuildCombineParameterText(entry.second)));
        if (selected < 0 && entry.first == remembered)
            selected = row;
    }
    if (selected >= 0)
        tableWidget_Combine->selectRow(selected);
}

void DOEDlg::PruneCombineData()
{
    // Cleans the combinations against the current records. Names are trimmed and empty ones
    // dropped; members are trimmed and deduplicated, and those without a record are removed. If
    // two names trim to the same text, the one later in key order wins. A combination left with no
    // members is kept.
    std::map<QString, QStringList> pruned;
    for (const auto& entry : g_DOECombineData) {
        const QString name = entry.first.trimmed();
        if (name.isEmpty())
            continue;
        QStringList names;
        for (const QString& raw : entry.second) {
            const QString n = raw.trimmed();
            if (n.isEmpty() || g_DOEParameterData.find(n) == g_DOEParameterData.end() || names.contains(n))
                continue;
            names << n;
        }
        pruned[name] = names;
    }
    g_DOECombineData = std::move(pruned);
}

void DOEDlg::SyncCombineDataFromTable(bool normalize)
{
    // Blocked because normalization writes items back, which would otherwise emit itemChanged and
    // re-enter this method.
    const QSignalBlocker blocker(tableWidget_Combine);
    std::map<QString, QStringList> synced;
    // Rebuilds g_DOECombineData entirely from the table, row by row from the top.
    for (int row = 0; row < tableWidget_Combine->rowCount(); ++row) {
        for (int column : {0, 1}) {
            if (tableWidget_Combine->item(row, column) == nullptr)
                tableWidget_Combine->setItem(row, column, new QTableWidgetItem());
        }
        QTableWidgetItem* nameItem = tableWidget_Combine->item(row, 0);
        QTableWidgetItem* listItem = tableWidget_Combine->item(row, 1);
        QString first = nameItem->text().trimmed();
        // An empty name becomes "Combine" plus the 1-based row number, so row index 2 becomes
        // "Combine 3".
        if (first.isEmpty())
            first = QStringLiteral("%1 %2").arg(tr("Combine")).arg(row + 1);
        QString name = first;
        // A name already taken by an earlier row gets " 2", " 3" and so on appended: two rows
        // named "X" become "X" and "X 2".
        for (int k = 2; synced.count(name) != 0; ++k)
            name = QStringLiteral("%1 %2").arg(first).arg(k);
        const QStringList names = ParseCombineParameterText(listItem->text());
        // With normalize, the cells are rewritten to the cleaned name and list, so the table shows
        // exactly what is stored.
        if (normalize) {
            if (nameItem->text() != name)
                nameItem->setText(name);
            const QString text = BuildCombineParameterText(names);
            if (listItem->text() != text)
                listItem->setText(text);
        }
        synced[name] = names;
    }
    g_DOECombineData = std::move(synced);
}

QString DOEDlg::UniqueCombineName(const QString& base) const
{
    // With "Combine" and "Combine 2" already present this returns "Combine 3"; a blank base falls
    // back to the translated "Combine".
    QString first = base.trimmed();
    if (first.isEmpty())
        first = tr("Combine");
    QString name = first;
    for (int k = 2; g_DOECombineData.count(name) != 0; ++k)
        name = QStringLiteral("%1 %2").arg(first).arg(k);
    return name;
}

void DOEDlg::m_slot_CombineItemChanged(QTableWidgetItem* item)
{
    if (item == nullptr)
        return;
    // Any cell edit resyncs the whole map from the table and then rebuilds the result, since the
    // edited combination may be the current one.
    SyncCombineDataFromTable(true);
    CollectAllRecord();
}

void DOEDlg::m_slot_CombineSelectionChanged()
{
    CollectAllRecord();
}

void DOEDlg::m_Refresh_Final_Table()
{
    CollectAllRecord();
}

void DOEDlg::m_Slot_AddCombine()
{
    // A new combination takes every parameter that is enabled now, in name order.
    QStringList names;
    for (const auto& entry : g_DOEParameterData) {
        if (entry.second.enabled)
            names << entry.first;
    }
    const QString name = UniqueCombineName(tr("Combine"));
    g_DOECombineData[name] = names;
    PopulateCombineTable();
    for (int row = 0; row < tableWidget_Combine->rowCount(); ++row) {
        const QTableWidgetItem* item = tableWidget_Combine->item(row, 0);
        if (item != nullptr && item->text() == name) {
            // The selection signal is blocked so the Result table is not rebuilt twice. selectRow
            // also makes the row current, which the explicit CollectAllRecord below reads.
            const QSignalBlocker blocker(tableWidget_Combine->selectionModel());
            tableWidget_Combine->selectRow(row);
            break;
        }
    }
    CollectAllRecord();
}

void DOEDlg::m_Slot_DeleteCombine()
{
    const int row = tableWidget_Combine->currentRow();
    if (row < 0) {
        OvraWarningReporter::Inform(this, tr("Notify"), tr("Select one row first!"));
        return;
    }
    const QTableWidgetItem* item = tableWidget_Combine->item(row, 0);
    if (item == nullptr)
        return;
    // PopulateCombineTable can no longer find the erased name, so no row is reselected and the
    // result falls back to all enabled parameters.
    g_DOECombineData.erase(item->text().trimmed());
    PopulateCombineTable();
    CollectAllRecord();
}

void DOEDlg::m_Slot_ClearCombineSelection()
{
    {
        // Blocked so the Result table is rebuilt only once, by the explicit call below.
        const QSignalBlocker blocker(tableWidget_Combine->selectionModel());
        tableWidget_Combine->clearSelection();
    }
    CollectAllRecord();
}

void DOEDlg::m_Slot_OpenParameterManager()
{
    // The dialog only emits this signal; whatever opens the manager is connected from outside.
    Q_EMIT m_Signal_OpenParameterManager();
}

void DOEDlg::m_Slot_UpdateGeoemtry()
{
    const int row = tableWidget_Final->currentRow();
    if (row < 0) {
        OvraWarningReporter::Inform(this, tr("Warning"), tr("Select one row first"));
        return;
    }
    m_SelectedValues.clear();
    // Refuses a Result table whose column count no longer matches m_ParaNames.
    if (int(m_ParaNames.size()) != tableWidget_Final->columnCount()) {
        OvraWarningReporter::Inform(nullptr, tr("Notify"), tr("Number not equal"));
        return;
    }
    // Values come from the cell texts, so they carry the 6-digit rounding; a missing item is
    // skipped.
    for (int c = 0; c < tableWidget_Final->columnCount(); ++c) {
        const QTableWidgetItem* item = tableWidget_Final->item(row, c);
        if (item != nullptr)
            m_SelectedValues[m_ParaNames[c + 1]] = item->text().toDouble();
    }
    GlobalParaMeterMgr::ParameterTable& parameters = GlobalParaMeterMgr::GetAllParameters();
    // Only parameters named in the row are written. All three value fields are set, so
    // DOEParameters() still sees a numeric text and the parameter stays eligible.
    for (auto& entry : parameters) {
        const auto chosen = m_SelectedValues.find(entry.first);
        if (chosen == m_SelectedValues.end())
            continue;
        entry.second.m_realValue = chosen->second;
        entry.second.m_value = chosen->second;
        entry.second.m_valueText = QString::number(chosen->second, 'g', 6);
    }
    // Every scalar and vector is recomputed from its definition only after all the writes.
    RecomputeParameterValues(parameters);
    // The geometry follows the chosen row only once the parametric features are recomputed.
    ParametricFeatureManager::GetInstance().RecomputeAllRegisteredFeatures(true);
    // Emitted last, once the store and the features are up to date.
    Q_EMIT m_Signal_RegenerateGeo();
}
