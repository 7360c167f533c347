// The options dialog over a temporary settings store (each case has its own configuration
// folder) and a debug settings file in the case folder.

#include "GuiCommonTestSupport.h"
#include "OptionsStores.h"
#include "OvraDebugSettings.h"
#include "OvraOptionsDialog.h"
#include "OvraTestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <filesystem>

namespace test_options_dialog_cpp {

namespace {

using gui_common_test::Find;

// Object names of the three directory line edits. With an empty store, each must show the home
// path in native separators.
const char* const kDirectoryEdits[] = {
    "defaultProjectDirectoryEdit", "defaultImportDirectoryEdit", "defaultExportDirectoryEdit"};
// Object names of the six check boxes. With nothing stored, every one of them is expected to be
// checked.
const char* const kChecks[] = {"rememberLastProjectDirectoryCheck", "promptSaveOnNewProjectCheck",
    "rememberLastImportDirectoryCheck", "setIsoViewCheck", "showAxisGridCheck", "rememberLastExportDirectoryCheck"};

// Expected configuration of one rendering spin box on the Rendering tab, compared field by field
// against the live QDoubleSpinBox in the empty-store case.
struct RenderRow
{
    const char* spin;
    // Compared with EXPECT_DOUBLE_EQ, so values such as 0.0001 or 0.005 match within
    // floating-point tolerance rather than exactly.
    double minimum, maximum, step;
    int decimals;
    // Raw UTF-8 bytes, turned into a QString with QString::fromUtf8 before being compared with the
    // spin box suffix; an empty string means no suffix.
    const char* suffix;
    // The value the spin box shows when the settings singleton holds its own defaults; the
    // Defaults button also restores these values, for example 0.3 for lightTopSpin.
    double defaultValue;
    const char* jsonKey;
};
// Thirteen rows, one per rendering spin box. The ranges matter to the out-of-range case: a stored
// specular power of 200 is shown as the maximum of 128, and a deflection of 0.00001 is shown as
// the minimum of 0.0001.
const RenderRow kRenderRows[] = {
    {"meshDeflectionSpin", 0.0001, 1.0, 0.001, 4, "", 0.005, "meshDeflection"},
    {"meshAngleSpin", 0.01, 1.0, 0.05, 2, " rad", 0.15, "meshAngle"},
    {"edgeSegmentAngleSpin", 1.0, 30.0, 1.0, 1, "\xC2\xB0", 5.0, "edgeSegmentAngle"},
    {"normalFeatureAngleSpin", 5.0, 90.0, 1.0, 1, "\xC2\xB0", 25.0, "normalFeatureAngle"},
    {"lightKeySpin", 0.0, 2.0, 0.1, 2, "", 1.0, "lightKeyIntensity"},
    {"lightFillSpin", 0.0, 2.0, 0.1, 2, "", 0.6, "lightFillIntensity"},
    {"lightBackSpin", 0.0, 2.0, 0.1, 2, "", 0.3, "lightBackIntensity"},
    {"lightHeadSpin", 0.0, 2.0, 0.1, 2, "", 0.5, "lightHeadIntensity"},
    {"lightTopSpin", 0.0, 2.0, 0.1, 2, "", 0.3, "lightTopIntensity"},
    {"matAmbientSpin", 0.0, 1.0, 0.05, 2, "", 0.25, "matAmbient"},
    {"matDiffuseSpin", 0.0, 1.0, 0.05, 2, "", 0.65, "matDiffuse"},
    {"matSpecularSpin", 0.0, 1.0, 0.05, 2, "", 0.5, "matSpecular"},
    {"matSpecularPowerSpin", 1.0, 128.0, 5.0, 1, "", 40.0, "matSpecularPower"},
};

// Each case points the debug settings file at debug_settings.json inside its own case folder.
// JsonExists and Json read that same path, so a case sees only the file its own Apply wrote.
class OptionsDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Called first, so the support helper's application object exists before any test body
        // builds a dialog.
        gui_common_test::Application();
        m_jsonPath = QString::fromStdString(ovra_test::CaseFolder() + "/debug_settings.json");
        // The dialog writes the rendering values to this path on Apply or Ok, so file assertions
        // in a case depend on this call running before the dialog is constructed.
        ovra_gui::SetDebugSettingsFilePath(m_jsonPath);
    }
    // Clears the path with an empty QString after each case, so nothing later writes into this
    // case's folder; the next SetUp sets its own path.
    void TearDown() override { ovra_gui::SetDebugSettingsFilePath(QString()); }

    // Opens the store the dialog reads and writes. Reading through a fresh QSettings after Apply
    // shows what was actually persisted.
    static QSettings Store() { return QSettings(QStringLiteral("Tirvel"), QStringLiteral("Tirvel")); }
    // Clicks a push button found by object name, the same way a user would, so the dialog's slots
    // run.
    static void Press(QWidget* dialog, const char* name) { Find<QPushButton>(dialog, name)->click(); }
    // Gets Ok or Cancel from the dialog's "buttonBox" by standard button, since those buttons have
    // no object names of their own.
    static void PressStandard(QWidget* dialog, QDialogButtonBox::StandardButton which)
    {
        Find<QDialogButtonBox>(dialog, "buttonBox")->button(which)->click();
    }
    bool JsonExists() const { return QFile::exists(m_jsonPath); }
    std::string Json() const { return ovra_test::ReadFile(m_jsonPath.toStdString()); }

    QString m_jsonPath;
};

// Builds the dialog over an empty store and unchanged render settings. It checks the form and the
// default values, and that construction alone persists nothing.
TEST_F(OptionsDialogTest, EmptyStoreShowsTheDefaults)
{
    OvraOptionsDialog dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Options"));
    EXPECT_EQ(dialog.minimumSize(), QSize(480, 520));
    auto* tabs = Find<QTabWidget>(&dialog, "tabWidget");
    ASSERT_EQ(tabs->count(), 3);
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("Files"));
    EXPECT_EQ(tabs->tabText(1), QStringLiteral("Import"));
    EXPECT_EQ(tabs->tabText(2), QStringLiteral("Rendering"));

    // QDir::toNativeSeparators gives backslashes on Windows and leaves slashes elsewhere, so the
    // expected text follows the platform.
    const QString home = QDir::toNativeSeparators(QDir::homePath());
    for (const char* edit : kDirectoryEdits)
        EXPECT_EQ(Find<QLineEdit>(&dialog, edit)->text(), home) << edit;
    auto* name = Find<QLineEdit>(&dialog, "defaultProjectNameEdit");
    EXPECT_EQ(name->text(), QStringLiteral("project001"));
    EXPECT_EQ(name->placeholderText(), QStringLiteral("project001"));
    for (const char* check : kChecks)
        EXPECT_TRUE(Find<QCheckBox>(&dialog, check)->isChecked()) << check;
    // The item data values 1 and 2 are what the dialog stores under Options/Import/StepParser. The
    // default selection is the first item, whose data is 1.
    auto* parser = Find<QComboBox>(&dialog, "stepParserCombo");
    EXPECT_EQ(parser->currentText(), QStringLiteral("Legacy STEP parser"));
    ASSERT_EQ(parser->count(), 2);
    EXPECT_EQ(parser->itemData(0).toInt(), 1);
    EXPECT_EQ(parser->itemData(1).toInt(), 2);
    EXPECT_EQ(parser->itemText(1), QStringLiteral("Extended STEP parser"));

    for (const RenderRow& row : kRenderRows) {
        // Tags any failure inside this iteration with the spin box name, since all thirteen rows
        // share the same assertions.
        SCOPED_TRACE(row.spin);
        auto* spin = Find<QDoubleSpinBox>(&dialog, row.spin);
        // ASSERT ends the case if a spin box is missing, so a null pointer is never dereferenced
        // by the checks below.
        ASSERT_NE(spin, nullptr);
        EXPECT_DOUBLE_EQ(spin->minimum(), row.minimum);
        EXPECT_DOUBLE_EQ(spin->maximum(), row.maximum);
        EXPECT_DOUBLE_EQ(spin->singleStep(), row.step);
        EXPECT_EQ(spin->decimals(), row.decimals);
        EXPECT_EQ(spin->suffix(), QString::fromUtf8(row.suffix));
        EXPECT_DOUBLE_EQ(spin->value(), row.defaultValue);
    }
    // Only Apply or Ok writes; showing the defaults must leave both the store and the JSON file
    // untouched.
    EXPECT_TRUE(Store().allKeys().isEmpty());
    EXPECT_FALSE(JsonExists());
}

// Edits a mix of widgets and presses Apply. It then checks every stored key, the trimming of text
// fields and the rendering values in the singleton and the file.
TEST_F(OptionsDialogTest, ApplyWritesEveryKeyTrimmedAndTheRenderingValues)
{
    OvraOptionsDialog dialog;
    QSignalSpy changed(&dialog, &OvraOptionsDialog::renderSettingsChanged);
    // The surrounding spaces are removed before saving, so "  /data/projects  " is stored as
    // "/data/projects".
    Find<QLineEdit>(&dialog, "defaultProjectDirectoryEdit")->setText(QStringLiteral("  /data/projects  "));
    Find<QLineEdit>(&dialog, "defaultProjectNameEdit")->setText(QStringLiteral(" bracket "));
    Find<QLineEdit>(&dialog, "defaultImportDirectoryEdit")->setText(QStringLiteral("/data/in"));
    // An empty directory is still written as a key with an empty value, which the contains() check
    // below proves.
    Find<QLineEdit>(&dialog, "defaultExportDirectoryEdit")->setText(QString());
    Find<QCheckBox>(&dialog, "promptSaveOnNewProjectCheck")->setChecked(false);
    Find<QCheckBox>(&dialog, "showAxisGridCheck")->setChecked(false);
    // Index 1 carries item data 2, and that number, not the text, is what ends up under
    // StepParser.
    Find<QComboBox>(&dialog, "stepParserCombo")->setCurrentIndex(1);
    Find<QDoubleSpinBox>(&dialog, "lightKeySpin")->setValue(1.25);
    Find<QDoubleSpinBox>(&dialog, "matSpecularPowerSpin")->setValue(64.0);

    Press(&dialog, "applyButton");
    // Apply saves without closing, so the result stays at its initial value rather than Accepted.
    EXPECT_NE(dialog.result(), QDialog::Accepted); // Apply leaves the dialog open
    // Apply emits renderSettingsChanged once per press.
    EXPECT_EQ(changed.count(), 1);

    QSettings store = Store();
    EXPECT_EQ(store.value("Options/File/DefaultProjectDirectory").toString(), QStringLiteral("/data/projects"));
    EXPECT_EQ(store.value("Options/File/DefaultProjectName").toString(), QStringLiteral("bracket"));
    EXPECT_EQ(store.value("Options/File/RememberLastProjectDirectory").toBool(), true);
    EXPECT_EQ(store.value("Options/File/PromptSaveOnNewProject").toBool(), false);
    EXPECT_EQ(store.value("Options/Import/DefaultImportDirectory").toString(), QStringLiteral("/data/in"));
    EXPECT_EQ(store.value("Options/Import/RememberLastImportDirectory").toBool(), true);
    EXPECT_EQ(store.value("Options/Import/StepParser").toInt(), 2);
    EXPECT_EQ(store.value("Options/Import/SetIsoView").toBool(), true);
    EXPECT_EQ(store.value("Options/Import/ShowAxisGrid").toBool(), false);
    EXPECT_TRUE(store.contains("Options/Export/DefaultExportDirectory"));
    EXPECT_EQ(store.value("Options/Export/DefaultExportDirectory").toString(), QString());
    EXPECT_EQ(store.value("Options/Export/RememberLastExportDirectory").toBool(), true);
    // 11 keys: four under File, five under Import and two under Export. The rendering values are
    // not in this store.
    EXPECT_EQ(store.allKeys().size(), 11);

    // Rendering values go to the OvraDebugSettings singleton and its JSON file, not to QSettings.
    EXPECT_DOUBLE_EQ(OvraDebugSettings::GetInstance().LightKeyIntensity(), 1.25);
    EXPECT_DOUBLE_EQ(OvraDebugSettings::GetInstance().MatSpecularPower(), 64.0);
    const std::string json = Json();
    EXPECT_NE(json.find("\"lightKeyIntensity\""), std::string::npos) << json;
    // A plain substring search, so it only shows that 1.25 appears somewhere in the file text.
    EXPECT_NE(json.find("1.25"), std::string::npos) << json;
}

// Seeds the store and the singleton with a mix of valid and invalid values, checks what the dialog
// shows, then checks what Apply writes back.
TEST_F(OptionsDialogTest, StoredValuesAreShownAndOutOfRangeOnesWrittenBackCorrected)
{
    {
        // The QSettings object is destroyed at the end of this block, which flushes the values
        // before the dialog opens its own store.
        QSettings store = Store();
        // 7 matches neither item's data (1 or 2). The combo therefore falls back to the legacy
        // parser, and Apply then rewrites StepParser as 1.
        store.setValue("Options/Import/StepParser", 7);
        store.setValue("Options/File/DefaultProjectName", QStringLiteral("bracket"));
        store.setValue("Options/File/RememberLastProjectDirectory", false);
        store.setValue("Options/Export/DefaultExportDirectory", QStringLiteral("/data/out"));
    }
    // Both values lie outside the spin box ranges: 200 exceeds the maximum of 128, and 0.00001 is
    // below the minimum of 0.0001. QDoubleSpinBox clamps them when they are loaded.
    OvraDebugSettings::GetInstance().SetMatSpecularPower(200.0);
    OvraDebugSettings::GetInstance().SetMeshDeflection(0.00001);

    OvraOptionsDialog dialog;
    EXPECT_EQ(Find<QComboBox>(&dialog, "stepParserCombo")->currentText(), QStringLiteral("Legacy STEP parser"));
    EXPECT_EQ(Find<QLineEdit>(&dialog, "defaultProjectNameEdit")->text(), QStringLiteral("bracket"));
    EXPECT_FALSE(Find<QCheckBox>(&dialog, "rememberLastProjectDirectoryCheck")->isChecked());
    EXPECT_EQ(Find<QLineEdit>(&dialog, "defaultExportDirectoryEdit")->text(), QStringLiteral("/data/out"));
    EXPECT_DOUBLE_EQ(Find<QDoubleSpinBox>(&dialog, "matSpecularPowerSpin")->value(), 128.0);
    EXPECT_DOUBLE_EQ(Find<QDoubleSpinBox>(&dialog, "meshDeflectionSpin")->value(), 0.0001);

    // Apply saves what the widgets show, so the clamped 128 and 0.0001 replace the out-of-range
    // values in the singleton and the file.
    Press(&dialog, "applyButton");
    EXPECT_EQ(Store().value("Options/Import/StepParser").toInt(), 1);
    EXPECT_DOUBLE_EQ(OvraDebugSettings::GetInstance().MatSpecularPower(), 128.0);
    EXPECT_DOUBLE_EQ(OvraDebugSettings::GetInstance().MeshDeflection(), 0.0001);
    EXPECT_NE(Json().find("128"), std::string::npos);
}

// Defaults only resets the widgets. Cancel then leaves the store, the singleton and the file
// untouched, while Defaults followed by Ok persists every default.
TEST_F(OptionsDialogTest, DefaultsStoreNothingUntilOk)
{
    {
        QSettings store = Store();
        store.setValue("Options/File/DefaultProjectName", QStringLiteral("bracket"));
        store.setValue("Options/Import/SetIsoView", false);
    }
    OvraDebugSettings::GetInstance().SetLightTopIntensity(1.5);
    {
        OvraOptionsDialog dialog;
        dialog.show();
        Press(&dialog, "defaultsButton");
        EXPECT_EQ(Find<QLineEdit>(&dialog, "defaultProjectNameEdit")->text(), QStringLiteral("project001"));
        EXPECT_TRUE(Find<QCheckBox>(&dialog, "setIsoViewCheck")->isChecked());
        // 0.3 is lightTopSpin's default from kRenderRows, replacing the 1.5 set on the singleton
        // above.
        EXPECT_DOUBLE_EQ(Find<QDoubleSpinBox>(&dialog, "lightTopSpin")->value(), 0.3);
        PressStandard(&dialog, QDialogButtonBox::Cancel);
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
    }
    EXPECT_EQ(Store().value("Options/File/DefaultProjectName").toString(), QStringLiteral("bracket"));
    // Still just the two keys written by the seeding block; Cancel added nothing.
    EXPECT_EQ(Store().allKeys().size(), 2);
    // The singleton keeps 1.5, so cancelling after Defaults does not reach the render settings.
    EXPECT_DOUBLE_EQ(OvraDebugSettings::GetInstance().LightTopIntensity(), 1.5);
    EXPECT_FALSE(JsonExists());

    OvraOptionsDialog dialog;
    QSignalSpy changed(&dialog, &OvraOptionsDialog::renderSettingsChanged);
    dialog.show();
    Press(&dialog, "defaultsButton");
    // Ok both saves and accepts, just as Apply followed by closing would.
    PressStandard(&dialog, QDialogButtonBox::Ok);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(changed.count(), 1);
    QSettings store = Store();
    EXPECT_EQ(store.value("Options/File/DefaultProjectName").toString(), QStringLiteral("project001"));
    EXPECT_EQ(store.value("Options/Import/SetIsoView").toBool(), true);
    EXPECT_EQ(store.value("Options/File/DefaultProjectDirectory").toString(),
        QDir::toNativeSeparators(QDir::homePath()));
    // After Ok, all 11 keys exist, including the home directory default that was never stored
    // before.
    EXPECT_EQ(store.allKeys().size(), 11);
    EXPECT_DOUBLE_EQ(OvraDebugSettings::GetInstance().LightTopIntensity(), 0.3);
    EXPECT_TRUE(JsonExists());
}

// Each Apply must signal and write the file again, even when the file already exists.
TEST_F(OptionsDialogTest, ApplyTwiceSignalsAndRewritesTheFileEachTime)
{
    OvraOptionsDialog dialog;
    QSignalSpy changed(&dialog, &OvraOptionsDialog::renderSettingsChanged);
    Press(&dialog, "applyButton");
    ASSERT_TRUE(JsonExists());
    const std::string first = Json();
    // Deleting the file means the second Apply can only pass the JsonExists check by writing it
    // again.
    ASSERT_TRUE(QFile::remove(m_jsonPath));
    Find<QDoubleSpinBox>(&dialog, "matDiffuseSpin")->setValue(0.9);
    Press(&dialog, "applyButton");
    EXPECT_EQ(changed.count(), 2);
    ASSERT_TRUE(JsonExists());
    // The content differs from the first write because matDiffuse changed from its default of 0.65
    // to 0.9.
    EXPECT_NE(Json(), first);
    EXPECT_NE(Json().find("0.9"), std::string::npos);
}

TEST_F(OptionsDialogTest, UnwritableSettingsFileStillSignals)
{
    // Points the settings file into a "missing" subfolder that the case never creates. Apply still
    // emits the signal and writes all 11 store keys.
    ovra_gui::SetDebugSettingsFilePath(QString::fromStdString(ovra_test::CaseFolder() + "/missing/debug_settings.json"));
    OvraOptionsDialog dialog;
    QSignalSpy changed(&dialog, &OvraOptionsDialog::renderSettingsChanged);
    Press(&dialog, "applyButton");
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(Store().allKeys().size(), 11);
}

} // namespace

} // namespace test_options_dialog_cpp
