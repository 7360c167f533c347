/*
 * Stores a set of face indices in feature parameters twice, as plain indices and as face
 * signatures, and maps them back onto a possibly regenerated shape. Signatures are tried first and
 * plain indices are used only when none resolve.
 */
#include "FeatureFaceLists.h"

#include "FeatureDressingReferences.h"

#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>

void RecordFaceLists(const TopoDS_Shape& source, const std::set<int>& faces, QMap<QString, QVariant>& params)
{
    // A null source leaves the map empty, so every member falls outside the range and only its
    // index is stored.
    TopTools_IndexedMapOfShape map;
    if (!source.IsNull())
        TopExp::MapShapes(source, TopAbs_FACE, map);
    QVariantList indices;
    QVariantList refs;
    for (int member : faces) {
        indices.append(member);
        if (member < 0 || member >= map.Extent())
            continue;
        QVariantMap ref;
        ref.insert(QStringLiteral("faceIndex"), member);
        // The shape map counts from 1, so face index 0 is read as map(1).
        if (FeatureDressingRefs::CaptureFaceSignature(TopoDS::Face(map(member + 1)), ref))
            refs.append(ref);
    }
    params.insert(QStringLiteral("faceIndices"), indices);
    params.insert(QStringLiteral("faceRefs"), refs);
}

std::set<int> ResolveRecordedFaceIndices(const TopoDS_Shape& source, const QMap<QString, QVariant>& params)
{
    TopTools_IndexedMapOfShape map;
    if (!source.IsNull())
        TopExp::MapShapes(source, TopAbs_FACE, map);
    std::set<int> faces;
    for (const QVariant& ref : params.value(QStringLiteral("faceRefs")).toList()) {
        const int index = FeatureDressingRefs::MatchFaceReference(map, ref.toMap());
        if (index >= 0)
            faces.insert(index);
    }
    // Plain indices are used only when no reference resolves, so a single matched reference
    // suppresses every recorded index.
    if (!faces.empty())
        return faces;
    for (const QVariant& member : params.value(QStringLiteral("faceIndices")).toList()) {
        const int index = member.toInt();
        if (index >= 0)
            faces.insert(index);
    }
    return faces;
}
