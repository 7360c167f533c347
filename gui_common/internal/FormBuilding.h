#pragma once
// Small steps shared by the dialogs' hand-built forms.

#include <QCoreApplication>
#include <QString>
#include <QWidget>

class QDialog;
class QDoubleSpinBox;
class QObject;
class QWidget;

namespace ovra_gui {

// The translation lookup of a form, with the dialog's class name as context.
inline auto Translator(const char* context)
{
    return [context](const char* text) { return QCoreApplication::translate(context, text); };
}

// Gives the object its name and returns it, so forms read as one line per control.
template <typename T>
T* Named(T* object, const char* name)
{
    object->setObjectName(QString::fromLatin1(name));
    return object;
}

// Creates a child of `parent` with the object name at (x, y, width, height).
template <typename T>
T* Placed(QWidget* parent, const char* name, int x, int y, int width, int height)
{
    T* widget = Named(new T(parent), name);
    widget->setGeometry(x, y, width, height);
    return widget;
}

// A dialog of fixed size policy in both directions.
void UseFixedSizePolicy(QWidget* widget);

// A double spin box with decimals, range, step and value, set in that order so that the value
// is rounded to the decimals and clamped to the range.
QDoubleSpinBox* MakeDoubleSpin(QWidget* parent, const char* name, int decimals, double minimum, double maximum,
    double step, double value);

// A font whose family list is the single family "Microsoft YaHei UI" (Debian lacks it; Qt
// falls back); a point size when given.
void UseYaHeiFont(QWidget* widget, int pointSize = -1);

} // namespace ovra_gui
