#pragma once
// Each family's reading of an accepted request's members into the parameters its handler
// uses, as a pure step: arguments in, the refusal text out (empty when the parameters were
// read, and for actions of other families). The handlers call their family's typed reading;
// these entries run it for the fuzz target and the argument tests, which see no document.

#include <QString>
#include <QVariantMap>

namespace TirvelParameterReaders {

using Reader = QString (*)(const QString& action, const QVariantMap& args);

QString solids(const QString& action, const QVariantMap& args);
QString curves(const QString& action, const QVariantMap& args);
QString freeForm(const QString& action, const QVariantMap& args);
QString boolean(const QString& action, const QVariantMap& args);
QString collisionSettings(const QString& action, const QVariantMap& args);
QString measure(const QString& action, const QVariantMap& args);
QString feature(const QString& action, const QVariantMap& args);
QString analysis(const QString& action, const QVariantMap& args);
QString assembly(const QString& action, const QVariantMap& args);
QString scriptRuns(const QString& action, const QVariantMap& args);
QString stepReplay(const QString& action, const QVariantMap& args);
QString transform(const QString& action, const QVariantMap& args);

} // namespace TirvelParameterReaders
