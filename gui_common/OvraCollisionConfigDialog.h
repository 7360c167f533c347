#pragma once
// "Collision Detection Configuration": edits the collision engine's settings record (spatial
// index, phase algorithms, tolerances, caching and threading, results), offers a fast and an
// accurate preset and shows a one-paragraph summary. It reads and writes no stored settings:
// callers hand a record in with setConfig and take the edited one from config after OK.
// Fields without a control keep the values of the record handed in (or of the preset).

#include "ovra_gui_common_export.h"

#include "OvraCollisionTypes.h"

#include <QDialog>

#include <optional>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTabWidget;

class OVRA_GUI_COMMON_EXPORT OvraCollisionConfigDialog : public QDialog
{
    Q_OBJECT

public:
    // The controls show the form's defaults, which are not those of the record.
    explicit OvraCollisionConfigDialog(QWidget* parent = nullptr);
    ~OvraCollisionConfigDialog() override;

    void setConfig(const OvraCollisionConfig& config);
    // The record handed in, with every field that has a control replaced by the control's
    // value (a combo left without a current item keeps the record's value).
    OvraCollisionConfig config() const;
    void setSceneStats(const OvraSceneStats& stats);

    // Runs a modal dialog on `initial`; the edited record on OK, nothing on Cancel or close.
    static std::optional<OvraCollisionConfig> getConfig(QWidget* parent, const OvraCollisionConfig& initial);

Q_SIGNALS:
    void configChanged(const OvraCollisionConfig& config);

public Q_SLOTS:
    void onPresetFast();
    void onPresetAccurate();
    void updateSummary();
    void applyCurrentValues();

private:
    void setupUI();
    void setupConnections();
    void loadFromConfig(const OvraCollisionConfig& config);
    // Copies the control values over `config`.
    void readControls(OvraCollisionConfig& config) const;

    QTabWidget* m_tabs = nullptr;
    QLabel* m_summary = nullptr;
    QComboBox* m_spaceIndex = nullptr;
    QComboBox* m_bvhBuilder = nullptr;
    QSpinBox* m_octreeDepth = nullptr;
    QSpinBox* m_octreeBucket = nullptr;
    QComboBox* m_coarseFilter = nullptr;
    QComboBox* m_midPhase = nullptr;
    QComboBox* m_finePhase = nullptr;
    QDoubleSpinBox* m_fuzzyScale = nullptr;
    QDoubleSpinBox* m_shellInflation = nullptr;
    QDoubleSpinBox* m_lodCoarse = nullptr;
    QDoubleSpinBox* m_lodMid = nullptr;
    QDoubleSpinBox* m_lodFine = nullptr;
    QCheckBox* m_enableCache = nullptr;
    QCheckBox* m_chunkStreaming = nullptr;
    QCheckBox* m_overlapCheck = nullptr;
    QSpinBox* m_maxThreads = nullptr;
    QCheckBox* m_containment = nullptr;
    QCheckBox* m_overlapVolume = nullptr;
    QCheckBox* m_overlapGeometry = nullptr;
    QPushButton* m_fastPreset = nullptr;
    QPushButton* m_accuratePreset = nullptr;
    OvraCollisionConfig storedConfig;
    OvraSceneStats sceneStats;
};
