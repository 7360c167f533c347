/*
 * Builds a three-tab options dialog and moves values between its widgets and two stores: path and
 * checkbox preferences in the product settings under the keys below, and tessellation, lighting
 * and material numbers in the OvraDebugSettings singleton. The constructor creates every page
 * before loadSettings fills them, so each widget pointer is set when it is read. applySettings
 * writes both stores, saves the render values and emits renderSettingsChanged; Apply calls it and
 * keeps the dialog open, OK calls it and closes, and Cancel closes without writing. resetDefaults
 * changes only the widgets.
 */
#include "OvraOptionsDialog.h"

#include "FormBuilding.h"
#include "OptionsStores.h"
#include "OvraDebugSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTabWidget>
#include <QVBoxLayout>

using ovra_gui::Named;

namespace {

// loadSettings reads and applySettings writes with the same key string, so a key renamed here
// reads back its default on the next load.
const char* const kDefaultProjectDirectory = "Options/File/DefaultProjectDirectory";
const char* const kDefaultProjectName = "Options/File/DefaultProjectName";
const char* const kRememberLastProjectDirectory = "Options/File/RememberLastProjectDirectory";
const char* const kPromptSaveOnNewProject = "Options/File/PromptSaveOnNewProject";
const char* const kDefaultImportDirectory = "Options/Import/DefaultImportDirectory";
const char* const kRememberLastImportDirectory = "Options/Import/RememberLastImportDirectory";
const char* const kStepParser = "Options/Import/StepParser";
const char* const kSetIsoView = "Options/Import/SetIsoView";
const char* const kShowAxisGrid = "Options/Import/ShowAxisGrid";
const char* const kDefaultExportDirectory = "Options/Export/DefaultExportDirectory";
const char* const kRememberLastExportDirectory = "Options/Export/RememberLastExportDirectory";

// Project name used as the placeholder text, as the fallback when nothing is stored, and by
// resetDefaults.
const QString kDefaultName = QStringLiteral("project001");

// Turns a Latin-1 key constant into the QString that the settings store takes.
QString Key(const char* key)
{
    return QString::fromLatin1(key);
}

// Home directory with platform separators (backslashes on Windows), the fallback for all three
// directory fields.
QString NativeHome()
{
    return QDir::toNativeSeparators(QDir::homePath());
}

// A rendering spin box as the page shows it: range, step, decimals, suffix.
QDoubleSpinBox* RenderSpin(QWidget* parent, const char* name, double minimum, double maximum, double step,
    int decimals, const QString& suffix = QString())
{
    // QDoubleSpinBox clamps any value set later to minimum..maximum, so a stored value outside the
    // range shows as the nearest bound and is saved back that way on Apply.
    QDoubleSpinBox* spin = ovra_gui::MakeDoubleSpin(parent, name, decimals, minimum, maximum, step, minimum);
    spin->setSuffix(suffix);
    return spin;
}

// The rendering values the "Defaults" button restores, in the order of the page.
struct RenderDefaults
{
    // Tessellation defaults: deflection, surface angle in radians, then edge and normal angles in
    // degrees.
    double meshDeflection = 0.005;
    double meshAngle = 0.15;
    double edgeSegmentAngle = 5.0;
    double normalFeatureAngle = 25.0;
    // Light intensities, inside the 0 to 2 range of their spin boxes.
    double lightKey = 1.0;
    double lightFill = 0.6;
    double lightBack = 0.3;
    double lightHead = 0.5;
    double lightTop = 0.3;
    // Material coefficients run 0 to 1; the specular power runs 1 to 128.
    double matAmbient = 0.25;
    double matDiffuse = 0.65;
    double matSpecular = 0.5;
    double matSpecularPower = 40.0;
};

} // namespace

OvraOptionsDialog::OvraOptionsDialog(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("OvraOptionsDialog"));
    setWindowTitle(tr("Options"));
    setMinimumSize(480, 520);

    auto* layout = new QVBoxLayout(this);
    // Each create...Page call also assigns the member pointers that loadSettings and applySettings
    // use.
    m_tabs = Named(new QTabWidget(this), "tabWidget");
    m_tabs->addTab(createFilePage(), tr("Files"));
    m_tabs->addTab(createImportPage(), tr("Import"));
    m_tabs->addTab(createRenderPage(), tr("Rendering"));
    layout->addWidget(m_tabs);

    auto* buttons = Named(new QDialogButtonBox(this), "buttonBox");
    // Apply and Defaults have roles that raise neither accepted nor rejected, so each one is wired
    // through its own clicked signal.
    QPushButton* apply = Named(buttons->addButton(tr("Apply"), QDialogButtonBox::ApplyRole), "applyButton");
    QPushButton* defaults = Named(buttons->addButton(tr("Defaults"), QDialogButtonBox::ResetRole), "defaultsButton");
    buttons->addButton(QDialogButtonBox::Ok);
    buttons->addButton(QDialogButtonBox::Cancel);
    layout->addWidget(buttons);

    connect(apply, &QPushButton::clicked, this, &OvraOptionsDialog::applySettings);
    connect(defaults, &QPushButton::clicked, this, &OvraOptionsDialog::resetDefaults);
    // OK writes the stores and emits renderSettingsChanged before accept closes the dialog.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        applySettings();
        accept();
    });
    // Cancel writes nothing, but values already written by an earlier Apply stay written.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // Runs last because the pages and their widgets must exist before they are filled.
    loadSettings();
}

OvraOptionsDialog::~OvraOptionsDialog() = default;

QWidget* OvraOptionsDialog::createDirectoryRow(QLineEdit* edit, const QString& caption)
{
    // The row has no parent yet; addRow in the caller reparents it into the form.
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(edit);
    auto* browse = new QPushButton(tr("Browse..."), row);
    layout->addWidget(browse);
    // The lambda keeps the edit pointer, and the edit lives inside this row, so it exists as long
    // as the button does.
    connect(browse, &QPushButton::clicked, this, [this, edit, caption] {
        // Browsing starts from the typed directory, or from home when the field is blank or holds
        // only spaces.
        QString start = edit->text().trimmed();
        if (start.isEmpty())
            start = QDir::homePath();
        const QString chosen = QFileDialog::getExistingDirectory(
            this, caption, start, QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
        // A cancelled picker returns an empty string and leaves the field as it was; a chosen path
        // is shown with native separators.
        if (!chosen.isEmpty())
            edit->setText(QDir::toNativeSeparators(chosen));
    });
    return row;
}

QWidget* OvraOptionsDialog::createFilePage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);

    auto* projectGroup = new QGroupBox(tr("Project Defaults"), page);
    auto* projectForm = new QFormLayout(projectGroup);
    projectForm->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    m_defaultProjectDir = Named(new QLineEdit, "defaultProjectDirectoryEdit");
    projectForm->addRow(tr("Default Project Directory:"),
        createDirectoryRow(m_defaultProjectDir, tr("Select Default Project Directory")));
    m_defaultProjectName = Named(new QLineEdit, "defaultProjectNameEdit");
    // The placeholder shows only while the field is empty. An applied empty name is stored as an
    // empty string, and on the next load that string wins over kDefaultName.
    m_defaultProjectName->setPlaceholderText(kDefaultName);
    projectForm->addRow(tr("Default Project Name:"), m_defaultProjectName);
    layout->addWidget(projectGroup);

    auto* workflowGroup = new QGroupBox(tr("Project Workflow"), page);
    auto* workflow = new QVBoxLayout(workflowGroup);
    m_rememberProjectDir = Named(new QCheckBox(tr("Remember the last project directory")), "rememberLastProjectDirectoryCheck");
    m_promptSaveOnNewProject = Named(
        new QCheckBox(tr("Prompt to save the current project before creating or opening another one")),
        "promptSaveOnNewProjectCheck");
    workflow->addWidget(m_rememberProjectDir);
    workflow->addWidget(m_promptSaveOnNewProject);
    layout->addWidget(workflowGroup);

    auto* exportGroup = new QGroupBox(tr("Export Defaults"), page);
    auto* exportForm = new QFormLayout(exportGroup);
    exportForm->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    m_defaultExportDir = Named(new QLineEdit, "defaultExportDirectoryEdit");
    exportForm->addRow(tr("Default Export Directory:"),
        createDirectoryRow(m_defaultExportDir, tr("Select Default Export Directory")));
    m_rememberExportDir = Named(new QCheckBox(tr("Remember the last export directory")), "rememberLastExportDirectoryCheck");
    // The empty label keeps the checkbox aligned with the field column.
    exportForm->addRow(QString(), m_rememberExportDir);
    layout->addWidget(exportGroup);

    layout->addStretch();
    return page;
}

QWidget* OvraOptionsDialog::createImportPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);

    auto* pathsGroup = new QGroupBox(tr("Import Paths"), page);
    auto* pathsForm = new QFormLayout(pathsGroup);
    pathsForm->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    m_defaultImportDir = Named(new QLineEdit, "defaultImportDirectoryEdit");
    pathsForm->addRow(tr("Default Import Directory:"),
        createDirectoryRow(m_defaultImportDir, tr("Select Default Import Directory")));
    m_rememberImportDir = Named(new QCheckBox(tr("Remember the last import directory")), "rememberLastImportDirectoryCheck");
    pathsForm->addRow(QString(), m_rememberImportDir);
    layout->addWidget(pathsGroup);

    auto* stepGroup = new QGroupBox(tr("STEP Import"), page);
    auto* stepForm = new QFormLayout(stepGroup);
    m_stepParser = Named(new QComboBox, "stepParserCombo");
    // The store holds the item data 1 or 2, and loadSettings finds the item by this data, not by
    // its position.
    m_stepParser->addItem(tr("Legacy STEP parser"), 1);
    m_stepParser->addItem(tr("Extended STEP parser"), 2);
    stepForm->addRow(tr("STEP Parser:"), m_stepParser);
    layout->addWidget(stepGroup);

    auto* afterGroup = new QGroupBox(tr("After Import"), page);
    auto* after = new QVBoxLayout(afterGroup);
    m_setIsoView = Named(new QCheckBox(tr("Switch to ISO view after import")), "setIsoViewCheck");
    m_showAxisGrid = Named(new QCheckBox(tr("Show axis and grid after import")), "showAxisGridCheck");
    after->addWidget(m_setIsoView);
    after->addWidget(m_showAxisGrid);
    layout->addWidget(afterGroup);

    layout->addStretch();
    return page;
}

QWidget* OvraOptionsDialog::createRenderPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    // Degree sign, used as the suffix of the two angle spins measured in degrees.
    const QString degrees = QString(QChar(0x00B0));

    auto* tessellation = new QGroupBox(tr("Tessellation Quality"), page);
    auto* tessellationForm = new QFormLayout(tessellation);
    // The arguments after the name are minimum, maximum, step, decimals and an optional suffix.
    m_meshDeflection = RenderSpin(tessellation, "meshDeflectionSpin", 0.0001, 1.0, 0.001, 4);
    m_meshAngle = RenderSpin(tessellation, "meshAngleSpin", 0.01, 1.0, 0.05, 2, tr(" rad"));
    m_edgeSegmentAngle = RenderSpin(tessellation, "edgeSegmentAngleSpin", 1.0, 30.0, 1.0, 1, degrees);
    m_normalFeatureAngle = RenderSpin(tessellation, "normalFeatureAngleSpin", 5.0, 90.0, 1.0, 1, degrees);
    tessellationForm->addRow(tr("Surface Deflection:"), m_meshDeflection);
    tessellationForm->addRow(tr("Surface Angle:"), m_meshAngle);
    tessellationForm->addRow(tr("Edge Segment Angle:"), m_edgeSegmentAngle);
    tessellationForm->addRow(tr("Normal Feature Angle:"), m_normalFeatureAngle);
    layout->addWidget(tessellation);

    auto* lighting = new QGroupBox(tr("Lighting"), page);
    auto* lightingForm = new QFormLayout(lighting);
    m_lightKey = RenderSpin(lighting, "lightKeySpin", 0.0, 2.0, 0.1, 2);
    m_lightFill = RenderSpin(lighting, "lightFillSpin", 0.0, 2.0, 0.1, 2);
    m_lightBack = RenderSpin(lighting, "lightBackSpin", 0.0, 2.0, 0.1, 2);
    m_lightHead = RenderSpin(lighting, "lightHeadSpin", 0.0, 2.0, 0.1, 2);
    m_lightTop = RenderSpin(lighting, "lightTopSpin", 0.0, 2.0, 0.1, 2);
    lightingForm->addRow(tr("Key Light:"), m_lightKey);
    lightingForm->addRow(tr("Fill Light:"), m_lightFill);
    lightingForm->addRow(tr("Back Light:"), m_lightBack);
    lightingForm->addRow(tr("Head Light:"), m_lightHead);
    lightingForm->addRow(tr("Top Light:"), m_lightTop);
    layout->addWidget(lighting);

    auto* material = new QGroupBox(tr("Material"), page);
    auto* materialForm = new QFormLayout(material);
    m_matAmbient = RenderSpin(material, "matAmbientSpin", 0.0, 1.0, 0.05, 2);
    m_matDiffuse = RenderSpin(material, "matDiffuseSpin", 0.0, 1.0, 0.05, 2);
    m_matSpecular = RenderSpin(material, "matSpecularSpin", 0.0, 1.0, 0.05, 2);
    m_matSpecularPower = RenderSpin(material, "matSpecularPowerSpin", 1.0, 128.0, 5.0, 1);
    materialForm->addRow(tr("Ambient:"), m_matAmbient);
    materialForm->addRow(tr("Diffuse:"), m_matDiffuse);
    materialForm->addRow(tr("Specular:"), m_matSpecular);
    materialForm->addRow(tr("Specular Power:"), m_matSpecularPower);
    layout->addWidget(material);

    layout->addStretch();
    return page;
}

void OvraOptionsDialog::loadSettings()
{
    // Each read falls back to its default when the key is absent: home for directories,
    // kDefaultName, true for every checkbox and 1 for the parser.
    const auto settings = ovra_gui::ProductSettings();
    const QString home = NativeHome();
    m_defaultProjectDir->setText(
        QDir::toNativeSeparators(settings->value(Key(kDefaultProjectDirectory), home).toString()));
    m_defaultProjectName->setText(settings->value(Key(kDefaultProjectName), kDefaultName).toString());
    m_rememberProjectDir->setChecked(settings->value(Key(kRememberLastProjectDirectory), true).toBool());
    m_promptSaveOnNewProject->setChecked(settings->value(Key(kPromptSaveOnNewProject), true).toBool());
    m_defaultImportDir->setText(
        QDir::toNativeSeparators(settings->value(Key(kDefaultImportDirectory), home).toString()));
    m_rememberImportDir->setChecked(settings->value(Key(kRememberLastImportDirectory), true).toBool());
    // The stored parser value is matched against item data. A value that no item carries, such as
    // 7, gives -1 and selects the first item (data 1).
    const int parser = m_stepParser->findData(settings->value(Key(kStepParser), 1).toInt());
    m_stepParser->setCurrentIndex(parser >= 0 ? parser : 0);
    m_setIsoView->setChecked(settings->value(Key(kSetIsoView), true).toBool());
    m_showAxisGrid->setChecked(settings->value(Key(kShowAxisGrid), true).toBool());
    m_defaultExportDir->setText(
        QDir::toNativeSeparators(settings->value(Key(kDefaultExportDirectory), home).toString()));
    m_rememberExportDir->setChecked(settings->value(Key(kRememberLastExportDirectory), true).toBool());

    // Render values come from the live singleton, so the page shows what the running program uses.
    const OvraDebugSettings& render = OvraDebugSettings::GetInstance();
    m_meshDeflection->setValue(render.MeshDeflection());
    m_meshAngle->setValue(render.MeshAngle());
    m_edgeSegmentAngle->setValue(render.EdgeSegmentAngle());
    m_lightKey->setValue(render.LightKeyIntensity());
    m_lightFill->setValue(render.LightFillIntensity());
    m_lightBack->setValue(render.LightBackIntensity());
    m_lightHead->setValue(render.LightHeadIntensity());
    m_lightTop->setValue(render.LightTopIntensity());
    m_matAmbient->setValue(render.MatAmbient());
    m_matDiffuse->setValue(render.MatDiffuse());
    m_matSpecular->setValue(render.MatSpecular());
    m_matSpecularPower->setValue(render.MatSpecularPower());
    m_normalFeatureAngle->setValue(render.NormalFeatureAngle());
}

void OvraOptionsDialog::applySettings()
{
    {
        // The braces end the settings handle's life before the render values are written and
        // saved.
        const auto settings = ovra_gui::ProductSettings();
        // Paths and the name are stored trimmed, exactly as typed, with no separator conversion.
        settings->setValue(Key(kDefaultProjectDirectory), m_defaultProjectDir->text().trimmed());
        settings->setValue(Key(kDefaultProjectName), m_defaultProjectName->text().trimmed());
        settings->setValue(Key(kRememberLastProjectDirectory), m_rememberProjectDir->isChecked());
        settings->setValue(Key(kPromptSaveOnNewProject), m_promptSaveOnNewProject->isChecked());
        settings->setValue(Key(kDefaultImportDirectory), m_defaultImportDir->text().trimmed());
        settings->setValue(Key(kRememberLastImportDirectory), m_rememberImportDir->isChecked());
        // Stores the item data (1 or 2), not the combo position.
        settings->setValue(Key(kStepParser), m_stepParser->currentData().toInt());
        settings->setValue(Key(kSetIsoView), m_setIsoView->isChecked());
        settings->setValue(Key(kShowAxisGrid), m_showAxisGrid->isChecked());
        settings->setValue(Key(kDefaultExportDirectory), m_defaultExportDir->text().trimmed());
        settings->setValue(Key(kRememberLastExportDirectory), m_rememberExportDir->isChecked());
    }

    // Every render value is set on the shared singleton before one save writes them all.
    OvraDebugSettings& render = OvraDebugSettings::GetInstance();
    render.SetMeshDeflection(m_meshDeflection->value());
    render.SetMeshAngle(m_meshAngle->value());
    render.SetEdgeSegmentAngle(m_edgeSegmentAngle->value());
    render.SetLightKeyIntensity(m_lightKey->value());
    render.SetLightFillIntensity(m_lightFill->value());
    render.SetLightBackIntensity(m_lightBack->value());
    render.SetLightHeadIntensity(m_lightHead->value());
    render.SetLightTopIntensity(m_lightTop->value());
    render.SetMatAmbient(m_matAmbient->value());
    render.SetMatDiffuse(m_matDiffuse->value());
    render.SetMatSpecular(m_matSpecular->value());
    render.SetMatSpecularPower(m_matSpecularPower->value());
    render.SetNormalFeatureAngle(m_normalFeatureAngle->value());
    // Nobody is told when the file cannot be written; the running program has the values.
    render.SaveToFile(ovra_gui::DebugSettingsFilePath().toStdString());

    // Emitted on every Apply and OK, whether or not any value changed.
    Q_EMIT renderSettingsChanged();
}

void OvraOptionsDialog::resetDefaults()
{
    // Touches only the widgets; nothing is stored until Apply or OK.
    const QString home = NativeHome();
    m_defaultProjectDir->setText(home);
    m_defaultProjectName->setText(kDefaultName);
    m_rememberProjectDir->setChecked(true);
    m_promptSaveOnNewProject->setChecked(true);
    m_defaultImportDir->setText(home);
    m_rememberImportDir->setChecked(true);
    // Index 0 is the legacy parser with data 1, the same value loadSettings assumes when none is
    // stored.
    m_stepParser->setCurrentIndex(0);
    m_setIsoView->setChecked(true);
    m_showAxisGrid->setChecked(true);
    m_defaultExportDir->setText(home);
    m_rememberExportDir->setChecked(true);

    // Default-constructed, so each field holds its initializer from RenderDefaults.
    const RenderDefaults d;
    m_meshDeflection->setValue(d.meshDeflection);
    m_meshAngle->setValue(d.meshAngle);
    m_edgeSegmentAngle->setValue(d.edgeSegmentAngle);
    m_normalFeatureAngle->setValue(d.normalFeatureAngle);
    m_lightKey->setValue(d.lightKey);
    m_lightFill->setValue(d.lightFill);
    m_lightBack->setValue(d.lightBack);
    m_lightHead->setValue(d.lightHead);
    m_lightTop->setValue(d.lightTop);
    m_matAmbient->setValue(d.matAmbient);
    m_matDiffuse->setValue(d.matDiffuse);
    m_matSpecular->setValue(d.matSpecular);
    m_matSpecularPower->setValue(d.matSpecularPower);
}
