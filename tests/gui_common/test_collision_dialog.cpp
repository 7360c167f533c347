// The collision configuration dialog.

#include "GuiCommonTestSupport.h"
#include "OvraCollisionConfigDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>

#include <gtest/gtest.h>

namespace test_collision_dialog_cpp {

namespace {

using gui_common_test::Find;

// Fixture for the collision configuration dialog; each test builds its own dialog, so no widget
// state carries from one test to the next.
class CollisionDialog : public ::testing::Test
{
protected:
    // Qt widgets cannot be built without an application object, so it is requested before any
    // dialog is constructed.
    void SetUp() override { gui_common_test::Application(); }

    // Reads the summary label's rich text so tests can compare it exactly with a string built by
    // SummaryOf.
    static QString Summary(const QDialog& dialog) { return Find<QLabel>(&dialog, "summaryLabel")->text(); }
    // Builds the label text the dialog is expected to show, with five slots in order: space index,
    // mid phase, fine phase, fuzzy scale text and the feature list; SummaryOf("None", "Triangle
    // BVH Distance", "Mesh Boolean (Fast)", "1.00e-04", "Cache") is a new dialog's summary.
    static QString SummaryOf(const char* space, const char* mid, const char* fine, const char* fuzzy, const char* features)
    {
        // The template must match character for character, including the bold heading and both
        // <br> breaks, because every comparison uses EXPECT_EQ.
        return QStringLiteral("<b>Current Configuration:</b><br>Space: %1 | Mid: %2 | Fine: %3<br>Fuzzy: %4 | Features: %5")
            .arg(QString::fromLatin1(space), QString::fromLatin1(mid), QString::fromLatin1(fine),
                QString::fromLatin1(fuzzy), QString::fromLatin1(features));
    }
    // Helpers that look controls up by object name, so a renamed widget breaks the tests rather
    // than passing silently.
    static QComboBox* Combo(QDialog& d, const char* name) { return Find<QComboBox>(&d, name); }
    static QCheckBox* Box(QDialog& d, const char* name) { return Find<QCheckBox>(&d, name); }
};

// Checks the dialog's fixed frame (title, modality, size, five tabs in order) and the record that
// a freshly built form reads back through config(), where at least one value,
// computeOverlapVolume, comes from the form rather than from a stored record.
TEST_F(CollisionDialog, FormDefaultsDifferFromTheStoredRecord)
{
    OvraCollisionConfigDialog dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Collision Detection Configuration"));
    EXPECT_TRUE(dialog.isModal());
    // The dialog opens at a fixed 560 by 480 size.
    EXPECT_EQ(dialog.size(), QSize(560, 480));
    auto* tabs = Find<QTabWidget>(&dialog, "tabWidget");
    // ASSERT rather than EXPECT, because the loop below reads tab texts 0 to 4 and must not run on
    // a shorter tab list.
    ASSERT_EQ(tabs->count(), 5);
    const char* tabTexts[] = {"Space / Acceleration", "Detection Phases", "Tolerance", "Cache / Performance", "Results"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(tabs->tabText(i), QString::fromLatin1(tabTexts[i]));

    EXPECT_EQ(Combo(dialog, "spaceIndexCombo")->currentText(), QStringLiteral("None"));
    EXPECT_EQ(Combo(dialog, "finePhaseCombo")->currentText(), QStringLiteral("Mesh Boolean (Fast)"));
    // The fuzzy scale 0.0001 is shown in exponent form with two decimals, "1.00e-04"; with only
    // the cache among the listed features, the last slot reads "Cache".
    EXPECT_EQ(Summary(dialog), SummaryOf("None", "Triangle BVH Distance", "Mesh Boolean (Fast)", "1.00e-04", "Cache"));

    // config() reads the controls back into a record, so these values are the form's starting
    // values.
    const OvraCollisionConfig config = dialog.config();
    EXPECT_EQ(config.spaceIndex, SpaceIndexType::None);
    EXPECT_EQ(config.finePhase, FinePhaseType::MeshBoolean);
    EXPECT_EQ(config.octreeMaxDepth, 6);
    EXPECT_EQ(config.octreeBucket, 16);
    EXPECT_DOUBLE_EQ(config.fuzzyScale, 0.0001);
    EXPECT_DOUBLE_EQ(config.lodCoarseDeflection, 0.003);
    EXPECT_DOUBLE_EQ(config.lodFineDeflection, 0.0005);
    EXPECT_TRUE(config.enableCache);
    EXPECT_TRUE(config.enableOverlapCheck);
    EXPECT_FALSE(config.computeOverlapVolume); // the form's default, not the record's
    EXPECT_EQ(config.maxThreads, 0);

    auto* threads = Find<QSpinBox>(&dialog, "maxThreadsSpin");
    // QSpinBox shows its special value text in place of its minimum, which is how a thread count
    // of 0 appears to the user.
    EXPECT_EQ(threads->specialValueText(), QStringLiteral("Auto"));
    EXPECT_EQ(threads->maximum(), 64);
    EXPECT_EQ(Find<QPushButton>(&dialog, "fastPresetButton")->toolTip(),
        QStringLiteral("Optimized for speed, uses mesh-based detection"));
    // The tooltip states the rule that OverlapGeometrySelectsTheExactBoolean checks.
    EXPECT_EQ(Box(dialog, "overlapGeometryCheck")->toolTip(),
        QStringLiteral("Generate overlap geometry for visualization (requires Exact Boolean)"));
    // Six decimals let small scales such as 0.00125 be entered, although the summary rounds them
    // to "1.25e-03".
    EXPECT_EQ(Find<QDoubleSpinBox>(&dialog, "fuzzyScaleSpin")->decimals(), 6);

    // Combo items carry their enumeration values.
    auto* mid = Combo(dialog, "midPhaseCombo");
    // Seven mid-phase methods; item 5 carries data 5, so a record's enumeration value is found by
    // item data, not by text or position alone.
    ASSERT_EQ(mid->count(), 7);
    EXPECT_EQ(mid->itemText(5), QStringLiteral("Face BVH (B-Rep Face Boxes)"));
    EXPECT_EQ(mid->itemData(5).toInt(), 5);
    // The space index combo follows the same rule: item 3 carries 3.
    EXPECT_EQ(Combo(dialog, "spaceIndexCombo")->itemData(3).toInt(), 3);
}

// The summary covers only the space, mid, fine, fuzzy and feature settings, so changing octree
// depth or thread count leaves its text unchanged.
TEST_F(CollisionDialog, SummaryFollowsItsControlsOnly)
{
    OvraCollisionConfigDialog dialog;
    const QString initial = Summary(dialog);
    Find<QSpinBox>(&dialog, "octreeDepthSpin")->setValue(9);
    Find<QSpinBox>(&dialog, "maxThreadsSpin")->setValue(4);
    EXPECT_EQ(Summary(dialog), initial);

    // With no feature left the last slot reads "None" rather than being empty.
    Box(dialog, "cacheCheck")->setChecked(false);
    EXPECT_EQ(Summary(dialog), SummaryOf("None", "Triangle BVH Distance", "Mesh Boolean (Fast)", "1.00e-04", "None"));
    // Features appear in a fixed order, not in the order they were switched on: volume is checked
    // before containment, yet the summary reads "Containment Volume".
    Box(dialog, "overlapVolumeCheck")->setChecked(true);
    Box(dialog, "containmentCheck")->setChecked(true);
    // Space index 2 is Octree and mid-phase index 1 is GJK / EPA, as the expected summary below
    // shows.
    Combo(dialog, "spaceIndexCombo")->setCurrentIndex(2);
    Combo(dialog, "midPhaseCombo")->setCurrentIndex(1);
    Find<QDoubleSpinBox>(&dialog, "fuzzyScaleSpin")->setValue(0.00125);
    EXPECT_EQ(Summary(dialog), SummaryOf("Octree", "GJK / EPA", "Mesh Boolean (Fast)", "1.25e-03", "Containment Volume"));
}

// A preset replaces the whole record, including fields that have no control, so a custom record's
// values must not survive the click.
TEST_F(CollisionDialog, PresetsLoadWholeRecords)
{
    OvraCollisionConfigDialog dialog;
    OvraCollisionConfig custom;
    custom.bvhMaxIterations = 123;
    custom.hardware = HardwareMode::GPU;
    // bvhMaxIterations 123 and GPU hardware have no control; they sit only in the record stored by
    // setConfig.
    dialog.setConfig(custom);

    // The accurate preset selects Octree, triangle BVH distance and the exact boolean and switches
    // on all three overlap options.
    Find<QPushButton>(&dialog, "accuratePresetButton")->click();
    EXPECT_EQ(Combo(dialog, "spaceIndexCombo")->currentText(), QStringLiteral("Octree"));
    EXPECT_EQ(Combo(dialog, "midPhaseCombo")->currentText(), QStringLiteral("Triangle BVH Distance"));
    EXPECT_EQ(Combo(dialog, "finePhaseCombo")->currentText(), QStringLiteral("Exact Boolean (Precise)"));
    EXPECT_TRUE(Box(dialog, "containmentCheck")->isChecked());
    EXPECT_TRUE(Box(dialog, "overlapVolumeCheck")->isChecked());
    EXPECT_TRUE(Box(dialog, "overlapGeometryCheck")->isChecked());
    OvraCollisionConfig accurate = dialog.config();
    // presetLevel 3 marks the accurate preset; the fast preset below gives 0.
    EXPECT_EQ(accurate.presetLevel, 3);
    EXPECT_EQ(accurate.bvhMaxIterations, 10000000); // fields without a control come from the preset
    EXPECT_EQ(accurate.hardware, HardwareMode::Auto);
    // With cache, containment, volume and geometry all on, the four feature words appear in their
    // fixed order.
    EXPECT_EQ(Summary(dialog),
        SummaryOf("Octree", "Triangle BVH Distance", "Exact Boolean (Precise)", "1.00e-04", "Cache Containment Volume Geometry"));

    // Clicking fast after accurate must switch every overlap option off again, so nothing from the
    // previous preset carries over.
    Find<QPushButton>(&dialog, "fastPresetButton")->click();
    EXPECT_EQ(Combo(dialog, "spaceIndexCombo")->currentText(), QStringLiteral("Uniform Grid"));
    EXPECT_EQ(Combo(dialog, "midPhaseCombo")->currentText(), QStringLiteral("Triangle BVH Distance"));
    EXPECT_EQ(Combo(dialog, "finePhaseCombo")->currentText(), QStringLiteral("Mesh Boolean (Fast)"));
    EXPECT_FALSE(Box(dialog, "containmentCheck")->isChecked());
    EXPECT_FALSE(Box(dialog, "overlapVolumeCheck")->isChecked());
    EXPECT_FALSE(Box(dialog, "overlapGeometryCheck")->isChecked());
    EXPECT_EQ(dialog.config().presetLevel, 0);
}

// Checking overlap geometry forces the fine phase to the exact boolean, whose item data is 1; the
// rule acts only when the box becomes checked.
TEST_F(CollisionDialog, OverlapGeometrySelectsTheExactBoolean)
{
    OvraCollisionConfigDialog dialog;
    auto* fine = Combo(dialog, "finePhaseCombo");
    auto* geometry = Box(dialog, "overlapGeometryCheck");
    // setChecked emits the toggle signal just as a click would, so the dialog's rule runs without
    // user input.
    geometry->setChecked(true);
    EXPECT_EQ(fine->currentData().toInt(), 1);
    // Index 0 is the mesh boolean (data 0); choosing it while geometry is still checked is
    // allowed.
    fine->setCurrentIndex(0);
    geometry->setChecked(false);
    EXPECT_EQ(fine->currentData().toInt(), 0); // unchecking changes nothing else

    // Loading sets the check box after the combo, so the rule wins.
    OvraCollisionConfig record;
    record.computeOverlapShape = true;
    record.finePhase = FinePhaseType::MeshBoolean;
    // The record asks for mesh boolean together with an overlap shape; after loading, the combo
    // shows the exact boolean instead.
    dialog.setConfig(record);
    EXPECT_EQ(fine->currentText(), QStringLiteral("Exact Boolean (Precise)"));
    // config() reads the combo, so the forced choice also reaches the returned record.
    EXPECT_EQ(dialog.config().finePhase, FinePhaseType::ExactBoolean);
}

// Fields without a control must pass through setConfig and config() unchanged, while fields that
// have one (octree depth and bucket, space index, threads) take the control's value.
TEST_F(CollisionDialog, FieldsWithoutAControlKeepTheirStoredValues)
{
    OvraCollisionConfig record;
    record.bvhType = BvhVolumeType::KDOP;
    record.lbvhNeighborWindow = 7;
    record.curvatureRefine = true;
    record.hardware = HardwareMode::CPU;
    record.memoryHighWaterMB = 4096;
    record.priority = CollisionPriority::DistanceFirst;
    record.presetLevel = 2;
    record.strictMode = true;
    record.timeBudgetSeconds = 12.5;
    record.bvhMaxIterations = 55;
    record.bvhSeparationFactor = 3.5;
    // octreeMaxDepth, spaceIndex and maxThreads do have controls, so these values also check that
    // setConfig loads them into the controls and config() reads them back.
    record.octreeMaxDepth = 9;
    record.spaceIndex = SpaceIndexType::RTree;
    record.coarseFilter = CoarseFilterType::VoxelHash;
    record.maxThreads = 8;

    OvraCollisionConfigDialog dialog;
    // The spy starts before loading, so loading and editing are both shown to emit nothing.
    QSignalSpy changed(&dialog, &OvraCollisionConfigDialog::configChanged);
    dialog.setConfig(record);
    // Only the bucket size is edited after loading; its 32 must replace the record's value while
    // every other field stays as loaded.
    Find<QSpinBox>(&dialog, "octreeBucketSpin")->setValue(32);
    const OvraCollisionConfig result = dialog.config();
    EXPECT_EQ(result.bvhType, BvhVolumeType::KDOP);
    EXPECT_EQ(result.lbvhNeighborWindow, 7);
    EXPECT_TRUE(result.curvatureRefine);
    EXPECT_EQ(result.hardware, HardwareMode::CPU);
    EXPECT_EQ(result.memoryHighWaterMB, 4096u);
    EXPECT_EQ(result.priority, CollisionPriority::DistanceFirst);
    EXPECT_EQ(result.presetLevel, 2);
    EXPECT_TRUE(result.strictMode);
    EXPECT_DOUBLE_EQ(result.timeBudgetSeconds, 12.5);
    EXPECT_EQ(result.bvhMaxIterations, 55);
    EXPECT_DOUBLE_EQ(result.bvhSeparationFactor, 3.5);
    EXPECT_EQ(result.octreeMaxDepth, 9);
    EXPECT_EQ(result.octreeBucket, 32);
    EXPECT_EQ(result.spaceIndex, SpaceIndexType::RTree);
    EXPECT_EQ(result.coarseFilter, CoarseFilterType::VoxelHash);
    EXPECT_EQ(result.maxThreads, 8);
    // configChanged belongs to accepting the dialog, as the next test shows, not to loading or
    // editing.
    EXPECT_EQ(changed.count(), 0);

    // A value no item carries leaves the combo empty and the record's value in place.
    OvraCollisionConfig odd;
    // 42 matches no item's data in the mid-phase combo.
    odd.midPhase = static_cast<MidPhaseType>(42);
    dialog.setConfig(odd);
    // With no item selected (index -1), config() keeps the stored value instead of reading one
    // from the combo.
    EXPECT_EQ(Combo(dialog, "midPhaseCombo")->currentIndex(), -1);
    EXPECT_EQ(static_cast<int>(dialog.config().midPhase), 42);
}

// Cancel neither stores nor signals; opening the same dialog again and pressing OK emits the
// edited record with its fields that have no control taken from the stored record.
TEST_F(CollisionDialog, OkAppliesAndSignalsCancelKeepsTheStoredRecord)
{
    OvraCollisionConfigDialog dialog;
    QSignalSpy changed(&dialog, &OvraCollisionConfigDialog::configChanged);
    OvraCollisionConfig record;
    record.bvhMaxIterations = 77;
    dialog.setConfig(record);
    dialog.show();
    // Builder index 1 is LBVH, as the emitted record confirms below.
    Combo(dialog, "bvhBuilderCombo")->setCurrentIndex(1);
    Find<QDialogButtonBox>(&dialog, "buttonBox")->button(QDialogButtonBox::Cancel)->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(changed.count(), 0);

    // The controls still show the edit; OK takes it into the stored record.
    dialog.show();
    // The controls kept the earlier edit across the cancel, so pressing OK alone applies it.
    Find<QDialogButtonBox>(&dialog, "buttonBox")->button(QDialogButtonBox::Ok)->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    ASSERT_EQ(changed.count(), 1);
    // The first argument of the first emission, converted back from the QVariant that QSignalSpy
    // stored.
    const auto emitted = changed.at(0).at(0).value<OvraCollisionConfig>();
    EXPECT_EQ(emitted.bvhBuilder, BvhBuilderType::LBVH);
    // 77 came only from setConfig, so the emitted record keeps fields that have no control.
    EXPECT_EQ(emitted.bvhMaxIterations, 77);
}

// getConfig runs the dialog modally and blocks; each pass queues a zero-delay timer that acts on
// the dialog once its modal loop is running.
TEST_F(CollisionDialog, GetConfigReturnsTheEditOnOkAndNothingOtherwise)
{
    // The accurate preset with one field that has no control changed, to show the dialog starts
    // from this record and keeps such fields.
    OvraCollisionConfig initial = OvraCollisionConfig::createAccurateConfig();
    initial.bvhSeparationFactor = 9.0;

    enum class Close { Ok, Cancel, Window };
    // Closing the window counts as a rejection, the same as Cancel.
    for (Close how : {Close::Ok, Close::Cancel, Close::Window}) {
        int signals = 0;
        // The zero-delay lambda runs inside getConfig's modal event loop, where
        // activeModalWidget() is the new dialog.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<OvraCollisionConfigDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            // Counts configChanged emissions from this pass's dialog only.
            QObject::connect(dialog, &OvraCollisionConfigDialog::configChanged, [&] { ++signals; });
            // The dialog starts from the initial record.
            EXPECT_EQ(Combo(*dialog, "spaceIndexCombo")->currentText(), QStringLiteral("Octree"));
            // An edit that only OK should carry into the returned record.
            Find<QSpinBox>(dialog, "octreeDepthSpin")->setValue(11);
            auto* box = Find<QDialogButtonBox>(dialog, "buttonBox");
            if (how == Close::Ok)
                box->button(QDialogButtonBox::Ok)->click();
            else if (how == Close::Cancel)
                box->button(QDialogButtonBox::Cancel)->click();
            else
                dialog->close();
        });
        // Returns a value only when the dialog was accepted; Cancel and closing both give an empty
        // optional.
        const std::optional<OvraCollisionConfig> result = OvraCollisionConfigDialog::getConfig(nullptr, initial);
        if (how == Close::Ok) {
            ASSERT_TRUE(result.has_value());
            EXPECT_EQ(result->octreeMaxDepth, 11);
            EXPECT_EQ(result->spaceIndex, SpaceIndexType::Octree);
            EXPECT_DOUBLE_EQ(result->bvhSeparationFactor, 9.0);
            // presetLevel has no control, so 3 comes through from the initial accurate record.
            EXPECT_EQ(result->presetLevel, 3);
            EXPECT_EQ(signals, 1);
        } else {
            EXPECT_FALSE(result.has_value());
            EXPECT_EQ(signals, 0);
        }
        // No modal widget is left after getConfig returns, so the next pass's timer cannot find a
        // stale dialog.
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
}

} // namespace

} // namespace test_collision_dialog_cpp

