/*
 * Builds the mesh parameter dialog's widgets on a given dialog, stacked in one vertical layout:
 * three groups of labelled fields, a repair check box and an OK/Cancel box. setupUi creates and
 * names every widget, then calls retranslateUi to set all visible text, so retranslateUi needs
 * setupUi to have run first. The combo boxes get empty items first and receive their text by
 * index. The item counts here must therefore match the indices written in retranslateUi.
 */
#include "OvraMeshDialogForm.h"

#include "FormBuilding.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

using ovra_gui::MakeDoubleSpin;
using ovra_gui::Named;

void OvraMeshDialogForm::setupUi(QDialog* dialog)
{
    // This is the same string as the translation context in retranslateUi.
    dialog->setObjectName(QStringLiteral("OvraMeshDialog"));
    dialog->resize(340, 480);
    mainLayout = Named(new QVBoxLayout(dialog), "mainLayout");
    mainLayout->setContentsMargins(10, 10, 10, 10);

    groupType = Named(new QGroupBox(dialog), "groupType");
    formType = Named(new QFormLayout(groupType), "formType");
    labelMeshEngine = Named(new QLabel(groupType), "labelMeshEngine");
    comboMeshEngine = Named(new QComboBox(groupType), "comboMeshEngine");
    // Creates two placeholder items, filled at indices 0 and 1 in retranslateUi. A further engine
    // needs an item here and its text there.
    for (int i = 0; i < 2; ++i)
        comboMeshEngine->addItem(QString());
    labelElementType = Named(new QLabel(groupType), "labelElementType");
    comboElementType = Named(new QComboBox(groupType), "comboElementType");
    // Element type here and strategy below each get four placeholders, matching indices 0 to 3 in
    // retranslateUi.
    for (int i = 0; i < 4; ++i)
        comboElementType->addItem(QString());
    labelStrategy = Named(new QLabel(groupType), "labelStrategy");
    comboStrategy = Named(new QComboBox(groupType), "comboStrategy");
    for (int i = 0; i < 4; ++i)
        comboStrategy->addItem(QString());
    // Explicit rows keep each label beside its field: row 0 is the engine, row 1 the element type,
    // row 2 the strategy.
    formType->setWidget(0, QFormLayout::LabelRole, labelMeshEngine);
    formType->setWidget(0, QFormLayout::FieldRole, comboMeshEngine);
    formType->setWidget(1, QFormLayout::LabelRole, labelElementType);
    formType->setWidget(1, QFormLayout::FieldRole, comboElementType);
    formType->setWidget(2, QFormLayout::LabelRole, labelStrategy);
    formType->setWidget(2, QFormLayout::FieldRole, comboStrategy);
    mainLayout->addWidget(groupType);

    groupSize = Named(new QGroupBox(dialog), "groupSize");
    formSize = Named(new QFormLayout(groupSize), "formSize");
    labelGlobalSize = Named(new QLabel(groupSize), "labelGlobalSize");
    spinGlobalSize = MakeDoubleSpin(groupSize, "spinGlobalSize", 3, 0.001, 10000.0, 1.0, 5.0);
    labelMinSize = Named(new QLabel(groupSize), "labelMinSize");
    // Four decimals keep the 0.0001 minimum; with three it would be rounded to 0.
    spinMinSize = MakeDoubleSpin(groupSize, "spinMinSize", 4, 0.0001, 10000.0, 0.1, 0.5);
    labelMaxSize = Named(new QLabel(groupSize), "labelMaxSize");
    // The maximum size allows up to 100000 with a step of 5, against an upper bound of 10000 for
    // the other two sizes.
    spinMaxSize = MakeDoubleSpin(groupSize, "spinMaxSize", 3, 0.001, 100000.0, 5.0, 50.0);
    formSize->setWidget(0, QFormLayout::LabelRole, labelGlobalSize);
    formSize->setWidget(0, QFormLayout::FieldRole, spinGlobalSize);
    formSize->setWidget(1, QFormLayout::LabelRole, labelMinSize);
    formSize->setWidget(1, QFormLayout::FieldRole, spinMinSize);
    formSize->setWidget(2, QFormLayout::LabelRole, labelMaxSize);
    formSize->setWidget(2, QFormLayout::FieldRole, spinMaxSize);
    mainLayout->addWidget(groupSize);

    groupQuality = Named(new QGroupBox(dialog), "groupQuality");
    formQuality = Named(new QFormLayout(groupQuality), "formQuality");
    labelMinQuality = Named(new QLabel(groupQuality), "labelMinQuality");
    // Two decimals fit the 0.05 step exactly, so stepping up from the default 0.3 gives 0.35, 0.40
    // and so on up to 1.
    spinMinQuality = MakeDoubleSpin(groupQuality, "spinMinQuality", 2, 0.05, 1.0, 0.05, 0.3);
    labelMinAngle = Named(new QLabel(groupQuality), "labelMinAngle");
    spinMinAngle = MakeDoubleSpin(groupQuality, "spinMinAngle", 1, 5.0, 60.0, 1.0, 20.0);
    labelRefineLevels = Named(new QLabel(groupQuality), "labelRefineLevels");
    spinRefineLevels = Named(new QSpinBox(groupQuality), "spinRefineLevels");
    // The range is set before the value, so 5 lies inside 1 to 10 and is not clamped.
    spinRefineLevels->setRange(1, 10);
    spinRefineLevels->setValue(5);
    labelDelaunay = Named(new QLabel(groupQuality), "labelDelaunay");
    checkDelaunay = Named(new QCheckBox(groupQuality), "checkDelaunay");
    checkDelaunay->setChecked(true);
    formQuality->setWidget(0, QFormLayout::LabelRole, labelMinQuality);
    formQuality->setWidget(0, QFormLayout::FieldRole, spinMinQuality);
    formQuality->setWidget(1, QFormLayout::LabelRole, labelMinAngle);
    formQuality->setWidget(1, QFormLayout::FieldRole, spinMinAngle);
    formQuality->setWidget(2, QFormLayout::LabelRole, labelRefineLevels);
    formQuality->setWidget(2, QFormLayout::FieldRole, spinRefineLevels);
    formQuality->setWidget(3, QFormLayout::LabelRole, labelDelaunay);
    formQuality->setWidget(3, QFormLayout::FieldRole, checkDelaunay);
    mainLayout->addWidget(groupQuality);

    groupRepair = Named(new QGroupBox(dialog), "groupRepair");
    hboxLayout = Named(new QHBoxLayout(groupRepair), "hboxLayout");
    checkRepairGeom = Named(new QCheckBox(groupRepair), "checkRepairGeom");
    checkRepairGeom->setChecked(true);
    hboxLayout->addWidget(checkRepairGeom);
    mainLayout->addWidget(groupRepair);

    buttonBox = Named(new QDialogButtonBox(dialog), "buttonBox");
    // Setting the standard buttons creates the OK and Cancel buttons, whose clicks emit accepted
    // and rejected.
    buttonBox->setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    mainLayout->addWidget(buttonBox);

    retranslateUi(dialog);
    // Only rejected is wired here. accepted reaches the dialog only through a slot found by
    // connectSlotsByName or a connection made elsewhere.
    QObject::connect(buttonBox, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    // Runs last because it matches slot names such as on_buttonBox_accepted against object names,
    // which must all be set by now.
    QMetaObject::connectSlotsByName(dialog);
}

void OvraMeshDialogForm::retranslateUi(QDialog* dialog)
{
    // Every text goes through the OvraMeshDialog context, so translations must be filed under that
    // context.
    const auto tr = ovra_gui::Translator("OvraMeshDialog");
    dialog->setWindowTitle(tr("Mesh Parameters"));
    groupType->setTitle(tr("Mesh Type"));
    labelMeshEngine->setText(tr("Mesh Engine:"));
    comboMeshEngine->setItemText(0, tr("Brelm (built-in)"));
    comboMeshEngine->setItemText(1, tr("Gmsh"));
    labelElementType->setText(tr("Element Type:"));
    comboElementType->setItemText(0, tr("Surface - Triangle"));
    comboElementType->setItemText(1, tr("Surface - Quad (mixed)"));
    comboElementType->setItemText(2, tr("Volume - Tetrahedron"));
    comboElementType->setItemText(3, tr("Volume - Hexahedron"));
    labelStrategy->setText(tr("Strategy:"));
    comboStrategy->setItemText(0, tr("Automatic"));
    comboStrategy->setItemText(1, tr("Delaunay"));
    comboStrategy->setItemText(2, tr("Advancing Front"));
    comboStrategy->setItemText(3, tr("Octree"));
    groupSize->setTitle(tr("Element Size Control"));
    labelGlobalSize->setText(tr("Global Size (mm):"));
    labelMinSize->setText(tr("Min Size (mm):"));
    labelMaxSize->setText(tr("Max Size (mm):"));
    groupQuality->setTitle(tr("Quality Control"));
    labelMinQuality->setText(tr("Min Quality [0-1]:"));
    labelMinAngle->setText(tr("Min Angle (deg):"));
    labelRefineLevels->setText(tr("Refine Levels:"));
    labelDelaunay->setText(tr("Delaunay Refinement:"));
    groupRepair->setTitle(tr("Geometry Preprocessing"));
    checkRepairGeom->setText(tr("Auto-repair geometry (weld / heal)"));
}
