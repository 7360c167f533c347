// The move, rotate, mirror, slice and extrude input dialogs (German default locale: every
// number is still read and shown with a point).

#include "ExtrudInputDlg.h"
#include "GuiCommonTestSupport.h"
#include "MirrorDialog.h"
#include "MoveInput.h"
#include "SliceInputDialog.h"
#include "rotateInputDlg.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <gp_Ax1.hxx>
#include <gp_Trsf.hxx>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace test_transform_dialogs_cpp {

namespace {

using gui_common_test::ExpectForm;
using gui_common_test::Find;
using gui_common_test::WarningRecorder;

// One tolerance serves every coordinate and angle check, because results such as 0.6 and 0.8 from
// normalising (3,4,0), or π/2 from 90 degrees, are not exact in binary.
constexpr double kTol = 1e-12;

// Widgets can only be built once the application object exists, so SetUp creates or reuses it
// before each test.
class TransformDialogs : public ::testing::Test
{
protected:
    void SetUp() override { gui_common_test::Application(); }
};

// Converts the Latin-1 literal so that each case can list plain C strings for the edit text.
void Type(QWidget* dialog, const char* edit, const char* text)
{
    gui_common_test::Type(dialog, edit, QString::fromLatin1(text));
}

// Finds the button by object name and clicks it. The connected slot runs before click() returns,
// so result() and the getters can be checked on the next line.
void Press(QWidget* dialog, const char* button)
{
    Find<QPushButton>(dialog, button)->click();
}

// Compares each axis separately so that a failure names the wrong component.
void ExpectPoint(const gp_XYZ& actual, double x, double y, double z)
{
    EXPECT_NEAR(actual.X(), x, kTol);
    EXPECT_NEAR(actual.Y(), y, kTol);
    EXPECT_NEAR(actual.Z(), z, kTol);
}

// The first block checks the form and the untouched defaults. The second checks how MoveInput
// parses text and how it handles Cancel.
TEST_F(TransformDialogs, MoveInputFormAndResults)
{
    {
        MoveInput dialog;
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Input Move Parameter"));
        EXPECT_EQ(dialog.size(), QSize(216, 157));
        EXPECT_EQ(dialog.sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
        EXPECT_EQ(dialog.sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
        EXPECT_EQ(dialog.font().families(), QStringList{QStringLiteral("Microsoft YaHei UI")});
        EXPECT_EQ(Find<QLabel>(&dialog, "label")->font().pointSize(), 10);
        ExpectForm(&dialog, {
            {"pushButton_OK", "MoveInput", {10, 120, 93, 28}, "OK"},
            {"pushButton_Cancel", "MoveInput", {110, 120, 93, 28}, "Cancel"},
            {"groupBox", "MoveInput", {10, 10, 191, 101}, ""},
            {"label", "groupBox", {20, 10, 41, 21}, "dx"},
            {"lineEdit_Dx", "groupBox", {80, 10, 81, 20}, "0.0"},
            {"label_2", "groupBox", {20, 40, 54, 21}, "dy"},
            {"lineEdit_Dy", "groupBox", {80, 40, 81, 20}, "0.0"},
            {"label_3", "groupBox", {20, 70, 54, 21}, "dz"},
            {"lineEdit_Dz", "groupBox", {80, 70, 81, 20}, "0.0"},
        });
        Press(&dialog, "pushButton_OK");
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        // Seeded with 9 so that the zero check proves GetMoveData overwrote every out-parameter.
        double dx = 9, dy = 9, dz = 9;
        dialog.GetMoveData(dx, dy, dz);
        ExpectPoint(gp_XYZ(dx, dy, dz), 0, 0, 0);
    }
    {
        MoveInput dialog;
        Type(&dialog, "lineEdit_Dx", "1.5");
        Type(&dialog, "lineEdit_Dy", "2,5"); // not a number in the C format: 0
        // Surrounding spaces and exponent notation are still read: " -3e1 " gives -30.
        Type(&dialog, "lineEdit_Dz", " -3e1 ");
        double dx, dy, dz;
        dialog.GetMoveData(dx, dy, dz);
        ExpectPoint(gp_XYZ(dx, dy, dz), 1.5, 0.0, -30.0);
        // Shown first so that isVisible() being false after Cancel proves the dialog hid itself.
        dialog.show();
        Press(&dialog, "pushButton_Cancel");
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
        EXPECT_FALSE(dialog.isVisible());
    }
}

// The getters report stored values, and these change only when OK is pressed, not when an edit is
// typed into.
TEST_F(TransformDialogs, RotateInputStoresOnOkOnly)
{
    rotateInputDlg dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Rotate Parameters"));
    EXPECT_EQ(dialog.size(), QSize(273, 300));
    ExpectForm(&dialog, {
        {"groupBox", "rotateInputDlg", {10, 20, 251, 181}, "Rotate Axis"},
        {"label_2", "groupBox", {20, 30, 41, 16}, "xDir"},
        {"lineEdit_xDir", "groupBox", {80, 30, 113, 20}, "0"},
        {"label_3", "groupBox", {20, 60, 41, 16}, "yDir"},
        {"lineEdit_yDir", "groupBox", {80, 60, 113, 20}, "0"},
        {"label_4", "groupBox", {20, 90, 41, 16}, "zDir"},
        {"lineEdit_zDir", "groupBox", {80, 90, 113, 20}, "1"},
        {"label_5", "groupBox", {20, 120, 51, 16}, "Angle"},
        {"lineEdit_Degree", "groupBox", {80, 120, 113, 20}, "90"},
        {"label", "groupBox", {20, 150, 51, 16}, "BasePt"},
        {"lineEdit_xPt", "groupBox", {80, 150, 40, 20}, "0"},
        {"lineEdit_yPt", "groupBox", {130, 150, 40, 20}, "0"},
        {"lineEdit_zPt", "groupBox", {180, 150, 40, 20}, "0"},
        {"pushButton_OK", "rotateInputDlg", {30, 230, 93, 28}, "OK"},
        {"pushButton_Cancel", "rotateInputDlg", {150, 230, 93, 28}, "Cancel"},
    });
    // Before OK: the constructor's values.
    EXPECT_EQ(dialog.GetAngle(), 0.0);
    // Before OK the direction getter gives (1,0,0) while the axis getter already points along Z,
    // so the two start out independent of each other and of the edits.
    ExpectPoint(dialog.GetRotateDir().XYZ(), 1, 0, 0);
    ExpectPoint(dialog.GetRotateAxis().Direction().XYZ(), 0, 0, 1);

    Press(&dialog, "pushButton_OK");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // OK reads the default "90" as degrees and stores radians: 90 × π/180 = π/2.
    EXPECT_NEAR(dialog.GetAngle(), 3.141592653589793 / 2, kTol);
    ExpectPoint(dialog.GetRotateDir().XYZ(), 0, 0, 1);
    ExpectPoint(dialog.GetBasePt().XYZ(), 0, 0, 0);
    ExpectPoint(dialog.GetRotateAxis().Direction().XYZ(), 0, 0, 1);
    ExpectPoint(dialog.GetRotateAxis().Location().XYZ(), 0, 0, 0);

    // With xDir reset to 0 the direction is (0,0,5). The check below expects (0,0,1), so the
    // stored direction is normalised.
    Type(&dialog, "lineEdit_zDir", "5");
    Type(&dialog, "lineEdit_xDir", "0");
    Type(&dialog, "lineEdit_Degree", "-45.5");
    Type(&dialog, "lineEdit_xPt", "1");
    Type(&dialog, "lineEdit_yPt", "-2.25");
    // Text that is not a number reads as 0, so the base point and axis location come out as
    // (1,-2.25,0).
    Type(&dialog, "lineEdit_zPt", "abc");
    Press(&dialog, "pushButton_OK");
    // -45.5 degrees is stored as -45.5 × π/180, about -0.794 radians.
    EXPECT_NEAR(dialog.GetAngle(), -45.5 * 3.141592653589793 / 180.0, kTol);
    ExpectPoint(dialog.GetRotateDir().XYZ(), 0, 0, 1);
    ExpectPoint(dialog.GetBasePt().XYZ(), 1, -2.25, 0);
    ExpectPoint(dialog.GetRotateAxis().Location().XYZ(), 1, -2.25, 0);

    dialog.show();
    Press(&dialog, "pushButton_Cancel");
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

// The rotate, extrude and mirror dialogs share one rule: an all-zero direction gives exactly one
// warning parented to the dialog, the dialog stays open, and the stored values stay as they were.
TEST_F(TransformDialogs, ZeroDirectionWarnsAndKeepsTheDialogAndItsValues)
{
    struct Case
    {
        const char* name;
        std::function<QDialog*()> make;
        std::vector<const char*> directionEdits;
        const char* title;
    };
    const Case cases[] = {
        {"rotate", [] { return new rotateInputDlg; }, {"lineEdit_xDir", "lineEdit_yDir", "lineEdit_zDir"},
            "Rotate Parameters"},
        {"extrude", [] { return new ExtrudInputDlg; }, {"lineEdit_XDir", "lineEdit_YDir", "lineEdit_ZDir"},
            "Extrude Parameters"},
        {"mirror about an axis", [] { return new MirrorDialog; }, {"lineEdit_axisX", "lineEdit_axisY", "lineEdit_axisZ"},
            "Mirror"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<QDialog> dialog(c.make());
        // Each text leaves every direction component at zero as far as the dialog is concerned: a
        // literal 0, a string that reads as 0, and 1e-320, which is not zero yet is still refused.
        // Compare 1e-300 below, which is accepted.
        for (const char* texts : {"0", "not a number", "1e-320"}) {
            // A fresh recorder for each text, so the count of exactly one warning applies to that
            // single press.
            WarningRecorder warnings;
            // Shown on each pass so that isVisible() afterwards proves the warning did not close
            // the dialog.
            dialog->show();
            for (const char* edit : c.directionEdits)
                Type(dialog.get(), edit, texts);
            Press(dialog.get(), "pushButton_OK");
            ASSERT_EQ(warnings.Warnings().size(), 1u) << texts;
            EXPECT_EQ(warnings.Warnings()[0].parent, dialog.get());
            EXPECT_EQ(warnings.Warnings()[0].title, QString::fromLatin1(c.title));
            EXPECT_EQ(warnings.Warnings()[0].text, QStringLiteral("Direction cannot be zero."));
            EXPECT_TRUE(dialog->isVisible());
            // No accept happened, so result() still holds its initial Rejected value.
            EXPECT_EQ(dialog->result(), QDialog::Rejected);
        }
        // After three refused presses each dialog must still report its constructor values. The
        // dynamic_cast picks which getters to check for this case.
        if (auto* rotate = dynamic_cast<rotateInputDlg*>(dialog.get())) {
            EXPECT_EQ(rotate->GetAngle(), 0.0);
            ExpectPoint(rotate->GetRotateDir().XYZ(), 1, 0, 0);
        } else if (auto* extrude = dynamic_cast<ExtrudInputDlg*>(dialog.get())) {
            EXPECT_EQ(extrude->GetHeightValue(), 0.0);
            ExpectPoint(extrude->GetExtrudeDirection().XYZ(), 1, 0, 0);
        } else if (auto* mirror = dynamic_cast<MirrorDialog*>(dialog.get())) {
            gp_Trsf trsf;
            mirror->GetMirrorData(trsf);
            EXPECT_EQ(trsf.Form(), gp_Identity);
        }
        // A tiny but real direction is accepted and comes out as a unit vector.
        for (const char* edit : c.directionEdits)
            Type(dialog.get(), edit, "0");
        // Only the middle component is set, so the direction is (0,1e-300,0). It has to pass the
        // zero check without a warning.
        Type(dialog.get(), c.directionEdits[1], "1e-300");
        WarningRecorder warnings;
        Press(dialog.get(), "pushButton_OK");
        EXPECT_TRUE(warnings.Warnings().empty());
        EXPECT_EQ(dialog->result(), QDialog::Accepted);
    }
}

TEST_F(TransformDialogs, MirrorByAxisOrByPointMatchesTheKernelsMirror)
{
    {
        MirrorDialog dialog;
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Mirror"));
        EXPECT_EQ(dialog.size(), QSize(437, 226));
        ExpectForm(&dialog, {
            {"groupBox", "MirrorDialog", {10, 10, 421, 171}, ""},
            {"radioButton", "groupBox", {10, 20, 151, 19}, "Mirror By Point"},
            {"lineEdit_Ptx", "groupBox", {160, 20, 81, 21}, "0"},
            {"lineEdit_Pty", "groupBox", {250, 20, 81, 21}, "0"},
            {"lineEdit_Ptz", "groupBox", {340, 20, 71, 21}, "0"},
            {"radioButton_2", "groupBox", {10, 40, 141, 19}, "Mirror By Axis"},
            {"groupBox_2", "groupBox", {10, 60, 401, 71}, ""},
            {"label", "groupBox_2", {10, 10, 71, 20}, "Direction"},
            {"lineEdit_axisX", "groupBox_2", {130, 10, 81, 21}, "0"},
            {"lineEdit_axisY", "groupBox_2", {220, 10, 81, 21}, "0"},
            {"lineEdit_axisZ", "groupBox_2", {310, 10, 81, 21}, "1"},
            {"label_2", "groupBox_2", {10, 40, 56, 16}, "Base Pt"},
            {"lineEdit_axisPtX", "groupBox_2", {130, 40, 81, 21}, "0"},
            {"lineEdit_axisPtY", "groupBox_2", {220, 40, 81, 21}, "0"},
            {"lineEdit_axisPtZ", "groupBox_2", {310, 40, 81, 21}, "0"},
            {"pushButton_OK", "MirrorDialog", {240, 190, 93, 28}, "OK"},
            {"pushButton_Cancel", "MirrorDialog", {340, 190, 93, 28}, "Cancel"},
        });
        // Axis mode is the default, which is why the first OK below builds an axis mirror.
        EXPECT_TRUE(Find<QRadioButton>(&dialog, "radioButton_2")->isChecked());
        EXPECT_FALSE(Find<QRadioButton>(&dialog, "radioButton")->isChecked());

        gp_Trsf trsf;
        // Preset to a translation so that the identity afterwards proves GetMirrorData overwrote
        // it before OK.
        trsf.SetTranslation(gp_Vec(1, 1, 1));
        dialog.GetMirrorData(trsf); // before OK: the identity
        EXPECT_EQ(trsf.Form(), gp_Identity);

        Press(&dialog, "pushButton_OK");
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        dialog.GetMirrorData(trsf);
        // The default axis is Z through the origin. Mirroring about a line is a half turn about
        // it, so (1,2,3) maps to (-1,-2,3).
        ExpectPoint(gp_Pnt(1, 2, 3).Transformed(trsf).XYZ(), -1, -2, 3); // half turn about Z
    }
    {
        MirrorDialog dialog;
        // The radio buttons exclude each other, so checking point mode clears the axis button, as
        // the next line checks.
        Find<QRadioButton>(&dialog, "radioButton")->setChecked(true);
        EXPECT_FALSE(Find<QRadioButton>(&dialog, "radioButton_2")->isChecked());
        Type(&dialog, "lineEdit_Ptx", "1");
        Type(&dialog, "lineEdit_Pty", "2");
        Type(&dialog, "lineEdit_Ptz", "3");
        Type(&dialog, "lineEdit_axisZ", "0"); // ignored in point mode
        WarningRecorder warnings;
        Press(&dialog, "pushButton_OK");
        EXPECT_TRUE(warnings.Warnings().empty());
        gp_Trsf trsf;
        dialog.GetMirrorData(trsf);
        // A point mirror about c maps p to 2c − p, so with c = (1,2,3) the origin goes to (2,4,6).
        ExpectPoint(gp_Pnt(0, 0, 0).Transformed(trsf).XYZ(), 2, 4, 6);
    }
    {
        MirrorDialog dialog;
        // The direction (2,0,0) is not a unit vector. Matching SetMirror with gp_Dir(1,0,0)
        // through (0,1,0) shows the dialog normalises it and uses the base point.
        Type(&dialog, "lineEdit_axisX", "2");
        Type(&dialog, "lineEdit_axisY", "0");
        Type(&dialog, "lineEdit_axisZ", "0");
        Type(&dialog, "lineEdit_axisPtX", "0");
        Type(&dialog, "lineEdit_axisPtY", "1");
        Type(&dialog, "lineEdit_axisPtZ", "0");
        Press(&dialog, "pushButton_OK");
        gp_Trsf trsf;
        dialog.GetMirrorData(trsf);
        gp_Trsf expected;
        expected.SetMirror(gp_Ax1(gp_Pnt(0, 1, 0), gp_Dir(1, 0, 0)));
        for (const gp_Pnt& p : {gp_Pnt(0, 0, 0), gp_Pnt(3, 4, 5)})
            EXPECT_TRUE(p.Transformed(trsf).IsEqual(p.Transformed(expected), kTol));
        // Comparing scale factor and form, not just mapped points, checks that the dialog builds
        // the same kind of kernel transform.
        EXPECT_DOUBLE_EQ(trsf.ScaleFactor(), expected.ScaleFactor());
        EXPECT_EQ(trsf.Form(), expected.Form());
    }
    {
        // Cancel stores nothing, so GetMirrorData still yields the identity.
        MirrorDialog dialog;
        dialog.show();
        Press(&dialog, "pushButton_Cancel");
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
        gp_Trsf trsf;
        dialog.GetMirrorData(trsf);
        EXPECT_EQ(trsf.Form(), gp_Identity);
    }
}

TEST_F(TransformDialogs, SliceRefusesAZeroNormalAndNormalisesAnother)
{
    SliceInputDialog dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Slice"));
    auto* box = Find<QDialogButtonBox>(&dialog, "buttonBox");
    const char* names[] = {"baseX", "baseY", "baseZ", "normalX", "normalY", "normalZ"};
    // The defaults put the base at the origin with normal (0,0,1), matching the order of names
    // above.
    const double initial[] = {0, 0, 0, 0, 0, 1};
    for (int i = 0; i < 6; ++i) {
        auto* spin = Find<QDoubleSpinBox>(&dialog, names[i]);
        EXPECT_EQ(spin->decimals(), 3);
        EXPECT_DOUBLE_EQ(spin->minimum(), -1000000.0);
        EXPECT_DOUBLE_EQ(spin->maximum(), 1000000.0);
        EXPECT_DOUBLE_EQ(spin->singleStep(), 1.0);
        EXPECT_DOUBLE_EQ(spin->value(), initial[i]);
    }
    auto* spin = Find<QDoubleSpinBox>(&dialog, "baseX");
    // The value is clamped to the ±1e6 range: 5e6 becomes 1e6.
    spin->setValue(5e6);
    EXPECT_DOUBLE_EQ(spin->value(), 1000000.0);
    // Three decimals round 1.23456 to 1.235. The value stays in baseX and is read back as the base
    // point's x after OK.
    spin->setValue(1.23456);
    EXPECT_DOUBLE_EQ(spin->value(), 1.235);

    dialog.show();
    // Setting normalZ to 0 leaves the whole normal at zero, since the other two default to 0.
    Find<QDoubleSpinBox>(&dialog, "normalZ")->setValue(0.0);
    {
        WarningRecorder warnings;
        box->button(QDialogButtonBox::Ok)->click();
        ASSERT_EQ(warnings.Warnings().size(), 1u);
        EXPECT_EQ(warnings.Warnings()[0].title, QStringLiteral("Slice"));
        EXPECT_EQ(warnings.Warnings()[0].text, QStringLiteral("Normal cannot be zero."));
        EXPECT_TRUE(dialog.isVisible());
    }
    // The normal becomes (0,3,4) with length 5, so the stored unit normal is (0,0.6,0.8).
    Find<QDoubleSpinBox>(&dialog, "normalY")->setValue(3.0);
    Find<QDoubleSpinBox>(&dialog, "normalZ")->setValue(4.0);
    WarningRecorder warnings;
    box->button(QDialogButtonBox::Ok)->click();
    EXPECT_TRUE(warnings.Warnings().empty());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    ExpectPoint(dialog.GetNormal().XYZ(), 0, 0.6, 0.8);
    ExpectPoint(dialog.GetBasePoint().XYZ(), 1.235, 0, 0);

    SliceInputDialog cancelled;
    cancelled.show();
    // Slice uses a QDialogButtonBox instead of named push buttons, so Cancel is reached through
    // the box.
    Find<QDialogButtonBox>(&cancelled, "buttonBox")->button(QDialogButtonBox::Cancel)->click();
    EXPECT_EQ(cancelled.result(), QDialog::Rejected);
}

TEST_F(TransformDialogs, ExtrudeStoresLengthAndUnitDirectionOnOk)
{
    ExtrudInputDlg dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Extrude Parameters"));
    EXPECT_EQ(dialog.size(), QSize(215, 231));
    EXPECT_EQ(dialog.sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    ExpectForm(&dialog, {
        {"label", "ExtrudInputDlg", {7, 20, 121, 20}, "Extrude Length"},
        {"lineEdit_Height", "ExtrudInputDlg", {130, 20, 71, 21}, "10"},
        {"groupBox", "ExtrudInputDlg", {10, 60, 191, 121}, "Extrude Direction"},
        {"label_2", "groupBox", {30, 30, 41, 16}, "dx"},
        {"lineEdit_XDir", "groupBox", {90, 30, 81, 21}, "0"},
        {"label_3", "groupBox", {30, 60, 31, 21}, "dy"},
        {"lineEdit_YDir", "groupBox", {90, 60, 81, 21}, "0"},
        {"label_4", "groupBox", {30, 90, 51, 16}, "dz"},
        {"lineEdit_ZDir", "groupBox", {90, 90, 81, 21}, "1"},
        {"pushButton_OK", "ExtrudInputDlg", {10, 190, 93, 28}, "OK"},
        {"pushButton_Cancel", "ExtrudInputDlg", {110, 190, 93, 28}, "Cancel"},
    });
    // Before OK the getters give height 0 and direction (1,0,0), not the form's defaults "10" and
    // (0,0,1).
    EXPECT_EQ(dialog.GetHeightValue(), 0.0);
    ExpectPoint(dialog.GetExtrudeDirection().XYZ(), 1, 0, 0);

    Press(&dialog, "pushButton_OK");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // Exact equality is fine here because 10 and 2.5 are exactly representable.
    EXPECT_EQ(dialog.GetHeightValue(), 10.0);
    ExpectPoint(dialog.GetExtrudeDirection().XYZ(), 0, 0, 1);

    Type(&dialog, "lineEdit_Height", "2.5");
    // (3,4,0) has length 5, so the stored direction is (0.6,0.8,0) while the height is kept as
    // typed.
    Type(&dialog, "lineEdit_XDir", "3");
    Type(&dialog, "lineEdit_YDir", "4");
    Type(&dialog, "lineEdit_ZDir", "0");
    Press(&dialog, "pushButton_OK");
    EXPECT_EQ(dialog.GetHeightValue(), 2.5);
    ExpectPoint(dialog.GetExtrudeDirection().XYZ(), 0.6, 0.8, 0);

    ExtrudInputDlg cancelled;
    cancelled.show();
    // "7" is typed and then cancelled. The height stays at the constructor's 0 because values are
    // stored only on OK.
    Type(&cancelled, "lineEdit_Height", "7");
    Press(&cancelled, "pushButton_Cancel");
    EXPECT_EQ(cancelled.result(), QDialog::Rejected);
    EXPECT_EQ(cancelled.GetHeightValue(), 0.0);
}

} // namespace

} // namespace test_transform_dialogs_cpp
