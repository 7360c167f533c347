/*
 * Collects a slicing plane as a base point and a normal through six spin boxes, shown in two
 * labelled groups of three. GetBasePoint and GetNormal read the boxes each time they are called.
 * accept refuses a normal whose components are all zero, shows a warning and leaves the dialog
 * open. So once exec returns Accepted, GetNormal yields the typed vector scaled to unit length.
 */
#include "SliceInputDialog.h"

#include "OvraWarningReporter.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

#include <cfloat>
#include <cmath>

namespace {

// A group box of three labelled spin boxes (X, Y, Z), labels in column 0.
QGroupBox* XyzGroup(const QString& title, QDoubleSpinBox* x, QDoubleSpinBox* y, QDoubleSpinBox* z)
{
    // The grid is created on the group, so the spin boxes added to it become the group's children
    // and are deleted with it.
    auto* group = new QGroupBox(title);
    auto* grid = new QGridLayout(group);
    int row = 0;
    for (const auto& [text, spin] : {std::pair{"X", x}, std::pair{"Y", y}, std::pair{"Z", z}}) {
        grid->addWidget(new QLabel(SliceInputDialog::tr(text)), row, 0);
        grid->addWidget(spin, row, 1);
        ++row;
    }
    return group;
}

} // namespace

SliceInputDialog::SliceInputDialog(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(tr("Slice"));
    auto* layout = new QVBoxLayout(this);

    auto* hint = new QLabel(tr("Keep the positive side of the plane normal."));
    hint->setWordWrap(true);
    layout->addWidget(hint);

    m_baseX = CreateSpinBox(0.0);
    m_baseY = CreateSpinBox(0.0);
    m_baseZ = CreateSpinBox(0.0);
    layout->addWidget(XyzGroup(tr("Plane Base"), m_baseX, m_baseY, m_baseZ));

    m_normalX = CreateSpinBox(0.0);
    m_normalY = CreateSpinBox(0.0);
    // The normal starts at (0, 0, 1), so accepting without edits keeps the positive Z side.
    m_normalZ = CreateSpinBox(1.0);
    layout->addWidget(XyzGroup(tr("Plane Normal"), m_normalX, m_normalY, m_normalZ));

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    // The object names let each box and the button box be found by name, for example with
    // findChild.
    m_baseX->setObjectName(QStringLiteral("baseX"));
    m_baseY->setObjectName(QStringLiteral("baseY"));
    m_baseZ->setObjectName(QStringLiteral("baseZ"));
    m_normalX->setObjectName(QStringLiteral("normalX"));
    m_normalY->setObjectName(QStringLiteral("normalY"));
    m_normalZ->setObjectName(QStringLiteral("normalZ"));
    buttons->setObjectName(QStringLiteral("buttonBox"));
}

QDoubleSpinBox* SliceInputDialog::CreateSpinBox(double value)
{
    auto* spin = new QDoubleSpinBox();
    spin->setDecimals(3);
    spin->setRange(-1000000.0, 1000000.0);
    spin->setValue(value);
    spin->setSingleStep(1.0);
    return spin;
}

gp_Pnt SliceInputDialog::GetBasePoint() const
{
    return gp_Pnt(m_baseX->value(), m_baseY->value(), m_baseZ->value());
}

gp_Dir SliceInputDialog::GetNormal() const
{
    const double x = m_normalX->value();
    const double y = m_normalY->value();
    const double z = m_normalZ->value();
    // With three decimals and a range of ±1000000, any nonzero component is at least 0.001. For
    // example, (0, 0.001, 0) gives length 0.001 and the unit vector (0, 1, 0).
    const double length = std::sqrt(x * x + y * y + z * z);
    if (!(length > 0.0))
        return gp_Dir(0.0, 0.0, 1.0); // only before acceptance: an accepted normal is never zero
    return gp_Dir(x / length, y / length, z / length);
}

void SliceInputDialog::accept()
{
    const double x = m_normalX->value();
    const double y = m_normalY->value();
    const double z = m_normalZ->value();
    // The squared length is tested against the smallest normalised double. (0, 0, 0) gives 0 and
    // is refused, while a single box at 0.001 already gives 0.000001 and passes.
    if (x * x + y * y + z * z < DBL_MIN) {
        OvraWarningReporter::Warn(this, tr("Slice"), tr("Normal cannot be zero."));
        return;
    }
    QDialog::accept();
}
