#pragma once
// How the dialogs read and check the numbers typed into their line edits: independently of
// the locale, a text that is not a finite number reading as 0.

#include <QString>

#include <gp_Dir.hxx>

class QDoubleValidator;
class QLineEdit;
class QWidget;

namespace ovra_gui {

// The text as a C-locale number ("1.5", "-2e3", surrounding blanks allowed); 0 for anything
// else, infinities and NaN included.
double TextToDouble(const QString& text);
double EditValue(const QLineEdit* edit);

// The unit vector along (x, y, z); false, leaving `direction` alone, when the vector's length
// does not exceed the smallest normalised double. Components of any size are handled without
// overflow.
bool UnitDirection(double x, double y, double z, gp_Dir& direction);

// The unit direction typed into three edits; a zero direction is refused with the warning
// "Direction cannot be zero." under the dialog's window title, and false is returned.
bool ReadDirectionOrWarn(QWidget* dialog, const QLineEdit* x, const QLineEdit* y, const QLineEdit* z,
    gp_Dir& direction);

// A validator for numbers in [bottom, top] with at most `decimals` decimals in standard
// notation, written as they are read (a point as decimal separator, no group separators),
// whatever the default locale. Owned by `edit`.
QDoubleValidator* InstallNumberValidator(QLineEdit* edit, double bottom, double top, int decimals);

} // namespace ovra_gui
