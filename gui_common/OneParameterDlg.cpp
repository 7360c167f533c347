/*
 * Builds a form for one parameter's value list: Min, Max and Step edits, four exclusive
 * distribution radios, a one-column values table and OK, Cancel, Add and Delete buttons. The
 * constructor loads the parameter's stored record through InitGUIData, which fills the edits and
 * the radio and then calls RefreshTableData. That slot runs again whenever an edit finishes or a
 * radio is clicked, and each time it discards the table and rebuilds it from the current inputs.
 * The table can then be edited by hand. OK reads the rows as they now stand, rather than the
 * generated list, into the record in g_DOEParameterData. It stores them with the range, the step
 * and the distribution code of the last successful refresh.
 */
#include "OneParameterDlg.h"

#include "DOEData.h"
#include "OvraWarningReporter.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

QString Shown(double value)
{
    return QString::number(value, 'g', 6);
}

double ReadNumber(const QLineEdit* edit)
{
    // Text that is empty or not a number reads as 0; an empty Step therefore reads as 0 and fails
    // the positive-step check in RefreshTableData.
    return edit->text().trimmed().toDouble();
}

// The normal probabilities of -3 and +3 standard deviations.
constexpr double kLowTail = 0.0013498980316301;
// The probability mass between the two tails, so kLowTail + kThreeSigmaSpan is the upper tail
// point; the Gauss list spreads its points evenly in probability over that interval.
constexpr double kThreeSigmaSpan = 0.9973002039367398;

} // namespace

// Every widget is created with the dialog as parent, so Qt deletes them with it and the defaulted
// destructor has nothing to free.
OneParameterDlg::OneParameterDlg(QWidget* parent, const QString& name) : QDialog(parent)
{
    setObjectName(QStringLiteral("OneParameterDlg"));
    setWindowTitle(tr("Parameter Values"));
    resize(400, 294);

    gridLayout = new QGridLayout(this);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout_2 = new QGridLayout();
    gridLayout_2->setObjectName(QStringLiteral("gridLayout_2"));
    const auto makeLabel = [this](const char* object, const QString& text) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QLatin1String(object));
        return l;
    };
    const auto makeEdit = [this](const char* object) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(object));
        return e;
    };
    label = makeLabel("label", tr("Min"));
    label_2 = makeLabel("label_2", tr("Max"));
    label_3 = makeLabel("label_3", tr("Step"));
    lineEdit_Min = makeEdit("lineEdit_Min");
    lineEdit_Max = makeEdit("lineEdit_Max");
    lineEdit_Deta = makeEdit("lineEdit_Deta");
    gridLayout_2->addWidget(label, 0, 0);
    gridLayout_2->addWidget(lineEdit_Min, 0, 1);
    gridLayout_2->addWidget(label_2, 1, 0);
    gridLayout_2->addWidget(lineEdit_Max, 1, 1);
    gridLayout_2->addWidget(label_3, 2, 0);
    gridLayout_2->addWidget(lineEdit_Deta, 2, 1);

    verticalLayout = new QVBoxLayout();
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    const auto makeRadio = [this](const char* object, const QString& text) {
        auto* r = new QRadioButton(text, this);
        r->setObjectName(QLatin1String(object));
        // Radios with the same parent exclude each other, so once Linear is checked below exactly
        // one distribution stays selected.
        r->setAutoExclusive(true);
        verticalLayout->addWidget(r);
        return r;
    };
    radioButton_Linear = makeRadio("radioButton_Linear", tr("Linear"));
    radioButton_Log = makeRadio("radioButton_Log", tr("Log"));
    radioButton_Ln = makeRadio("radioButton_Ln", tr("Ln"));
    radioButton_Gauss = makeRadio("radioButton_Gauss", tr("Gauss"));
    // Linear remains the choice when the stored record's distribution code is outside 0 to 3.
    radioButton_Linear->setChecked(true);
    gridLayout_2->addLayout(verticalLayout, 0, 2, 3, 1);
    gridLayout->addLayout(gridLayout_2, 0, 0);

    tableWidget = new QTableWidget(this);
    tableWidget->setObjectName(QStringLiteral("tableWidget"));
    tableWidget->setColumnCount(1);
    tableWidget->setHorizontalHeaderLabels({tr("Values")});
    tableWidget->horizontalHeader()->setStretchLastSection(true);
    gridLayout->addWidget(tableWidget, 1, 0);

    horizontalLayout_2 = new QHBoxLayout();
    horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
    const auto makeButton = [this](const char* object, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(object));
        // With auto-default off, pressing Enter in a line edit does not press OK; it only finishes
        // the edit, which triggers a table refresh.
        b->setAutoDefault(false);
        horizontalLayout_2->addWidget(b);
        return b;
    };
    pushButton_OK = makeButton("pushButton_OK", tr("OK"));
    pushButton_Cancel = makeButton("pushButton_Cancel", tr("Cancel"));
    pushButton_Add = makeButton("pushButton_Add", tr("Add"));
    pushButton_Delete = makeButton("pushButton_Delete", tr("Delete"));
    gridLayout->addLayout(horizontalLayout_2, 2, 0);

    // With an empty name a notice is shown and construction stops here, so no record is loaded and
    // none of the inputs or buttons is connected.
    if (name.isEmpty()) {
        OvraWarningReporter::Inform(nullptr, tr("Error"), tr("No parameter input"));
        return;
    }
    m_ParaName = name;
    InitGUIData();
    for (QLineEdit* edit : {lineEdit_Min, lineEdit_Max, lineEdit_Deta})
        connect(edit, &QLineEdit::editingFinished, this, &OneParameterDlg::RefreshTableData);
    for (QRadioButton* radio : {radioButton_Linear, radioButton_Log, radioButton_Ln, radioButton_Gauss})
        connect(radio, &QRadioButton::clicked, this, &OneParameterDlg::RefreshTableData);
    connect(pushButton_OK, &QPushButton::clicked, this, &OneParameterDlg::m_Slot_OK);
    connect(pushButton_Cancel, &QPushButton::clicked, this, &OneParameterDlg::m_Slot_Cancel);
    connect(pushButton_Add, &QPushButton::clicked, this, &OneParameterDlg::m_Slot_Add);
    connect(pushButton_Delete, &QPushButton::clicked, this, &OneParameterDlg::m_Slot_Delete);
}

OneParameterDlg::~OneParameterDlg() = default;

void OneParameterDlg::InitGUIData()
{
    // Distribution codes 0 to 3 map to Linear, Log, Ln and Gauss, the same codes RefreshTableData
    // writes to m_DistributionType.
    const DOEParameterData& record = g_DOEParameterData[m_ParaName];
    lineEdit_Deta->setText(Shown(record.step));
    lineEdit_Max->setText(Shown(record.maxValue));
    lineEdit_Min->setText(Shown(record.minValue));
    switch (record.distribution) {
    case 0: radioButton_Linear->setChecked(true); break;
    case 1: radioButton_Log->setChecked(true); break;
    case 2: radioButton_Ln->setChecked(true); break;
    case 3: radioButton_Gauss->setChecked(true); break;
    default: break;
    }
    RefreshTableData();
}

// The table and m_Values are cleared first, so input that fails the checks leaves both empty after
// the notice.
void OneParameterDlg::RefreshTableData()
{
    m_Values.clear();
    tableWidget->clearContents();
    tableWidget->setRowCount(0);
    tableWidget->reset();

    const double step = ReadNumber(lineEdit_Deta);
    const double min = ReadNumber(lineEdit_Min);
    const double max = ReadNumber(lineEdit_Max);
    // Log and Ln share one range check because both need positive inputs.
    const bool logarithmic = radioButton_Log->isChecked() || radioButton_Ln->isChecked();
    const bool gauss = radioButton_Gauss->isChecked();
    // Valid input needs 0 < step <= max - min, so at least two values result, and positive ends
    // for Log and Ln; e.g. min 1, max 2, step 3 fails, and min 0 with Log fails.
    bool valid = step > 0.0 && step <= max - min && min < max && (!logarithmic || (min > 0.0 && max > 0.0));
    if (valid) {
        // A list too long to be used as a design is refused like any other unusable input.
        const double rows = gauss ? std::max(std::round((max - min) / step) + 1.0, 2.0)
                                  : std::floor((max - min) / step) + 1.0;
        // Linear and log counts use floor: min 1, max 2, step 0.3 gives floor(3.33) + 1 = 4 rows
        // (1, 1.3, 1.6, 1.9). Gauss rounds instead: min 0, max 6, step 1 gives 7. A span that
        // overflows to infinity fails isfinite.
        valid = std::isfinite(rows) && rows <= double(kDOEMaxRows);
    }
    if (!valid) {
        OvraWarningReporter::Inform(nullptr, tr("Error"), tr("Check input data!"));
        return;
    }

    const auto append = [this](double shown) {
        m_Values.push_back(shown);
        const int row = tableWidget->rowCount();
        tableWidget->insertRow(row);
        tableWidget->setItem(row, 0, new QTableWidgetItem(Shown(shown)));
    };
    // m_DistributionType changes only on a successful refresh, so refused input leaves the
    // previous code for OK to store.
    if (radioButton_Linear->isChecked() || logarithmic) {
        const int type = radioButton_Linear->isChecked() ? 0 : (radioButton_Log->isChecked() ? 1 : 2);
        m_DistributionType = type;
        // Steps by repeated addition from min while x <= max; for Log and Ln the table shows
        // log10(x) or ln(x), not x. For example, min 1, max 100, step 33 with Log shows 0,
        // 1.53148, 1.82607 and 2.
        for (double x = min; x <= max;) {
            append(type == 0 ? x : (type == 1 ? std::log10(x) : std::log(x)));
            const double next = x + step;
            if (!(next > x)) // a step below the precision of x would never reach max
                break;
            x = next;
        }
    } else if (gauss) {
        m_DistributionType = 3;
        // n evenly spaced probabilities are mapped through the inverse normal, with the mean at
        // the middle of the range and sigma a sixth of it, so points crowd near the centre. For
        // example, min 0, max 6, step 1 gives n 7, mean 3 and sigma 1, with a first point near 0,
        // the middle point at 3 and a last point near 6.
        const int n = int(std::max(std::round((max - min) / step) + 1.0, 2.0));
        const double mean = (min + max) / 2.0;
        const double sigma = (max - min) / 6.0;
        for (int i = 0; i < n; ++i) {
            const double p = double(i) / double(n - 1) * kThreeSigmaSpan + kLowTail;
            // The clamp keeps every value inside [min, max] whatever the approximation returns at
            // the tail points.
            const double v = std::clamp(InverseNormalCDF(p) * sigma + mean, min, max);
            // Neighbours closer than 1e-12, such as two points clamped to the same bound, are
            // dropped, so the table can hold fewer than n rows.
            if (!m_Values.empty() && std::fabs(v - m_Values.back()) < 1e-12)
                continue;
            append(v);
        }
    }
}

// A piecewise rational approximation. Below the breakpoint 0.02425 it works in q = sqrt(-2 ln p),
// and between the breakpoints in r = (p - 0.5) squared. Above the upper breakpoint it mirrors the
// lower-tail formula with 1 - p and a flipped sign. For example, p = 0.5 gives q = 0 and so a
// result of 0.
double OneParameterDlg::InverseNormalCDF(double p) const
{
    static const double a[] = {-3.969683028665376e+01, 2.209460984245205e+02, -2.759285104469687e+02,
                               1.383577518672690e+02,  -3.066479806614716e+01, 2.506628277459239e+00};
    static const double b[] = {-5.447609879822406e+01, 1.615858368580409e+02, -1.556989798598866e+02,
                               6.680131188771972e+01,  -1.328068155288572e+01};
    static const double c[] = {-7.784894002430293e-03, -3.223964580411365e-01, -2.400758277161838e+00,
                               -2.549732539343734e+00, 4.374664141464968e+00,  2.938163982698783e+00};
    static const double d[] = {7.784695709041462e-03, 3.224671290700398e-01, 2.445134137142996e+00,
                               3.754408661907416e+00};
    constexpr double low = 0.02425;
    constexpr double high = 1.0 - low;
    // Keeps p away from 0 and 1, where log(p) or log(1 - p) would be infinite.
    p = std::clamp(p, 1e-12, 0.999999999999);
    if (p < low) {
        const double q = std::sqrt(-2.0 * std::log(p));
        return (((((c[0] * q + c[1]) * q + c[2]) * q + c[3]) * q + c[4]) * q + c[5])
               / ((((d[0] * q + d[1]) * q + d[2]) * q + d[3]) * q + 1.0);
    }
    if (p <= high) {
        const double q = p - 0.5;
        const double r = q * q;
        return (((((a[0] * r + a[1]) * r + a[2]) * r + a[3]) * r + a[4]) * r + a[5]) * q
               / (((((b[0] * r + b[1]) * r + b[2]) * r + b[3]) * r + b[4]) * r + 1.0);
    }
    const double q = std::sqrt(-2.0 * std::log(1.0 - p));
    return -(((((c[0] * q + c[1]) * q + c[2]) * q + c[3]) * q + c[4]) * q + c[5])
           / ((((d[0] * q + d[1]) * q + d[2]) * q + d[3]) * q + 1.0);
}

void OneParameterDlg::m_Slot_Add()
{
    // The new row has no item, and OK skips it unless a value is typed in, which creates the item.
    tableWidget->insertRow(tableWidget->rowCount());
}

void OneParameterDlg::m_Slot_Delete()
{
    // currentRow is -1 when no cell is current.
    const int row = tableWidget->currentRow();
    if (row < 0) {
        OvraWarningReporter::Inform(nullptr, tr("Notify"), tr("Select one row first!"));
        return;
    }
    tableWidget->removeRow(row);
}

void OneParameterDlg::m_Slot_Cancel()
{
    reject();
}

// Hand edits, added rows and deleted rows all take effect here because the values come from the
// table. A cell whose text is not a number is stored as 0. Range and step are read again from the
// edits, and the record is marked enabled and given the parameter name.
void OneParameterDlg::m_Slot_OK()
{
    const double step = ReadNumber(lineEdit_Deta);
    const double min = ReadNumber(lineEdit_Min);
    const double max = ReadNumber(lineEdit_Max);
    m_Values.clear();
    for (int row = 0; row < tableWidget->rowCount(); ++row) {
        if (const QTableWidgetItem* item = tableWidget->item(row, 0))
            m_Values.push_back(item->text().trimmed().toDouble());
    }
    DOEParameterData& record = g_DOEParameterData[m_ParaName];
    record.enabled = true;
    record.name = m_ParaName;
    record.values = m_Values;
    record.minValue = min;
    record.maxValue = max;
    record.step = step;
    record.distribution = m_DistributionType;
    accept();
}
