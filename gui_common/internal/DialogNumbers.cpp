/*
 * Turns line-edit text into doubles and unit directions the same way in every dialog, reading
 * numbers in the C format and refusing zero directions with a warning. InstallNumberValidator
 * makes an edit accept only that same format.
 */
#include "DialogNumbers.h"

#include "OvraWarningReporter.h"

#include <QCoreApplication>
#include <QDoubleValidator>
#include <QLineEdit>
#include <QWidget>
#include <QLocale>

#include <cfloat>
#include <cmath>

namespace ovra_gui {

double TextToDouble(const QString& text)
{
    bool ok = false;
    // QString::toDouble reads the C locale's format whatever the default locale is.
    const double value = text.toDouble(&ok);
    // Unparsable text leaves ok false, and an infinite or overflowing reading fails ok or
    // isfinite, so each of these gives 0.
    return ok && std::isfinite(value) ? value : 0.0;
}

double EditValue(const QLineEdit* edit)
{
    return edit ? TextToDouble(edit->text()) : 0.0;
}

bool UnitDirection(double x, double y, double z, gp_Dir& direction)
{
    // hypot scales internally, so (1e200, 1e200, 0) gives about 1.414e200 instead of overflowing.
    // A NaN length fails the first test.
    const double length = std::hypot(x, y, z);
    if (!(length > DBL_MIN) || !std::isfinite(length))
        return false;
    direction = gp_Dir(x / length, y / length, z / length);
    return true;
}

bool ReadDirectionOrWarn(QWidget* dialog, const QLineEdit* x, const QLineEdit* y, const QLineEdit* z,
    gp_Dir& direction)
{
    if (UnitDirection(EditValue(x), EditValue(y), EditValue(z), direction))
        return true;
    // Translated in the context of the dialog that asks.
    const QString text = QCoreApplication::translate(dialog->metaObject()->className(), "Direction cannot be zero.");
    // dialog must not be null, because its metaobject, class name and window title are all read.
    OvraWarningReporter::Warn(dialog, dialog->windowTitle(), text);
    return false;
}

QDoubleValidator* InstallNumberValidator(QLineEdit* edit, double bottom, double top, int decimals)
{
    auto* validator = new QDoubleValidator(bottom, top, decimals, edit);
    validator->setNotation(QDoubleValidator::StandardNotation);
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator | QLocale::OmitGroupSeparator);
    validator->setLocale(c);
    edit->setValidator(validator);
    return validator;
}

} // namespace ovra_gui
