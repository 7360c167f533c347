/*
 * One pointer per control of the mesh parameters dialog, each starting null, grouped by name
 * prefix into the type, size and quality groups, each with its form layout and label/editor pairs,
 * then the repair group and the button box. setupUi and retranslateUi both take the dialog these
 * controls belong to.
 */
#pragma once
// The controls of the "Mesh Parameters" dialog, by the object names the tests and styles use.

class QCheckBox;
class QComboBox;
class QDialog;
class QDialogButtonBox;
class QDoubleSpinBox;
class QFormLayout;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QSpinBox;
class QVBoxLayout;

class OvraMeshDialogForm
{
public:
    void setupUi(QDialog* dialog);
    void retranslateUi(QDialog* dialog);

    QVBoxLayout* mainLayout = nullptr;
    QGroupBox* groupType = nullptr;
    QFormLayout* formType = nullptr;
    QLabel* labelMeshEngine = nullptr;
    QComboBox* comboMeshEngine = nullptr;
    QLabel* labelElementType = nullptr;
    QComboBox* comboElementType = nullptr;
    QLabel* labelStrategy = nullptr;
    QComboBox* comboStrategy = nullptr;
    QGroupBox* groupSize = nullptr;
    QFormLayout* formSize = nullptr;
    QLabel* labelGlobalSize = nullptr;
    QDoubleSpinBox* spinGlobalSize = nullptr;
    QLabel* labelMinSize = nullptr;
    QDoubleSpinBox* spinMinSize = nullptr;
    QLabel* labelMaxSize = nullptr;
    QDoubleSpinBox* spinMaxSize = nullptr;
    QGroupBox* groupQuality = nullptr;
    QFormLayout* formQuality = nullptr;
    QLabel* labelMinQuality = nullptr;
    QDoubleSpinBox* spinMinQuality = nullptr;
    QLabel* labelMinAngle = nullptr;
    QDoubleSpinBox* spinMinAngle = nullptr;
    QLabel* labelRefineLevels = nullptr;
    // Refinement levels are a whole number, hence a QSpinBox where the other numeric settings use
    // QDoubleSpinBox.
    QSpinBox* spinRefineLevels = nullptr;
    QLabel* labelDelaunay = nullptr;
    QCheckBox* checkDelaunay = nullptr;
    QGroupBox* groupRepair = nullptr;
    QHBoxLayout* hboxLayout = nullptr;
    QCheckBox* checkRepairGeom = nullptr;
    QDialogButtonBox* buttonBox = nullptr;
};
