/*
 * Collects meshing parameters from a generated form. The constructor builds the form's widgets on
 * the dialog and wires OK and the element-type combo. onAccepted copies every control into
 * m_params and repairs the size order before closing, and params hands out that copy, which keeps
 * its defaults until OK is pressed.
 */
#include "OvraMeshDialog.h"

#include "OvraMeshDialogForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QSpinBox>

namespace {
// Index of the hexahedron entry in the element-type combo, the same value as elementType 3.
constexpr int kHexahedron = 3;
} // namespace

OvraMeshDialog::OvraMeshDialog(QWidget* parent)
    : QDialog(parent)
    , m_form(std::make_unique<OvraMeshDialogForm>())
{
    m_form->setupUi(this);
    connect(m_form->buttonBox, &QDialogButtonBox::accepted, this, &OvraMeshDialog::onAccepted);
    connect(m_form->comboElementType, qOverload<int>(&QComboBox::currentIndexChanged), this,
        &OvraMeshDialog::onElementTypeChanged);
}

OvraMeshDialog::~OvraMeshDialog() = default;

OvraMeshDialogParams OvraMeshDialog::params() const
{
    return m_params;
}

void OvraMeshDialog::syncFromUI()
{
    m_params.engine = m_form->comboMeshEngine->currentIndex();
    m_params.elementType = m_form->comboElementType->currentIndex();
    m_params.strategy = m_form->comboStrategy->currentIndex();
    m_params.globalSize = m_form->spinGlobalSize->value();
    m_params.minSize = m_form->spinMinSize->value();
    m_params.maxSize = m_form->spinMaxSize->value();
    m_params.minQuality = m_form->spinMinQuality->value();
    m_params.minAngle = m_form->spinMinAngle->value();
    m_params.delaunayRefinement = m_form->checkDelaunay->isChecked();
    m_params.refineLevels = m_form->spinRefineLevels->value();
    m_params.autoRepair = m_form->checkRepairGeom->isChecked();
}

void OvraMeshDialog::onAccepted()
{
    syncFromUI();
    // The mesher needs min < global < max; the controls keep what the user typed.
    if (m_params.minSize >= m_params.globalSize)
        m_params.minSize = m_params.globalSize * 0.1;
    if (m_params.globalSize >= m_params.maxSize)
        m_params.maxSize = m_params.globalSize * 10.0;
    accept();
}

void OvraMeshDialog::onElementTypeChanged(int index)
{
    // Choosing hexahedra disables the minimum-angle and Delaunay controls, but their values are
    // still read on OK.
    const bool enabled = index != kHexahedron;
    m_form->spinMinAngle->setEnabled(enabled);
    m_form->checkDelaunay->setEnabled(enabled);
}
