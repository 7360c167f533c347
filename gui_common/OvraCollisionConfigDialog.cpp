/*
 * Builds a modal, tabbed editor over an OvraCollisionConfig record, with a summary label and two
 * preset buttons. storedConfig is the base record: setConfig, getConfig and the presets replace it
 * and push its fields into the controls through loadFromConfig. config() and the OK handler copy
 * the control values over a copy of it, or over it, through readControls, so fields without a
 * control pass through unchanged. OK also emits configChanged with the updated record before
 * closing, while Cancel leaves storedConfig as it was. updateSummary rebuilds the rich-text label
 * from the current controls after each load and on edits to the controls connected in
 * setupConnections.
 */
#include "OvraCollisionConfigDialog.h"

#include "FormBuilding.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

using ovra_gui::Named;

namespace {

// Combo data of the exact-Boolean fine phase, the value SelectByData looks for when overlap
// geometry is ticked.
constexpr int kExactBoolean = static_cast<int>(FinePhaseType::ExactBoolean);

// The range is set before the value, so the value is clamped against the intended bounds rather
// than the spin box's default 0 to 99.
QSpinBox* IntSpin(const char* name, int minimum, int maximum, int value, const QString& tip)
{
    auto* spin = Named(new QSpinBox, name);
    spin->setRange(minimum, maximum);
    spin->setValue(value);
    spin->setToolTip(tip);
    return spin;
}

QCheckBox* Check(const char* name, const QString& text, bool checked, const QString& tip)
{
    auto* box = Named(new QCheckBox(text), name);
    box->setChecked(checked);
    box->setToolTip(tip);
    return box;
}

// Selects the item carrying `value`; none when no item carries it.
void SelectByData(QComboBox* combo, int value)
{
    // findData gives -1 on a miss, and index -1 empties the combo, after which DataOf falls back
    // to the record's own value.
    combo->setCurrentIndex(combo->findData(value));
}

// The current item's value, or `fallback` when the combo has no current item.
template <typename Enum>
Enum DataOf(const QComboBox* combo, Enum fallback)
{
    if (combo->currentIndex() < 0)
        return fallback;
    // Item data are plain ints from addItem, turned back into the enum by a static_cast.
    return static_cast<Enum>(combo->currentData().toInt());
}

} // namespace

// The summary is filled once here, so until a record is loaded it describes the form defaults.
OvraCollisionConfigDialog::OvraCollisionConfigDialog(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("OvraCollisionConfigDialog"));
    setWindowTitle(tr("Collision Detection Configuration"));
    setModal(true);
    resize(560, 480);
    setupUI();
    setupConnections();
    updateSummary();
}

OvraCollisionConfigDialog::~OvraCollisionConfigDialog() = default;

void OvraCollisionConfigDialog::setupUI()
{
    // Pages and widgets added to this layout or to tabs become children of the dialog, which frees
    // them; the defaulted destructor has nothing else to do.
    auto* layout = new QVBoxLayout(this);

    auto* top = new QHBoxLayout;
    m_summary = Named(new QLabel, "summaryLabel");
    m_summary->setWordWrap(true);
    m_summary->setTextFormat(Qt::RichText);
    m_summary->setStyleSheet(
        QStringLiteral("QLabel { background-color: #f0f0f0; padding: 8px; border-radius: 4px; }"));
    // Stretch 1 gives the summary the spare width while the presets box keeps its natural size.
    top->addWidget(m_summary, 1);
    auto* presets = Named(new QGroupBox(tr("Presets")), "presetsGroup");
    auto* presetLayout = new QVBoxLayout(presets);
    m_fastPreset = Named(new QPushButton(tr("Fast Mode")), "fastPresetButton");
    m_fastPreset->setToolTip(tr("Optimized for speed, uses mesh-based detection"));
    m_accuratePreset = Named(new QPushButton(tr("Accurate Mode")), "accuratePresetButton");
    m_accuratePreset->setToolTip(tr("Optimized for precision, uses exact boolean"));
    presetLayout->addWidget(m_fastPreset);
    presetLayout->addWidget(m_accuratePreset);
    top->addWidget(presets);
    layout->addLayout(top);

    m_tabs = Named(new QTabWidget, "tabWidget");

    // Space / Acceleration
    auto* spacePage = new QWidget;
    auto* spaceForm = new QFormLayout(spacePage);
    m_spaceIndex = Named(new QComboBox, "spaceIndexCombo");
    // Each item carries an int that SelectByData matches against the record's enum value and
    // DataOf casts back, so item order is display order only.
    m_spaceIndex->addItem(tr("None"), 0);
    m_spaceIndex->addItem(tr("Uniform Grid"), 1);
    m_spaceIndex->addItem(tr("Octree"), 2);
    m_spaceIndex->addItem(tr("R-Tree"), 3);
    m_bvhBuilder = Named(new QComboBox, "bvhBuilderCombo");
    m_bvhBuilder->addItem(tr("SAH (Surface Area Heuristic)"), 0);
    m_bvhBuilder->addItem(tr("LBVH (Linear BVH)"), 1);
    m_octreeDepth = IntSpin("octreeDepthSpin", 1, 12, 6,
        tr("Maximum octree recursion depth (higher = more subdivisions)"));
    m_octreeBucket = IntSpin("octreeBucketSpin", 1, 128, 16, tr("Maximum objects per octree leaf before splitting"));
    spaceForm->addRow(tr("Space Index:"), m_spaceIndex);
    spaceForm->addRow(tr("BVH Builder:"), m_bvhBuilder);
    spaceForm->addRow(tr("Octree Max Depth:"), m_octreeDepth);
    spaceForm->addRow(tr("Octree Bucket Size:"), m_octreeBucket);
    m_tabs->addTab(spacePage, tr("Space / Acceleration"));

    // Detection Phases
    auto* phasePage = new QWidget;
    auto* phaseForm = new QFormLayout(phasePage);
    m_coarseFilter = Named(new QComboBox, "coarseFilterCombo");
    m_coarseFilter->addItem(tr("AABB"), 0);
    m_coarseFilter->addItem(tr("Thick Shell"), 1);
    m_coarseFilter->addItem(tr("Voxel Hash"), 2);
    m_coarseFilter->addItem(tr("Block vs Small"), 3);
    m_coarseFilter->setToolTip(tr("Coarse-phase filter for initial candidate pair elimination"));
    m_midPhase = Named(new QComboBox, "midPhaseCombo");
    m_midPhase->addItem(tr("Triangle BVH Distance"), 0);
    m_midPhase->addItem(tr("GJK / EPA"), 1);
    m_midPhase->addItem(tr("Surface Distance"), 2);
    m_midPhase->addItem(tr("Point Cloud KD-Tree"), 3);
    m_midPhase->addItem(tr("Triangle Octree"), 4);
    m_midPhase->addItem(tr("Face BVH (B-Rep Face Boxes)"), 5);
    m_midPhase->addItem(tr("Face Octree"), 6);
    m_midPhase->setToolTip(tr("Mid-phase algorithm for distance/overlap estimation"));
    m_finePhase = Named(new QComboBox, "finePhaseCombo");
    m_finePhase->addItem(tr("Mesh Boolean (Fast)"), 0);
    m_finePhase->addItem(tr("Exact Boolean (Precise)"), 1);
    m_finePhase->setToolTip(tr("Fine-phase algorithm for exact collision determination"));
    phaseForm->addRow(tr("Coarse Filter:"), m_coarseFilter);
    phaseForm->addRow(tr("Mid Phase:"), m_midPhase);
    phaseForm->addRow(tr("Fine Phase:"), m_finePhase);
    m_tabs->addTab(phasePage, tr("Detection Phases"));

    // Tolerance
    auto* tolerancePage = new QWidget;
    auto* toleranceForm = new QFormLayout(tolerancePage);
    m_fuzzyScale = ovra_gui::MakeDoubleSpin(nullptr, "fuzzyScaleSpin", 6, 0.00000001, 0.1, 0.00001, 0.0001);
    m_fuzzyScale->setToolTip(tr("Fuzzy tolerance = bboxDiag \xC3\x97 fuzzyScale"));
    m_shellInflation = ovra_gui::MakeDoubleSpin(nullptr, "shellInflationSpin", 5, 0.0, 0.1, 0.001, 0.0);
    m_shellInflation->setToolTip(tr("Shell inflation for thin-walled parts (fraction of diagonal)"));
    toleranceForm->addRow(tr("Fuzzy Scale:"), m_fuzzyScale);
    toleranceForm->addRow(tr("Shell Inflation:"), m_shellInflation);
    auto* lodGroup = Named(new QGroupBox(tr("Mesh LOD Deflection")), "lodGroup");
    auto* lodForm = new QFormLayout(lodGroup);
    m_lodCoarse = ovra_gui::MakeDoubleSpin(nullptr, "lodCoarseSpin", 4, 0.0001, 0.1, 0.0005, 0.003);
    m_lodMid = ovra_gui::MakeDoubleSpin(nullptr, "lodMidSpin", 4, 0.0001, 0.1, 0.0005, 0.001);
    m_lodFine = ovra_gui::MakeDoubleSpin(nullptr, "lodFineSpin", 4, 0.00001, 0.1, 0.0001, 0.0005);
    lodForm->addRow(tr("Coarse LOD:"), m_lodCoarse);
    lodForm->addRow(tr("Mid LOD:"), m_lodMid);
    lodForm->addRow(tr("Fine LOD:"), m_lodFine);
    toleranceForm->addRow(lodGroup);
    m_tabs->addTab(tolerancePage, tr("Tolerance"));

    // Cache / Performance
    auto* cachePage = new QWidget;
    auto* cacheForm = new QFormLayout(cachePage);
    m_enableCache = Check("cacheCheck", tr("Enable BVH/Mesh Cache"), true,
        tr("Cache computed meshes and BVH structures for reuse"));
    m_chunkStreaming = Check("chunkStreamingCheck", tr("Enable Chunk Streaming"), true,
        tr("Stream large meshes in chunks to reduce memory usage"));
    m_maxThreads = IntSpin("maxThreadsSpin", 0, 64, 0, tr("Maximum threads (0 = auto-detect CPU cores)"));
    // At the minimum 0 the spin box shows Auto instead of the number.
    m_maxThreads->setSpecialValueText(tr("Auto"));
    cacheForm->addRow(m_enableCache);
    cacheForm->addRow(m_chunkStreaming);
    cacheForm->addRow(tr("Max Threads:"), m_maxThreads);
    m_tabs->addTab(cachePage, tr("Cache / Performance"));

    // Results
    auto* resultsPage = new QWidget;
    auto* resultsForm = new QFormLayout(resultsPage);
    m_overlapCheck = Check("overlapCheckCheck", tr("Enable Overlap Check"), true,
        tr("Check for overlapping/intersecting parts"));
    m_containment = Check("containmentCheck", tr("Check Containment (slower)"), false,
        tr("Check if one part fully contains another (may be slow)"));
    m_overlapVolume = Check("overlapVolumeCheck", tr("Compute Overlap Volume"), false,
        tr("Calculate the volume of intersection regions"));
    m_overlapGeometry = Check("overlapGeometryCheck", tr("Compute Overlap Geometry"), false,
        tr("Generate overlap geometry for visualization (requires Exact Boolean)"));
    resultsForm->addRow(m_overlapCheck);
    resultsForm->addRow(m_containment);
    resultsForm->addRow(m_overlapVolume);
    resultsForm->addRow(m_overlapGeometry);
    m_tabs->addTab(resultsPage, tr("Results"));

    layout->addWidget(m_tabs);

    auto* buttons = Named(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel), "buttonBox");
    // storedConfig is written and configChanged emitted before accept, so both are current when
    // exec returns.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        applyCurrentValues();
        accept();
    });
    // Cancel only rejects; storedConfig keeps the last loaded or accepted record.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

void OvraCollisionConfigDialog::setupConnections()
{
    // Edits to these combos, the fuzzy scale and four checkboxes re-run updateSummary; the space,
    // mid and fine combos, the fuzzy scale and the four boxes are what the summary displays.
    for (QComboBox* combo : {m_spaceIndex, m_bvhBuilder, m_coarseFilter, m_midPhase, m_finePhase})
        connect(combo, qOverload<int>(&QComboBox::currentIndexChanged), this, &OvraCollisionConfigDialog::updateSummary);
    connect(m_fuzzyScale, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
        &OvraCollisionConfigDialog::updateSummary);
    for (QCheckBox* box : {m_enableCache, m_containment, m_overlapVolume, m_overlapGeometry})
        connect(box, &QCheckBox::toggled, this, &OvraCollisionConfigDialog::updateSummary);
    // Overlap geometry is only made by the exact Boolean.
    connect(m_overlapGeometry, &QCheckBox::toggled, this, [this](bool checked) {
        // Only ticking forces the exact Boolean; unticking leaves the fine phase alone. The forced
        // change emits currentIndexChanged and so refreshes the summary a second time.
        if (checked)
            SelectByData(m_finePhase, kExactBoolean);
    });
    connect(m_fastPreset, &QPushButton::clicked, this, &OvraCollisionConfigDialog::onPresetFast);
    connect(m_accuratePreset, &QPushButton::clicked, this, &OvraCollisionConfigDialog::onPresetAccurate);
}

void OvraCollisionConfigDialog::setConfig(const OvraCollisionConfig& config)
{
    // Kept before loading so that config() can carry the record's fields that have no control.
    storedConfig = config;
    loadFromConfig(storedConfig);
    updateSummary();
}

OvraCollisionConfig OvraCollisionConfigDialog::config() const
{
    // Reads into a copy, so storedConfig changes only on OK or a new load.
    OvraCollisionConfig result = storedConfig;
    readControls(result);
    return result;
}

void OvraCollisionConfigDialog::setSceneStats(const OvraSceneStats& stats)
{
    // Stored and followed by a refresh, though updateSummary reads only the controls.
    sceneStats = stats;
    updateSummary();
}

std::optional<OvraCollisionConfig> OvraCollisionConfigDialog::getConfig(
    QWidget* parent, const OvraCollisionConfig& initial)
{
    // Lives on the stack, so the dialog is destroyed on return; its result is read before that.
    OvraCollisionConfigDialog dialog(parent);
    dialog.storedConfig = initial;
    dialog.loadFromConfig(initial);
    dialog.updateSummary();
    // exec returns Rejected for Cancel and for closing the window alike.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // The OK handler has already updated storedConfig, so this reads the same control values over
    // it once more.
    return dialog.config();
}

void OvraCollisionConfigDialog::loadFromConfig(const OvraCollisionConfig& config)
{
    // Only this combo's signals are blocked, and the earlier block state is restored afterwards.
    // The other controls still emit and may run updateSummary several times during the load, which
    // callers follow with one more call at the end.
    const bool wasBlocked = m_spaceIndex->blockSignals(true);
    SelectByData(m_spaceIndex, static_cast<int>(config.spaceIndex));
    m_spaceIndex->blockSignals(wasBlocked);
    SelectByData(m_bvhBuilder, static_cast<int>(config.bvhBuilder));
    m_octreeDepth->setValue(config.octreeMaxDepth);
    m_octreeBucket->setValue(config.octreeBucket);
    SelectByData(m_coarseFilter, static_cast<int>(config.coarseFilter));
    SelectByData(m_midPhase, static_cast<int>(config.midPhase));
    SelectByData(m_finePhase, static_cast<int>(config.finePhase));
    m_fuzzyScale->setValue(config.fuzzyScale);
    m_shellInflation->setValue(config.shellInflation);
    m_lodCoarse->setValue(config.lodCoarseDeflection);
    m_lodMid->setValue(config.lodMidDeflection);
    m_lodFine->setValue(config.lodFineDeflection);
    m_enableCache->setChecked(config.enableCache);
    m_chunkStreaming->setChecked(config.enableChunkStreaming);
    m_overlapCheck->setChecked(config.enableOverlapCheck);
    m_maxThreads->setValue(config.maxThreads);
    m_containment->setChecked(config.enableContainment);
    m_overlapVolume->setChecked(config.computeOverlapVolume);
    // Coming after the fine phase, a record that turns overlap geometry on from off switches the
    // fine phase to exact Boolean through the toggle handler, whatever the record's own fine
    // phase.
    m_overlapGeometry->setChecked(config.computeOverlapShape);
}

void OvraCollisionConfigDialog::readControls(OvraCollisionConfig& config) const
{
    // Each enum field passes its own value as the fallback, so a combo without a current item
    // leaves that field unchanged.
    config.spaceIndex = DataOf(m_spaceIndex, config.spaceIndex);
    config.bvhBuilder = DataOf(m_bvhBuilder, config.bvhBuilder);
    config.octreeMaxDepth = m_octreeDepth->value();
    config.octreeBucket = m_octreeBucket->value();
    config.coarseFilter = DataOf(m_coarseFilter, config.coarseFilter);
    config.midPhase = DataOf(m_midPhase, config.midPhase);
    config.finePhase = DataOf(m_finePhase, config.finePhase);
    config.fuzzyScale = m_fuzzyScale->value();
    config.shellInflation = m_shellInflation->value();
    config.lodCoarseDeflection = m_lodCoarse->value();
    config.lodMidDeflection = m_lodMid->value();
    config.lodFineDeflection = m_lodFine->value();
    config.enableCache = m_enableCache->isChecked();
    config.enableChunkStreaming = m_chunkStreaming->isChecked();
    config.enableOverlapCheck = m_overlapCheck->isChecked();
    config.maxThreads = m_maxThreads->value();
    config.enableContainment = m_containment->isChecked();
    config.computeOverlapVolume = m_overlapVolume->isChecked();
    config.computeOverlapShape = m_overlapGeometry->isChecked();
}

void OvraCollisionConfigDialog::applyCurrentValues()
{
    // Writes into storedConfig itself, so later config() calls start from the accepted values.
    readControls(storedConfig);
    Q_EMIT configChanged(storedConfig);
}

void OvraCollisionConfigDialog::onPresetFast()
{
    // The preset replaces the whole base record, so fields without a control and earlier edits in
    // the form are reset as well.
    storedConfig = OvraCollisionConfig::createFastConfig();
    loadFromConfig(storedConfig);
    updateSummary();
}

void OvraCollisionConfigDialog::onPresetAccurate()
{
    // Same path as the fast preset, with the accurate record as the new base.
    storedConfig = OvraCollisionConfig::createAccurateConfig();
    loadFromConfig(storedConfig);
    updateSummary();
}

// Feature names are joined with trailing spaces that trimmed() removes, e.g. Cache and Volume give
// "Cache Volume", and no ticked box gives "None". Fuzzy appears in exponent form with two
// decimals, e.g. 0.0001 as 1.00e-04.
void OvraCollisionConfigDialog::updateSummary()
{
    QString features;
    if (m_enableCache->isChecked())
        features += QStringLiteral("Cache ");
    if (m_containment->isChecked())
        features += QStringLiteral("Containment ");
    if (m_overlapVolume->isChecked())
        features += QStringLiteral("Volume ");
    if (m_overlapGeometry->isChecked())
        features += QStringLiteral("Geometry ");
    if (features.isEmpty())
        features = QStringLiteral("None");

    // One substitution pass: a combo text holding "%" cannot disturb the others.
    m_summary->setText(
        tr("<b>Current Configuration:</b><br>Space: %1 | Mid: %2 | Fine: %3<br>Fuzzy: %4 | Features: %5")
            .arg(m_spaceIndex->currentText(), m_midPhase->currentText(), m_finePhase->currentText(),
                QString::number(m_fuzzyScale->value(), 'e', 2), features.trimmed()));
}
