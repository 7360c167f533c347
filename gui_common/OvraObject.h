#pragma once
// A plain record the property grid can show without a document behind it: a name and a map
// of named values.

#include <QMap>
#include <QString>
#include <QVariant>

struct OvraObject
{
    QString name;
    QMap<QString, QVariant> properties;
};
