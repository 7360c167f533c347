/*
 * Implements the spin-box, size-policy and font helpers that the hand-built forms call while
 * constructing their controls.
 */
#include "FormBuilding.h"

#include <QDoubleSpinBox>
#include <QFont>
#include <QStringList>

namespace ovra_gui {

QDoubleSpinBox* MakeDoubleSpin(QWidget* parent, const char* name, int decimals, double minimum, double maximum,
    double step, double value)
{
    auto* spin = Named(new QDoubleSpinBox(parent), name);
    spin->setDecimals(decimals);
    spin->setRange(minimum, maximum);
    spin->setSingleStep(step);
    spin->setValue(value);
    return spin;
}

void UseFixedSizePolicy(QWidget* widget)
{
    QSizePolicy policy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Only the two directions are fixed; the widget's existing height-for-width flag is carried
    // over.
    policy.setHeightForWidth(widget->sizePolicy().hasHeightForWidth());
    widget->setSizePolicy(policy);
}

void UseYaHeiFont(QWidget* widget, int pointSize)
{
    QFont font;
    font.setFamilies(QStringList{QStringLiteral("Microsoft YaHei UI")});
    // Zero or a negative size, the default -1 included, keeps the default point size.
    if (pointSize > 0)
        font.setPointSize(pointSize);
    widget->setFont(font);
}

} // namespace ovra_gui
