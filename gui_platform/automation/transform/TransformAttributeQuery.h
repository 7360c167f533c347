#pragma once
// The shared form of the attribute queries of one named shape: the name ("shape", else the
// first of "shapes"), the shape it names among the top-level shapes, then the attribute.

#include "TransformFrame.h"

#include <TopoDS_Shape.hxx>

// `words` start the refusals ("Visibility query"); `read` (shape, data, failure text) fills
// the data after "shape" or answers false with the failure text.
template <typename Read>
inline QVariantMap queryAttribute(TransformCall& call, const char* words, const char* retrieved, Read read)
{
    const QString name = call.namedTarget();
    const QString operation = QLatin1String(words);
    if (name.isEmpty())
        return call.fail(QStringLiteral("INVALID_ARGUMENT"), operation + QStringLiteral(" requires shape."));
    const TopoDS_Shape shape = call.findShapeByExactName(name);
    if (shape.IsNull())
        return call.fail(QStringLiteral("SHAPE_NOT_FOUND"), operation + QStringLiteral(" requires an existing shape."),
                         {name});
    QVariantMap data{{QStringLiteral("shape"), name}};
    QString failure;
    if (!read(shape, data, failure))
        return call.fail(QStringLiteral("SCRIPT_EXECUTION_FAILED"), failure, {name});
    return call.succeed(data, QLatin1String(retrieved), {name});
}

