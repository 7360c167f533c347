#pragma once
// What the replay codec tests share: payloads written by the geometry core's payload store and
// read back as the scripting layer reads them (JSON text through QJsonDocument), and the catcher
// of Qt debug lines.

#include "DebugLines.h"
#include "OvraTestSupport.h"
#include "ReplayCodec.h"
#include "StepGeometryPayloadStore.h"

#include <QJsonDocument>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <string>

namespace replay_codec_test {

inline QVariantMap JsonMap(const std::string& text)
{
    return QJsonDocument::fromJson(QByteArray::fromStdString(text)).toVariant().toMap();
}

inline QVariantMap JsonMap(const char* text)
{
    return JsonMap(std::string(text));
}

// The replay payload of the first solid of a shape.
inline QVariantMap SolidPayload(const TopoDS_Shape& shape, std::uint64_t solidId = 1)
{
    Ovra::StepGeometryPayloadStore store;
    store.BuildIndex(shape);
    return JsonMap(store.ExpandSolidPayloadJson(solidId));
}

// Every face payload of every shell of a solid payload, in order.
inline QVariantList FacesOf(const QVariantMap& solid)
{
    QVariantList faces;
    for (const QVariant& shell : solid.value(QStringLiteral("shells")).toList())
        faces.append(shell.toMap().value(QStringLiteral("faces")).toList());
    return faces;
}

// Face payloads of a shape's faces by their payload ids (1-based).
inline QVariantMap FacePayload(const TopoDS_Shape& shape, std::uint64_t faceId)
{
    Ovra::StepGeometryPayloadStore store;
    store.BuildIndex(shape);
    return JsonMap(store.ExpandFacePayloadJson(faceId));
}

using DebugLines = ovra_test::DebugLines;

} // namespace replay_codec_test
