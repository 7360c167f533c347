// Whether two named shapes of the document are the same solid within tolerances: the geometry
// core's equivalence analysis, its report as a map, and the last comparison kept for a query.

#include "PythonCommandManager.h"

#include "PythonCommandManagerPrivate.h"
#include "ScriptingResultMaps.h"
#include "ShapeEquivalenceAnalyzer.h"

#include <QDebug>

QVariantMap PythonCommandManager::compareShapeEquivalence(QString sourceShapeName, QString candidateShapeName,
                                                          double relativeTolerance, double absoluteTolerance) const
{
    const QString source = sourceShapeName.trimmed();
    const QString candidate = candidateShapeName.trimmed();
    if (source.isEmpty() || candidate.isEmpty()) {
        qDebug() << "[PyCmd] compareShapeEquivalence: missing source/candidate name";
        return QVariantMap();
    }
    const TopoDS_Shape sourceShape = getShapeByName(source);
    const TopoDS_Shape candidateShape = getShapeByName(candidate);
    if (sourceShape.IsNull() || candidateShape.IsNull()) {
        qDebug() << "[PyCmd] compareShapeEquivalence: shape not found" << source << candidate;
        return QVariantMap();
    }

    ShapeEquivalenceOptions options;
    options.relativeTolerance = relativeTolerance;
    options.absoluteTolerance = absoluteTolerance;
    QVariantMap result =
        shapeEquivalenceResultToVariantMap(ShapeEquivalenceAnalyzer::Compare(sourceShape, candidateShape, options));
    result.insert(QStringLiteral("sourceShape"), source);
    result.insert(QStringLiteral("candidateShape"), candidate);
    result.insert(QStringLiteral("relativeTolerance"), relativeTolerance);
    result.insert(QStringLiteral("absoluteTolerance"), absoluteTolerance);
    // A const slot for its callers: the last result is a memo beside the object's state.
    m_d->m_lastShapeEquivalence = result;
    return result;
}

QVariantMap PythonCommandManager::getLastShapeEquivalence() const { return record().m_lastShapeEquivalence; }
