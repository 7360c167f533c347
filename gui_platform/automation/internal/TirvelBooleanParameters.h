#pragma once
// What a Boolean action reads of its arguments: the name of the shape to make and the input
// names. Pure (no document): the handler and the request fuzz target share it.

#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace TirvelBooleanParameters {

struct Parameters
{
    // Trimmed.
    QString name;
    // Trimmed, blank entries dropped, order and repeats kept.
    QStringList shapes;
};

// Reads the arguments of any "geometry.boolean." action (the operation's name is looked at
// only after this): the refusal text, empty when a name and at least two shapes were given.
QString read(const QVariantMap& args, Parameters& out);

} // namespace TirvelBooleanParameters
