#pragma once
// The key rows of the transform families, joined into the transform table by
// TirvelTransformArguments.cpp. A family lists only the keys its body reads; the table adds
// the four target keys to every action that runs the target prologue. Pure data over the
// argument check, so that the check builds and fuzzes alone.

#include "TirvelArgumentCheck.h"

#include <QString>
#include <QVariantMap>

namespace TransformArgumentRows {

// Every transform action is named under this prefix.
inline const QString kPrefix = QStringLiteral("geometry.transform.");

TirvelArgumentCheck::Table sceneQueries();
TirvelArgumentCheck::Table shapeQueries();
TirvelArgumentCheck::Table curveEdits();
TirvelArgumentCheck::Table healing();
TirvelArgumentCheck::Table nurbsEdits();
TirvelArgumentCheck::Table surfaces();
TirvelArgumentCheck::Table sweepLoft();
TirvelArgumentCheck::Table primitiveEdits();
TirvelArgumentCheck::Table visibility();
TirvelArgumentCheck::Table displayAttributes();
TirvelArgumentCheck::Table deleteRenameGroup();
TirvelArgumentCheck::Table patterns();
TirvelArgumentCheck::Table solidFeatures();
TirvelArgumentCheck::Table rigid();

// Each family's parameter reading (see TirvelParameterReaders.h): the refusal text, empty
// when read or when the action is not the family's.
QString sceneQueriesReading(const QString& action, const QVariantMap& args);
QString shapeQueriesReading(const QString& action, const QVariantMap& args);
QString curveEditsReading(const QString& action, const QVariantMap& args);
QString healingReading(const QString& action, const QVariantMap& args);
QString nurbsEditsReading(const QString& action, const QVariantMap& args);
QString surfacesReading(const QString& action, const QVariantMap& args);
QString sweepLoftReading(const QString& action, const QVariantMap& args);
QString primitiveEditsReading(const QString& action, const QVariantMap& args);
QString visibilityReading(const QString& action, const QVariantMap& args);
QString displayAttributesReading(const QString& action, const QVariantMap& args);
QString deleteRenameGroupReading(const QString& action, const QVariantMap& args);
QString patternsReading(const QString& action, const QVariantMap& args);
QString solidFeaturesReading(const QString& action, const QVariantMap& args);
QString rigidReading(const QString& action, const QVariantMap& args);

// The 36 actions answered before the target prologue: they take only their own keys.
bool answeredBeforePrologue(const QString& action);

} // namespace TransformArgumentRows
