#pragma once
// "Options": the user's file, import and export preferences in the product's settings store
// (keys "Options/File/...", "Options/Import/...", "Options/Export/...") and the tessellation,
// lighting and material values of OvraDebugSettings, saved to "debug_settings.json" in the
// program's folder. The stores change only on Apply or OK; renderSettingsChanged follows.

#include "ovra_gui_common_export.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QTabWidget;

class OVRA_GUI_COMMON_EXPORT OvraOptionsDialog : public QDialog
{
    Q_OBJECT

public:
    explicit OvraOptionsDialog(QWidget* parent = nullptr);
    ~OvraOptionsDialog() override;

Q_SIGNALS:
    void renderSettingsChanged();

private:
    QWidget* createFilePage();
    QWidget* createImportPage();
    QWidget* createRenderPage();
    // A line edit with a "Browse..." button that picks a directory into it.
    QWidget* createDirectoryRow(QLineEdit* edit, const QString& caption);

    void loadSettings();
    void applySettings();
    void resetDefaults();

    QTabWidget* m_tabs = nullptr;
    QLineEdit* m_defaultProjectDir = nullptr;
    QLineEdit* m_defaultProjectName = nullptr;
    QCheckBox* m_rememberProjectDir = nullptr;
    QCheckBox* m_promptSaveOnNewProject = nullptr;
    QLineEdit* m_defaultImportDir = nullptr;
    QCheckBox* m_rememberImportDir = nullptr;
    QComboBox* m_stepParser = nullptr;
    QCheckBox* m_setIsoView = nullptr;
    QCheckBox* m_showAxisGrid = nullptr;
    QLineEdit* m_defaultExportDir = nullptr;
    QCheckBox* m_rememberExportDir = nullptr;
    QDoubleSpinBox* m_meshDeflection = nullptr;
    QDoubleSpinBox* m_meshAngle = nullptr;
    QDoubleSpinBox* m_edgeSegmentAngle = nullptr;
    QDoubleSpinBox* m_lightKey = nullptr;
    QDoubleSpinBox* m_lightFill = nullptr;
    QDoubleSpinBox* m_lightBack = nullptr;
    QDoubleSpinBox* m_lightHead = nullptr;
    QDoubleSpinBox* m_lightTop = nullptr;
    QDoubleSpinBox* m_matAmbient = nullptr;
    QDoubleSpinBox* m_matDiffuse = nullptr;
    QDoubleSpinBox* m_matSpecular = nullptr;
    QDoubleSpinBox* m_matSpecularPower = nullptr;
    QDoubleSpinBox* m_normalFeatureAngle = nullptr;
};
