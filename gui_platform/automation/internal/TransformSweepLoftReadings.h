#pragma once
// The typed reading of the sweep and loft transforms, shared by their bodies and the pure
// parameter reading the fuzz target drives. Texts trimmed, lists cleaned of blanks, optional
// values at their defaults; the scaling law handed on as given.

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

namespace TransformReadings {

struct SweepLoft
{
    QString name;
    QString targetShape;
    QString section;
    QString path;
    QString rail1;
    QString rail2;
    QStringList sections;
    QStringList profiles;
    QStringList guides;
    double twistAngle = 0.0;
    QVariant scaleLaw;
    bool solid = true;
    bool ruled = false;
    bool checkCompatibility = true;
    bool smoothing = true;
    double tolerance = 1e-6;
    int continuity = 0;
    int maxDegree = 8;
    int parametrization = 1;
    int guideMode = 1;
};

// The values of `action` (a full "geometry.transform." name) with its defaults: solid is
// true for loft and edit_loft, false for advanced_loft; continuity 0 for sweep2, 1 for
// advanced_loft.
SweepLoft readSweepLoft(const QString& action, const QVariantMap& args);
// The refusal of a "scale_law" that is none of a number, one or two numbers, or an object
// whose "startScale" and "endScale" (when given) are numbers; empty when absent or fitting.
// `argument` gets the path of the bad value.
QString checkScaleLaw(const QVariantMap& args, QString* argument = nullptr);

} // namespace TransformReadings
