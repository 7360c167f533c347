/*
 * Edits the global parameter store through a six-column table and writes it back in one batch.
 * RefreshFromParameters loads the store into rows sorted by name, with signals blocked so that
 * loading does not trigger m_Slot_OnItemChanged. Apply and OK both run ApplyChanges, which calls
 * CollectRows, then BuildParameters, and then swaps the store, reloads the table and emits
 * parametersApplied. BuildParameters checks names, then references, then evaluates values through
 * TryEvaluateScalar, sharing one mark table and one cache across all rows. On the first error a
 * warning is shown and the store keeps its old contents.
 */
#include "ParameterEditorDialog.h"

#include "ExpressionEngine.h"
#include "GlobalParaMeterMgr.h"
#include "OvraWarningReporter.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTableWidget>

#include <map>
#include <string>

namespace {

// Column indices in the same order as the header labels set in the constructor. ColType holds a
// combo box widget instead of an item, and ColDependencies is a read-only item filled by
// SetDependenciesCell.
enum Column
{
    ColName = 0,
    ColValue = 1,
    ColType = 2,
    ColExpression = 3,
    ColDependencies = 4,
    ColDescription = 5
};

// Words treated as built-ins inside expressions, so they cannot be parameter names. Both callers
// compare lowercased text, so "Sin" and "PI" also count as reserved. The set is built once, on
// first call.
const QSet<QString>& ReservedIdentifiers()
{
    static const QSet<QString> reserved = {
        QStringLiteral("abs"),   QStringLiteral("and"),   QStringLiteral("acos"),  QStringLiteral("asin"),
        QStringLiteral("atan"),  QStringLiteral("atan2"), QStringLiteral("ceil"),  QStringLiteral("cos"),
        QStringLiteral("cosh"),  QStringLiteral("e"),     QStringLiteral("exp"),   QStringLiteral("floor"),
        QStringLiteral("if"),    QStringLiteral("int"),   QStringLiteral("log"),   QStringLiteral("log10"),
        QStringLiteral("max"),   QStringLiteral("min"),   QStringLiteral("not"),   QStringLiteral("or"),
        QStringLiteral("pi"),    QStringLiteral("pow"),   QStringLiteral("sin"),   QStringLiteral("sinh"),
        QStringLiteral("sqrt"),  QStringLiteral("tan"),   QStringLiteral("tanh"),  QStringLiteral("true"),
        QStringLiteral("false"), QStringLiteral("trunc")};
    return reserved;
}

// Checks the whole string as an identifier: a letter or underscore first, then letters, digits or
// underscores. For example "_w2" passes and "2w" fails.
const QRegularExpression& NamePattern()
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return pattern;
}

// Finds identifier-shaped words anywhere in an expression. A digit cannot start a match, so in
// "w*2" only "w" is found.
const QRegularExpression& TokenPattern()
{
    static const QRegularExpression pattern(QStringLiteral("\\b[A-Za-z_][A-Za-z0-9_]*\\b"));
    return pattern;
}

// Trims each part and rejoins the parts with ", ", so {" 1", "w "} gives "1, w".
QString JoinTrimmed(const QStringList& parts)
{
    QStringList trimmed;
    for (const QString& part : parts)
        trimmed << part.trimmed();
    return trimmed.join(QStringLiteral(", "));
}

// Lets callers pass a null error pointer when they do not need the message.
void SetError(QString* error, const QString& text)
{
    if (error != nullptr)
        *error = text;
}

// Returns an empty string for cells that have no item, so cells that were never created read as
// blank.
QString CellText(const QTableWidget* table, int row, int column)
{
    const QTableWidgetItem* item = table->item(row, column);
    return item != nullptr ? item->text().trimmed() : QString();
}

} // namespace

// Builds the table with a row of five buttons under it, wires the slots, then loads the current
// store so the dialog opens showing it.
ParameterEditorDialog::ParameterEditorDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(tr("Parameter Manager"));
    resize(920, 420);
    gridLayout = new QGridLayout(this);
    tableWidget = new QTableWidget(this);
    tableWidget->setObjectName(QStringLiteral("tableWidget"));
    tableWidget->setColumnCount(6);
    tableWidget->setHorizontalHeaderLabels(
        {tr("Name"), tr("Value"), tr("Type"), tr("Expression"), tr("Dependencies"), tr("Description")});
    // The table spans all five button columns of grid row 0.
    gridLayout->addWidget(tableWidget, 0, 0, 1, 5);
    const auto makeButton = [this](const char* object, const QString& text, int column) {
        auto* button = new QPushButton(text, this);
        button->setObjectName(QLatin1String(object));
        gridLayout->addWidget(button, 1, column);
        return button;
    };
    pushButton_Add = makeButton("pushButton_Add", tr("Add"), 0);
    pushButton_Delete = makeButton("pushButton_Delete", tr("Delete"), 1);
    pushButton_Apply = makeButton("pushButton_Apply", tr("Apply"), 2);
    pushButton_OK = makeButton("pushButton_OK", tr("OK"), 3);
    pushButton_Cancel = makeButton("pushButton_Cancel", tr("Cancel"), 4);

    connect(pushButton_Apply, &QPushButton::clicked, this, &ParameterEditorDialog::m_Slot_Apply);
    connect(pushButton_Add, &QPushButton::clicked, this, &ParameterEditorDialog::m_Slot_Add);
    connect(pushButton_Delete, &QPushButton::clicked, this, &ParameterEditorDialog::m_Slot_Delete);
    connect(pushButton_OK, &QPushButton::clicked, this, &ParameterEditorDialog::m_Slot_OK);
    connect(pushButton_Cancel, &QPushButton::clicked, this, &ParameterEditorDialog::m_Slot_Cancel);
    // The handler acts only on edits in the Expression column; signals from every other column
    // return early there.
    connect(tableWidget, &QTableWidget::itemChanged, this, &ParameterEditorDialog::m_Slot_OnItemChanged);

    QHeaderView* header = tableWidget->horizontalHeader();
    header->setStretchLastSection(true);
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setSectionResizeMode(ColDescription, QHeaderView::Stretch);
    // Sets widths for the first five columns only; Description takes the remaining space.
    const int widths[] = {140, 120, 110, 220, 180};
    for (int c = 0; c < 5; ++c)
        tableWidget->setColumnWidth(c, widths[c]);

    RefreshFromParameters();
}

ParameterEditorDialog::~ParameterEditorDialog() = default;

// Rebuilds every row from the global store. Blocking signals and setting m_Updating keeps the
// setText calls made while loading away from m_Slot_OnItemChanged. The previous blocked state is
// restored rather than forced off.
void ParameterEditorDialog::RefreshFromParameters()
{
    const bool wasBlocked = tableWidget->blockSignals(true);
    m_Updating = true;
    tableWidget->clearContents();
    tableWidget->setRowCount(0);
    // Copying into a std::map orders the rows by QString comparison, so "B" sorts before "a". This
    // gives a stable row order that the unordered store does not provide.
    std::map<QString, ParametersDef> sorted;
    for (const auto& entry : GlobalParaMeterMgr::GetAllParameters())
        sorted.emplace(entry.first, entry.second);
    for (const auto& entry : sorted)
        AddRowFromParameter(entry.second);
    m_Updating = false;
    tableWidget->blockSignals(wasBlocked);
}

// Appends a blank row: editable items for name, value, expression and description, a type combo
// that starts on Scalar (index 0), and the read-only dependencies cell.
void ParameterEditorDialog::AddEmptyRow()
{
    const int row = tableWidget->rowCount();
    tableWidget->insertRow(row);
    for (int column : {ColName, ColValue, ColExpression, ColDescription})
        tableWidget->setItem(row, column, new QTableWidgetItem());
    auto* combo = new QComboBox(tableWidget);
    combo->addItems({tr("Scalar"), tr("Vector"), tr("Bool")});
    combo->setCurrentIndex(0);
    tableWidget->setCellWidget(row, ColType, combo);
    SetDependenciesCell(row, QString());
}

// Fills a freshly appended row from one stored parameter. When the parameter has an expression,
// the value column shows the evaluated number to 15 significant digits. Otherwise it shows the
// stored value text, which may be a literal or another parameter's name.
void ParameterEditorDialog::AddRowFromParameter(const ParametersDef& parameter)
{
    AddEmptyRow();
    const int row = tableWidget->rowCount() - 1;
    tableWidget->item(row, ColName)->setText(parameter.m_name);
    tableWidget->item(row, ColValue)->setText(parameter.m_expression.empty()
                                                  ? parameter.m_valueText
                                                  : QString::number(parameter.m_realValue, 'g', 15));
    // Stored type numbers and combo indices differ, so TypeIndexForParameterType converts between
    // them.
    if (auto* combo = qobject_cast<QComboBox*>(tableWidget->cellWidget(row, ColType)))
        combo->setCurrentIndex(TypeIndexForParameterType(parameter.m_type));
    tableWidget->item(row, ColExpression)->setText(QString::fromStdString(parameter.m_expression));
    tableWidget->item(row, ColDescription)->setText(parameter.m_description);
    SetDependenciesCell(row, parameter.m_exprParams);
}

// On first use, creates the dependencies item with the editable flag removed, so users can see and
// select it but not type into it. Later calls only replace its text.
void ParameterEditorDialog::SetDependenciesCell(int row, const QString& text)
{
    QTableWidgetItem* item = tableWidget->item(row, ColDependencies);
    if (item == nullptr) {
        item = new QTableWidgetItem();
        item->setFlags((item->flags() & ~Qt::ItemIsEditable) | Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        tableWidget->setItem(row, ColDependencies, item);
    }
    item->setText(text);
}

void ParameterEditorDialog::m_Slot_Apply()
{
    ApplyChanges();
}

void ParameterEditorDialog::m_Slot_Add()
{
    AddEmptyRow();
}

void ParameterEditorDialog::m_Slot_Delete()
{
    // Deletes only the current row, and only from the table; the store is unchanged until Apply or
    // OK succeeds.
    const int row = tableWidget->currentRow();
    if (row < 0) {
        OvraWarningReporter::Inform(this, tr("Parameter Manager"), tr("Select one row first."));
        return;
    }
    tableWidget->removeRow(row);
}

void ParameterEditorDialog::m_Slot_OK()
{
    // The dialog closes only when ApplyChanges succeeds, so a failed check keeps the user's edits
    // open.
    if (ApplyChanges())
        accept();
}

void ParameterEditorDialog::m_Slot_Cancel()
{
    reject();
}

// Recomputes the dependencies column live while an expression cell is edited. It is ignored during
// loading, for items not in a table, and for other columns. The column check also stops this
// handler's own SetDependenciesCell update from re-entering it.
void ParameterEditorDialog::m_Slot_OnItemChanged(QTableWidgetItem* item)
{
    if (m_Updating || item == nullptr || item->tableWidget() == nullptr || item->column() != ColExpression)
        return;
    const QString expression = item->text().trimmed();
    SetDependenciesCell(item->row(), expression.isEmpty() ? QString()
                                                          : ExtractDependencies(expression).join(QStringLiteral(", ")));
}

// Reads every row into RowData and refreshes each dependencies cell along the way. Rows whose
// name, value, expression and description are all blank are skipped, so an unfilled Add row is
// harmless. A row with data but no name stops the scan, sets a 1-based row message and returns an
// empty list. The caller can tell this failure from an empty table only by the error text.
QList<ParameterEditorDialog::RowData> ParameterEditorDialog::CollectRows(QString* error)
{
    QList<RowData> rows;
    for (int row = 0; row < tableWidget->rowCount(); ++row) {
        RowData data;
        data.name = CellText(tableWidget, row, ColName);
        data.value = CellText(tableWidget, row, ColValue);
        data.expression = CellText(tableWidget, row, ColExpression);
        data.description = CellText(tableWidget, row, ColDescription);
        const auto* combo = qobject_cast<QComboBox*>(tableWidget->cellWidget(row, ColType));
        // A missing combo counts as Scalar (index 0).
        data.type = combo != nullptr ? combo->currentIndex() : 0;
        data.dependencies = CurrentDependenciesForRow(data);
        SetDependenciesCell(row, data.dependencies);
        if (data.name.isEmpty() && data.value.isEmpty() && data.expression.isEmpty() && data.description.isEmpty())
            continue;
        if (data.name.isEmpty()) {
            SetError(error, tr("Row %1: parameter name is required.").arg(row + 1));
            return {};
        }
        rows << data;
    }
    return rows;
}

// Turns the rows into parameter definitions in three passes and returns false with the first
// message found. Pass one checks names and builds a name index. Pass two builds each row's
// dependency list and checks every reference. Pass three computes the values; marks and cache are
// shared across all rows, so each scalar is evaluated at most once.
bool ParameterEditorDialog::BuildParameters(const QList<RowData>& rows,
                                            std::unordered_map<QString, ParametersDef>& result,
                                            QString* error) const
{
    QHash<QString, RowData> index;
    for (const RowData& row : rows) {
        if (!IsSupportedParameterName(row.name)) {
            SetError(error, tr("Parameter '%1' has an invalid name. Use letters, digits and underscore, and do "
                               "not start with a digit.")
                                .arg(row.name));
            return false;
        }
        if (IsReservedIdentifier(row.name)) {
            SetError(error, tr("Parameter '%1' uses a reserved function name.").arg(row.name));
            return false;
        }
        // Names were already trimmed by CellText, so "w" and " w " collide here.
        if (index.contains(row.name)) {
            SetError(error, tr("Parameter '%1' is duplicated.").arg(row.name));
            return false;
        }
        index.insert(row.name, row);
    }

    QHash<QString, QStringList> dependencies;
    for (const RowData& row : rows) {
        if (row.type == 1 && !row.expression.isEmpty()) {
            SetError(error, tr("Vector parameter '%1' does not support expressions yet.").arg(row.name));
            return false;
        }
        if (row.type == 2 && !row.expression.isEmpty()) {
            SetError(error, tr("Bool parameter '%1' does not support expressions yet.").arg(row.name));
            return false;
        }
        // For a scalar with no expression whose value is not a number, the value text is treated
        // as another parameter's name. For example, value "width" gives the list {"width"}, which
        // must pass the same checks as expression references.
        QStringList list = ExtractDependencies(row.expression);
        double number = 0.0;
        if (row.type == 0 && row.expression.isEmpty() && !row.value.isEmpty()
            && !TryParseScalarLiteral(row.value, number))
            list = QStringList{row.value.trimmed()};
        for (const QString& dependency : list) {
            if (!index.contains(dependency)) {
                SetError(error,
                         tr("Parameter '%1' references undefined parameter '%2'.").arg(row.name, dependency));
                return false;
            }
            // This runs after the undefined test, so a self reference has already been found in
            // the index by this point.
            if (dependency == row.name) {
                SetError(error, tr("Parameter '%1' cannot depend on itself.").arg(row.name));
                return false;
            }
            // References may only point at Scalar rows (combo index 0).
            if (index.value(dependency).type != 0) {
                SetError(error, tr("Parameter '%1' can only depend on scalar parameters.").arg(row.name));
                return false;
            }
        }
        dependencies.insert(row.name, list);
    }

    QHash<QString, int> marks;
    QHash<QString, double> cache;
    for (const RowData& row : rows) {
        ParametersDef def;
        def.m_name = row.name;
        def.m_type = ParameterTypeForIndex(row.type);
        def.m_description = row.description;
        def.m_expression = row.expression.toStdString();
        def.m_exprParams = JoinTrimmed(dependencies.value(row.name));
        // A scalar's value comes from TryEvaluateScalar, which follows both expressions and name
        // references. The value text keeps what the user typed when there is no expression, e.g.
        // "width". With an expression it holds the evaluated number.
        if (row.type == 0) {
            double value = 0.0;
            if (!TryEvaluateScalar(row.name, index, dependencies, marks, cache, value, error))
                return false;
            def.m_realValue = value;
            def.m_value = value;
            def.m_valueText = row.expression.isEmpty() ? row.value.trimmed() : QString::number(value, 'g', 15);
        } else if (row.type == 2) {
            bool flag = false;
            if (!TryParseBoolLiteral(row.value, flag)) {
                SetError(error, tr("Bool parameter '%1' must be true/false or 1/0.").arg(row.name));
                return false;
            }
            def.m_value = flag;
            def.m_valueText = flag ? QStringLiteral("true") : QStringLiteral("false");
        } else {
            const QStringList parts = row.value.split(QLatin1Char(','));
            if (parts.size() != 3) {
                SetError(error,
                         tr("Vector parameter '%1' must contain exactly three comma-separated values.").arg(row.name));
                return false;
            }
            QVariantList components;
            for (int i = 0; i < 3; ++i) {
                const QString part = parts[i].trimmed();
                double component = 0.0;
                if (!TryParseScalarLiteral(part, component)) {
                    if (!index.contains(part) || index.value(part).type != 0) {
                        SetError(error,
                                 tr("Vector parameter '%1' references invalid scalar '%2'.").arg(row.name, part));
                        return false;
                    }
                    if (!TryEvaluateScalar(part, index, dependencies, marks, cache, component, error))
                        return false;
                }
                def.m_vectorValue[i] = component;
                components << component;
            }
            def.m_value = components;
            def.m_valueText = JoinTrimmed(parts);
        }
        // Names were checked unique in pass one, so no entry is overwritten here.
        result[row.name] = def;
    }
    return true;
}

// Lists the identifier tokens of an expression in first-seen order, skipping reserved words
// (case-insensitively) and repeats. For example, "a*2 + sin(a) + b" gives {"a", "b"}.
QStringList ParameterEditorDialog::ExtractDependencies(const QString& expression) const
{
    QStringList names;
    if (expression.trimmed().isEmpty())
        return names;
    auto matches = TokenPattern().globalMatch(expression);
    while (matches.hasNext()) {
        const QString token = matches.next().captured(0).trimmed();
        if (ReservedIdentifiers().contains(token.toLower()) || names.contains(token))
            continue;
        names << token;
    }
    return names;
}

// Gives the text for the row's dependencies column, blank when the expression is blank.
QString ParameterEditorDialog::CurrentDependenciesForRow(const RowData& row) const
{
    if (row.expression.trimmed().isEmpty())
        return QString();
    return ExtractDependencies(row.expression).join(QStringLiteral(", "));
}

// Computes one scalar by depth-first evaluation. cache holds finished results. marks uses 1 for a
// name on the current evaluation path and 2 for a finished one, so reaching a name still marked 1
// means a cycle. For example, with a = b + 1 and b = a * 2, evaluating a reaches a again through b
// and fails.
bool ParameterEditorDialog::TryEvaluateScalar(const QString& name, const QHash<QString, RowData>& rows,
                                              const QHash<QString, QStringList>& dependencies,
                                              QHash<QString, int>& marks, QHash<QString, double>& cache,
                                              double& result, QString* error) const
{
    const auto cached = cache.constFind(name);
    if (cached != cache.constEnd()) {
        result = cached.value();
        return true;
    }
    if (marks.value(name) == 1) {
        SetError(error, tr("Circular dependency detected at parameter '%1'.").arg(name));
        return false;
    }
    if (rows.isEmpty() || !rows.contains(name)) {
        SetError(error, tr("Unknown parameter '%1'.").arg(name));
        return false;
    }
    marks.insert(name, 1);
    const RowData row = rows.value(name);
    // Without an expression, the value is either a number or the name of another scalar. A name is
    // evaluated recursively, so a chain a -> b -> 3 resolves to 3.
    if (row.expression.isEmpty()) {
        if (!TryParseScalarLiteral(row.value, result)) {
            const QString reference = row.value.trimmed();
            if (reference.isEmpty()) {
                SetError(error, tr("Scalar parameter '%1' requires a value or expression.").arg(name));
                return false;
            }
            if (!rows.contains(reference)) {
                SetError(error,
                         tr("Scalar parameter '%1' references undefined parameter '%2'.").arg(name, reference));
                return false;
            }
            if (rows.value(reference).type != 0) {
                SetError(error, tr("Scalar parameter '%1' can only reference another scalar parameter.").arg(name));
                return false;
            }
            if (!TryEvaluateScalar(reference, rows, dependencies, marks, cache, result, error))
                return false;
        }
    } else {
        // Each dependency is evaluated first and then passed to the expression engine under its
        // own name.
        std::map<std::string, double> variables;
        for (const QString& dependency : dependencies.value(name)) {
            double value = 0.0;
            if (!TryEvaluateScalar(dependency, rows, dependencies, marks, cache, value, error))
                return false;
            variables[dependency.toStdString()] = value;
        }
        if (!ExpressionEngine::TryCalculateExpress(row.expression.toStdString(), variables, result)) {
            SetError(error, tr("Failed to evaluate expression for parameter '%1'.").arg(name));
            return false;
        }
    }
    // A name is marked done and cached only after it succeeds.
    marks.insert(name, 2);
    cache.insert(name, result);
    return true;
}

bool ParameterEditorDialog::TryParseScalarLiteral(const QString& text, double& value) const
{
    bool ok = false;
    const double parsed = text.trimmed().toDouble(&ok);
    if (ok)
        value = parsed;
    return ok;
}

// Accepts "true", "1", "false" or "0" in any case after trimming. Anything else, including blank,
// fails and leaves value unchanged.
bool ParameterEditorDialog::TryParseBoolLiteral(const QString& text, bool& value) const
{
    const QString t = text.trimmed().toLower();
    if (t == QLatin1String("true") || t == QLatin1String("1")) {
        value = true;
        return true;
    }
    if (t == QLatin1String("false") || t == QLatin1String("0")) {
        value = false;
        return true;
    }
    return false;
}

bool ParameterEditorDialog::IsSupportedParameterName(const QString& name) const
{
    return NamePattern().match(name.trimmed()).hasMatch();
}

bool ParameterEditorDialog::IsReservedIdentifier(const QString& name) const
{
    return ReservedIdentifiers().contains(name.trimmed().toLower());
}

// Converts a combo index into the stored type number: Scalar 0 gives 1, Vector 1 gives 2, Bool 2
// gives 0, and any other index gives 1.
int ParameterEditorDialog::ParameterTypeForIndex(int index) const
{
    if (index == 1)
        return 2;
    if (index == 2)
        return 0;
    return 1;
}

// Inverse of ParameterTypeForIndex: stored 0 shows Bool (2), stored 2 shows Vector (1), and 1 or
// any other value shows Scalar (0).
int ParameterEditorDialog::TypeIndexForParameterType(int type) const
{
    if (type == 0)
        return 2;
    if (type == 2)
        return 1;
    return 0;
}

// Checks the table and commits it. The store is replaced only after both CollectRows and
// BuildParameters succeed, so any error leaves it as it was. An empty table commits an empty
// store.
bool ParameterEditorDialog::ApplyChanges()
{
    QString error;
    const QList<RowData> rows = CollectRows(&error);
    if (!error.isEmpty()) {
        OvraWarningReporter::Warn(this, tr("Parameter Manager"), error);
        return false;
    }
    std::unordered_map<QString, ParametersDef> result;
    if (!BuildParameters(rows, result, &error)) {
        OvraWarningReporter::Warn(this, tr("Parameter Manager"), error);
        return false;
    }
    // The whole store is replaced, so parameters deleted from the table disappear from it.
    GlobalParaMeterMgr::GetAllParameters() = std::move(result);
    // Reloads the table so it shows the committed values in sorted order, for example evaluated
    // numbers for expression rows.
    RefreshFromParameters();
    Q_EMIT parametersApplied();
    return true;
}
