// The height, sphere and torus input dialogs (German default locale).

#include "DataInputDlg.h"
#include "GuiCommonTestSupport.h"
#include "sphereParaInputdlg.h"
#include "torusParaInputDlg.h"

#include <QDialogButtonBox>
#include <QDoubleValidator>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <vector>

namespace test_primitive_dialogs_cpp {

namespace {

using gui_common_test::ExpectForm;
using gui_common_test::Find;
using gui_common_test::Type;

// Each case makes sure the application object exists before building a dialog.
class PrimitiveDialogs : public ::testing::Test
{
protected:
    void SetUp() override { gui_common_test::Application(); }
};

// Takes the text by value because validate() needs a modifiable QString and may change it. The
// cursor position starts at 0.
QValidator::State Validate(QLineEdit* edit, QString text)
{
    int position = 0;
    return edit->validator()->validate(text, position);
}

// Checks the height dialog's form, its tab order, the partial switch that enables the angle edit,
// and the height validator's settings.
TEST_F(PrimitiveDialogs, HeightDialogFormAndPartialSwitch)
{
    DataInputDlg dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Input Height"));
    EXPECT_EQ(dialog.size(), QSize(293, 129));
    EXPECT_EQ(dialog.windowModality(), Qt::WindowModal);
    EXPECT_FALSE(dialog.isSizeGripEnabled());
    EXPECT_EQ(dialog.font().families(), QStringList{QStringLiteral("Microsoft YaHei UI")});
    // Each entry gives a child's object name, its parent's object name, its geometry and its text.
    ExpectForm(&dialog, {
        {"buttonBox", "DataInputDlg", {90, 90, 193, 28}, ""},
        {"groupBox", "DataInputDlg", {10, 10, 271, 71}, ""},
        {"label", "groupBox", {10, 10, 72, 16}, "Height"},
        {"lineEdit", "groupBox", {100, 10, 81, 21}, ""},
        {"label_2", "groupBox", {10, 40, 72, 21}, "Angle"},
        {"lineEdit_Angle", "groupBox", {100, 40, 81, 21}, "360"},
        {"label_3", "groupBox", {190, 40, 71, 20}, "Degree"},
    });
    auto* height = Find<QLineEdit>(&dialog, "lineEdit");
    auto* angle = Find<QLineEdit>(&dialog, "lineEdit_Angle");
    // Tab goes from the height to the buttons, even with the angle edit enabled.
    dialog.SetIsPartial(true);
    auto* box = Find<QDialogButtonBox>(&dialog, "buttonBox");
    // Imitates Tab: it walks the focus chain, skipping widgets that take no tab focus or are
    // disabled. If the walk comes back to the height edit, the check below fails.
    QWidget* next = height->nextInFocusChain();
    while (next != height && (!(next->focusPolicy() & Qt::TabFocus) || !next->isEnabled()))
        next = next->nextInFocusChain();
    EXPECT_TRUE(box->isAncestorOf(next)) << next->objectName().toStdString();
    // Returns the dialog to non-partial before checking that the switch goes both ways.
    dialog.SetIsPartial(false);

    // Never set partial: disabled, still 360.
    EXPECT_FALSE(angle->isEnabled());
    // Reads the edit's initial "360" even while the edit is disabled.
    EXPECT_EQ(dialog.GetAngleValue(), 360.0);
    dialog.SetIsPartial(true);
    EXPECT_TRUE(angle->isEnabled());
    dialog.SetIsPartial(false);
    EXPECT_FALSE(angle->isEnabled());

    // The height validator takes what the dialog can read, in the C format, whatever the locale.
    struct Case
    {
        const char* text;
        QValidator::State state;
    };
    // "100000" equals the top bound and passes. "-1" is below the bottom bound of 0, "1.234" has
    // more than the 2 allowed decimals, and "1e3" is exponent notation, which StandardNotation
    // rejects.
    const Case cases[] = {
        {"2.5", QValidator::Acceptable}, {"100000", QValidator::Acceptable}, {"0.25", QValidator::Acceptable},
        {"2,5", QValidator::Invalid}, {"-1", QValidator::Invalid}, {"1.234", QValidator::Invalid},
        {"1e3", QValidator::Invalid},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Validate(height, QString::fromLatin1(c.text)), c.state) << c.text;
    // The cast fails, and the ASSERT stops the case, if the validator is not a QDoubleValidator.
    auto* validator = qobject_cast<const QDoubleValidator*>(height->validator());
    ASSERT_NE(validator, nullptr);
    EXPECT_EQ(validator->bottom(), 0.0);
    EXPECT_EQ(validator->top(), 100000.0);
    EXPECT_EQ(validator->decimals(), 2);
    EXPECT_EQ(validator->notation(), QDoubleValidator::StandardNotation);
}

// The getters read the edits at the moment they are called, whether that is before or after OK.
TEST_F(PrimitiveDialogs, HeightDialogReadsItsEditsWhenAsked)
{
    {
        DataInputDlg dialog;
        // OK works even on a dialog that was never shown, and still sets the result to Accepted.
        Find<QDialogButtonBox>(&dialog, "buttonBox")->button(QDialogButtonBox::Ok)->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        // An empty height edit reads as 0.
        EXPECT_EQ(dialog.GetHeightValue(), 0.0); // empty edit
        Type(&dialog, "lineEdit", QStringLiteral("12.75"));
        dialog.SetIsPartial(true);
        Type(&dialog, "lineEdit_Angle", QStringLiteral("90.5"));
        // The text typed after OK is what the getter returns, showing that nothing was captured
        // when OK was pressed.
        EXPECT_EQ(dialog.GetHeightValue(), 12.75);
        EXPECT_EQ(dialog.GetAngleValue(), 90.5);
    }
    {
        DataInputDlg dialog;
        dialog.show();
        Find<QDialogButtonBox>(&dialog, "buttonBox")->button(QDialogButtonBox::Cancel)->click();
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
        EXPECT_FALSE(dialog.isVisible());
    }
}

// Unlike the height dialog, the sphere dialog copies the angles from its edits only when OK is
// pressed.
TEST_F(PrimitiveDialogs, SphereDialogCapturesAnglesOnOk)
{
    sphereParaInputdlg dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Input"));
    EXPECT_EQ(dialog.size(), QSize(387, 162));
    ExpectForm(&dialog, {
        {"pushButton_OK", "sphereParaInputdlg", {180, 120, 93, 28}, "OK"},
        {"pushButton_Cancel", "sphereParaInputdlg", {280, 120, 93, 28}, "Cancel"},
        {"groupBox", "sphereParaInputdlg", {10, 10, 361, 101}, ""},
        {"label", "groupBox", {10, 10, 51, 21}, "Angle1"},
        {"lineEdit_Angle1", "groupBox", {80, 10, 81, 21}, "-90"},
        {"label_4", "groupBox", {170, 10, 181, 16}, "Degree  Range\xEF\xBC\x9A[-90, 0)"},
        {"label_2", "groupBox", {10, 40, 61, 21}, "Angle2"},
        {"lineEdit_Angle2", "groupBox", {80, 40, 81, 21}, "90"},
        {"label_5", "groupBox", {170, 40, 181, 16}, "Degree  Range\xEF\xBC\x9A(0, 90)"},
        {"label_3", "groupBox", {10, 70, 72, 15}, "Angle3"},
        {"lineEdit_Angle3", "groupBox", {80, 70, 81, 21}, "360"},
        {"label_6", "groupBox", {170, 70, 191, 16}, "Degree  Range\xEF\xBC\x9A(0, 360]"},
    });
    auto* angle1 = Find<QLineEdit>(&dialog, "lineEdit_Angle1");
    EXPECT_EQ(Validate(angle1, QStringLiteral("-45.5")), QValidator::Acceptable);
    EXPECT_EQ(Validate(angle1, QStringLiteral("-45,5")), QValidator::Invalid);
    // 10 is outside Angle1's accepted range, so the validator returns something other than
    // Acceptable.
    EXPECT_NE(Validate(angle1, QStringLiteral("10")), QValidator::Acceptable);
    // Only Angle1 has a validator; Angle2 and Angle3 accept any text.
    EXPECT_EQ(Find<QLineEdit>(&dialog, "lineEdit_Angle2")->validator(), nullptr);
    EXPECT_EQ(Find<QLineEdit>(&dialog, "lineEdit_Angle3")->validator(), nullptr);

    // OK captures the edits' initial texts: -90, 90 and 360.
    Find<QPushButton>(&dialog, "pushButton_OK")->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.GetAngle1(), -90.0);
    EXPECT_EQ(dialog.GetAngle2(), 90.0);
    EXPECT_EQ(dialog.GetAngle3(), 360.0);

    // Edits after OK, then Cancel: the captured values stay.
    dialog.show();
    Type(&dialog, "lineEdit_Angle1", QStringLiteral("-30.25"));
    Type(&dialog, "lineEdit_Angle2", QStringLiteral("45"));
    // "x" is not a number; once captured by the next OK, it reads as 0.
    Type(&dialog, "lineEdit_Angle3", QStringLiteral("x"));
    Find<QPushButton>(&dialog, "pushButton_Cancel")->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    // Cancel captured nothing, so the values from the earlier OK remain.
    EXPECT_EQ(dialog.GetAngle1(), -90.0);
    Find<QPushButton>(&dialog, "pushButton_OK")->click();
    // The second OK captures the edited texts.
    EXPECT_EQ(dialog.GetAngle1(), -30.25);
    EXPECT_EQ(dialog.GetAngle2(), 45.0);
    EXPECT_EQ(dialog.GetAngle3(), 0.0);
}

// Like the sphere dialog, the torus dialog copies the radius and angles only when OK is pressed.
TEST_F(PrimitiveDialogs, TorusDialogCapturesRadiusAndAnglesOnOk)
{
    torusParaInputDlg dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Input"));
    EXPECT_EQ(dialog.size(), QSize(382, 194));
    EXPECT_EQ(dialog.sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    EXPECT_EQ(dialog.sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
    ExpectForm(&dialog, {
        {"pushButton_OK", "torusParaInputDlg", {180, 150, 93, 28}, "OK"},
        {"pushButton_Cancel", "torusParaInputDlg", {280, 150, 93, 28}, "Cancel"},
        {"groupBox", "torusParaInputDlg", {10, 10, 361, 131}, ""},
        {"label", "groupBox", {10, 10, 111, 16}, "Sweep Radius"},
        {"lineEdit_RadiusSweep", "groupBox", {120, 10, 81, 21}, "3"},
        {"label_2", "groupBox", {10, 40, 81, 16}, "Angle1"},
        {"lineEdit_Angle1", "groupBox", {120, 40, 81, 21}, "-180"},
        {"label_5", "groupBox", {230, 40, 121, 16}, "Degree  [-180,0)"},
        {"label_3", "groupBox", {10, 70, 81, 16}, "Angle2"},
        {"lineEdit_Angle2", "groupBox", {120, 70, 81, 21}, "180"},
        {"label_7", "groupBox", {230, 70, 131, 16}, "Degree  (0,180]"},
        {"label_4", "groupBox", {10, 100, 81, 16}, "Angle3"},
        {"lineEdit_Angle3", "groupBox", {120, 100, 81, 21}, "360"},
        {"label_6", "groupBox", {230, 100, 131, 16}, "Degree  (0,360]"},
    });

    // Disables only the three angle edits. The radius edit and every label stay enabled.
    dialog.DisableAngleUI();
    for (const char* edit : {"lineEdit_Angle1", "lineEdit_Angle2", "lineEdit_Angle3"})
        EXPECT_FALSE(Find<QLineEdit>(&dialog, edit)->isEnabled()) << edit;
    EXPECT_TRUE(Find<QLineEdit>(&dialog, "lineEdit_RadiusSweep")->isEnabled());
    EXPECT_TRUE(Find<QLabel>(&dialog, "label_2")->isEnabled());

    // Disabled edits are still read on OK, so the initial angle texts are captured.
    Find<QPushButton>(&dialog, "pushButton_OK")->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.GetSweepRadius(), 3.0);
    EXPECT_EQ(dialog.GetAngle1(), -180.0);
    EXPECT_EQ(dialog.GetAngle2(), 180.0);
    EXPECT_EQ(dialog.GetAngle3(), 360.0);

    // A fresh dialog, used to show the value before its first OK.
    torusParaInputDlg other;
    other.show();
    Type(&other, "lineEdit_RadiusSweep", QStringLiteral("1.5"));
    Find<QPushButton>(&other, "pushButton_Cancel")->click();
    EXPECT_EQ(other.result(), QDialog::Rejected);
    // Nothing has been captured yet, so the radius reads 0 even though 1.5 was typed.
    EXPECT_EQ(other.GetSweepRadius(), 0.0);
    Find<QPushButton>(&other, "pushButton_OK")->click();
    // OK captures the typed 1.5.
    EXPECT_EQ(other.GetSweepRadius(), 1.5);
}

} // namespace

} // namespace test_primitive_dialogs_cpp
