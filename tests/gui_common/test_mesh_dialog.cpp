// The "Mesh Parameters" dialog.

#include "GuiCommonTestSupport.h"
#include "OvraMeshDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

#include <gtest/gtest.h>

namespace test_mesh_dialog_cpp {

namespace {

using gui_common_test::Find;

class MeshDialogTest : public ::testing::Test
{
protected:
    void SetUp() override { gui_common_test::Application(); }

    // The named button box is looked up and its standard button is clicked, as a user would. This
    // drives the accept or reject path that sets result() and params().
    static void Click(QDialog& dialog, QDialogButtonBox::StandardButton which)
    {
        Find<QDialogButtonBox>(&dialog, "buttonBox")->button(which)->click();
    }
};

// Each field is compared on its own, with EXPECT_DOUBLE_EQ for the doubles, which allows a few
// units of rounding. EXPECT rather than ASSERT makes every mismatch get reported.
void ExpectParams(const OvraMeshDialogParams& p, const OvraMeshDialogParams& e)
{
    EXPECT_EQ(p.engine, e.engine);
    EXPECT_EQ(p.elementType, e.elementType);
    EXPECT_EQ(p.strategy, e.strategy);
    EXPECT_DOUBLE_EQ(p.globalSize, e.globalSize);
    EXPECT_DOUBLE_EQ(p.minSize, e.minSize);
    EXPECT_DOUBLE_EQ(p.maxSize, e.maxSize);
    EXPECT_DOUBLE_EQ(p.minQuality, e.minQuality);
    EXPECT_DOUBLE_EQ(p.minAngle, e.minAngle);
    EXPECT_EQ(p.delaunayRefinement, e.delaunayRefinement);
    EXPECT_EQ(p.refineLevels, e.refineLevels);
    EXPECT_EQ(p.autoRepair, e.autoRepair);
}

TEST_F(MeshDialogTest, FormCarriesItsNamesTextsRangesAndDefaults)
{
    OvraMeshDialog dialog;
    EXPECT_EQ(dialog.objectName(), QStringLiteral("OvraMeshDialog"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Mesh Parameters"));
    EXPECT_EQ(dialog.size(), QSize(340, 480));

    struct Combo
    {
        const char* name;
        QStringList items;
    };
    // Item order matters, because the current index is what the record stores. Index 1 of the
    // engine combo ends up as engine 1 in the edit test.
    const Combo combos[] = {
        {"comboMeshEngine", {"Brelm (built-in)", "Gmsh"}},
        {"comboElementType", {"Surface - Triangle", "Surface - Quad (mixed)", "Volume - Tetrahedron", "Volume - Hexahedron"}},
        {"comboStrategy", {"Automatic", "Delaunay", "Advancing Front", "Octree"}},
    };
    for (const Combo& c : combos) {
        auto* combo = Find<QComboBox>(&dialog, c.name);
        ASSERT_NE(combo, nullptr);
        QStringList items;
        for (int i = 0; i < combo->count(); ++i)
            items << combo->itemText(i);
        EXPECT_EQ(items, c.items) << c.name;
        EXPECT_EQ(combo->currentIndex(), 0) << c.name;
    }

    struct Spin
    {
        const char* name;
        double minimum, maximum, step;
        int decimals;
        double value;
    };
    // Each row gives the minimum, maximum, step, decimals and starting value. The starting values
    // match the record defaults checked in the next test.
    const Spin spins[] = {
        {"spinGlobalSize", 0.001, 10000.0, 1.0, 3, 5.0},
        {"spinMinSize", 0.0001, 10000.0, 0.1, 4, 0.5},
        {"spinMaxSize", 0.001, 100000.0, 5.0, 3, 50.0},
        {"spinMinQuality", 0.05, 1.0, 0.05, 2, 0.3},
        {"spinMinAngle", 5.0, 60.0, 1.0, 1, 20.0},
    };
    for (const Spin& s : spins) {
        auto* spin = Find<QDoubleSpinBox>(&dialog, s.name);
        ASSERT_NE(spin, nullptr);
        EXPECT_DOUBLE_EQ(spin->minimum(), s.minimum) << s.name;
        EXPECT_DOUBLE_EQ(spin->maximum(), s.maximum) << s.name;
        EXPECT_DOUBLE_EQ(spin->singleStep(), s.step) << s.name;
        EXPECT_EQ(spin->decimals(), s.decimals) << s.name;
        EXPECT_DOUBLE_EQ(spin->value(), s.value) << s.name;
    }
    auto* levels = Find<QSpinBox>(&dialog, "spinRefineLevels");
    EXPECT_EQ(levels->minimum(), 1);
    EXPECT_EQ(levels->maximum(), 10);
    EXPECT_EQ(levels->value(), 5);
    EXPECT_TRUE(Find<QCheckBox>(&dialog, "checkDelaunay")->isChecked());
    auto* repair = Find<QCheckBox>(&dialog, "checkRepairGeom");
    EXPECT_TRUE(repair->isChecked());
    EXPECT_EQ(repair->text(), QStringLiteral("Auto-repair geometry (weld / heal)"));
    // Each pair gives a group box's object name and its title, as Latin-1 C strings.
    for (const auto& [name, title] : {std::pair{"groupType", "Mesh Type"}, std::pair{"groupSize", "Element Size Control"},
             std::pair{"groupQuality", "Quality Control"}, std::pair{"groupRepair", "Geometry Preprocessing"}})
        EXPECT_EQ(Find<QGroupBox>(&dialog, name)->title(), QString::fromLatin1(title));
    EXPECT_EQ(Find<QLabel>(&dialog, "labelMinQuality")->text(), QStringLiteral("Min Quality [0-1]:"));
}

TEST_F(MeshDialogTest, AcceptingUnchangedGivesTheRecordDefaults)
{
    OvraMeshDialog dialog;
    Click(dialog, QDialogButtonBox::Ok);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // An unchanged form, once accepted, must equal a default-built record. The explicit checks
    // below pin those defaults so the form and the record cannot drift apart together.
    ExpectParams(dialog.params(), OvraMeshDialogParams());
    const OvraMeshDialogParams d;
    EXPECT_EQ(d.engine, 0);
    EXPECT_DOUBLE_EQ(d.globalSize, 5.0);
    EXPECT_DOUBLE_EQ(d.minSize, 0.5);
    EXPECT_DOUBLE_EQ(d.maxSize, 50.0);
    EXPECT_DOUBLE_EQ(d.minQuality, 0.3);
    EXPECT_DOUBLE_EQ(d.minAngle, 20.0);
    EXPECT_TRUE(d.delaunayRefinement);
    EXPECT_EQ(d.refineLevels, 5);
    EXPECT_TRUE(d.autoRepair);
}

TEST_F(MeshDialogTest, AcceptanceCorrectsSizesInTheRecordOnly)
{
    struct Case
    {
        const char* name;
        double global, min, max;
        double expectedMin, expectedMax;
    };
    // When min is not below global, it becomes global/10: 5 → 0.5. When max is not above global,
    // it becomes global × 10: 50 → 500. With global 5, min 8 and max 3, both are replaced, giving
    // 0.5 and 50. An ordered set passes unchanged.
    const Case cases[] = {
        {"min equal to global", 5.0, 5.0, 50.0, 0.5, 50.0},
        {"max equal to global", 50.0, 0.5, 50.0, 0.5, 500.0},
        {"both wrong", 5.0, 8.0, 3.0, 0.5, 50.0},
        {"already ordered", 2.0, 1.0, 3.0, 1.0, 3.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OvraMeshDialog dialog;
        Find<QDoubleSpinBox>(&dialog, "spinGlobalSize")->setValue(c.global);
        Find<QDoubleSpinBox>(&dialog, "spinMinSize")->setValue(c.min);
        Find<QDoubleSpinBox>(&dialog, "spinMaxSize")->setValue(c.max);
        Click(dialog, QDialogButtonBox::Ok);
        EXPECT_DOUBLE_EQ(dialog.params().globalSize, c.global);
        EXPECT_DOUBLE_EQ(dialog.params().minSize, c.expectedMin);
        EXPECT_DOUBLE_EQ(dialog.params().maxSize, c.expectedMax);
        // The controls keep what was typed.
        EXPECT_DOUBLE_EQ(Find<QDoubleSpinBox>(&dialog, "spinMinSize")->value(), c.min);
        EXPECT_DOUBLE_EQ(Find<QDoubleSpinBox>(&dialog, "spinMaxSize")->value(), c.max);
    }
}

TEST_F(MeshDialogTest, EditedValuesReachTheRecordAndCancelLeavesIt)
{
    OvraMeshDialog dialog;
    Find<QComboBox>(&dialog, "comboMeshEngine")->setCurrentIndex(1);
    Find<QComboBox>(&dialog, "comboElementType")->setCurrentIndex(2);
    Find<QComboBox>(&dialog, "comboStrategy")->setCurrentIndex(3);
    Find<QDoubleSpinBox>(&dialog, "spinMinQuality")->setValue(0.45);
    Find<QDoubleSpinBox>(&dialog, "spinMinAngle")->setValue(30.0);
    Find<QSpinBox>(&dialog, "spinRefineLevels")->setValue(7);
    Find<QCheckBox>(&dialog, "checkDelaunay")->setChecked(false);
    Find<QCheckBox>(&dialog, "checkRepairGeom")->setChecked(false);

    // Cancel leaves the record at its defaults even though the widgets were edited, so params
    // changes only on acceptance. The following OK then reads the same edited widgets.
    Click(dialog, QDialogButtonBox::Cancel);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    ExpectParams(dialog.params(), OvraMeshDialogParams());

    Click(dialog, QDialogButtonBox::Ok);
    // Fields not set here, the three sizes, keep their defaults because their spin boxes were not
    // touched.
    OvraMeshDialogParams expected;
    expected.engine = 1;
    expected.elementType = 2;
    expected.strategy = 3;
    expected.minQuality = 0.45;
    expected.minAngle = 30.0;
    expected.refineLevels = 7;
    expected.delaunayRefinement = false;
    expected.autoRepair = false;
    ExpectParams(dialog.params(), expected);
}

TEST_F(MeshDialogTest, HexahedronDisablesAngleAndDelaunayControls)
{
    OvraMeshDialog dialog;
    auto* type = Find<QComboBox>(&dialog, "comboElementType");
    auto* angle = Find<QDoubleSpinBox>(&dialog, "spinMinAngle");
    auto* delaunay = Find<QCheckBox>(&dialog, "checkDelaunay");
    // Index 3 is "Volume - Hexahedron". The sequence moves into and out of it from several
    // indices, so both disabling and re-enabling are checked. The angle label stays enabled
    // throughout.
    for (const auto& [index, enabled] : {std::pair{3, false}, std::pair{0, true}, std::pair{3, false},
             std::pair{2, true}, std::pair{1, true}}) {
        type->setCurrentIndex(index);
        EXPECT_EQ(angle->isEnabled(), enabled) << index;
        EXPECT_EQ(delaunay->isEnabled(), enabled) << index;
        EXPECT_TRUE(Find<QLabel>(&dialog, "labelMinAngle")->isEnabled());
    }
    // Disabled controls are still read.
    type->setCurrentIndex(3);
    Click(dialog, QDialogButtonBox::Ok);
    // 20.0 and true are the starting values, read from the controls even though they are disabled.
    EXPECT_DOUBLE_EQ(dialog.params().minAngle, 20.0);
    EXPECT_TRUE(dialog.params().delaunayRefinement);
}

TEST_F(MeshDialogTest, SpinBoxesClampTypedValues)
{
    OvraMeshDialog dialog;
    auto* global = Find<QDoubleSpinBox>(&dialog, "spinGlobalSize");
    // QDoubleSpinBox::setValue clamps to the range: 0.0 becomes the minimum 0.001, and 3.0 becomes
    // the maximum 1.0.
    global->setValue(0.0);
    EXPECT_DOUBLE_EQ(global->value(), 0.001);
    auto* quality = Find<QDoubleSpinBox>(&dialog, "spinMinQuality");
    quality->setValue(3.0);
    EXPECT_DOUBLE_EQ(quality->value(), 1.0);
}

} // namespace

} // namespace test_mesh_dialog_cpp
