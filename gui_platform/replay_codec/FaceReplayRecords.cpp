/*
 * Fills a FaceReplayRecord with a rebuilt face and facts about its payload: id, surface kind, loop
 * count, loop digests and the suspect loop and edge. Also reads a shape back from BRep text.
 */
#include "ReplayCodec.h"
#include "ReplayCodecSupport.h"

#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <Standard_Failure.hxx>

#include <sstream>

namespace Ovra {
namespace ReplayCodec {

using namespace detail;

FaceReplayRecord makeFaceReplayRecord(const QVariantMap& face, const TopoDS_Face& rebuilt)
{
    FaceReplayRecord record;
    record.face = rebuilt;
    record.entityId = facePayloadId(face);
    record.surfaceKind = face.value(QStringLiteral("surface")).toMap().value(QStringLiteral("kind")).toString();
    record.loopCount = static_cast<int>(loopsOf(face).size());
    record.loopDigests = formatLoopDigests(face);
    record.loopRiskDigests = formatLoopRiskDigests(face);
    findSuspectLoop(face, record.suspectLoop, record.suspectLoopReason);
    findSuspectEdge(face, record.suspectEdge, record.suspectMode, record.suspectEdgeReason);
    return record;
}

bool readExactBrepPayload(const QString& text, TopoDS_Shape& out)
{
    out.Nullify();
    // Blank or whitespace-only text returns false without calling the reader.
    if (text.trimmed().isEmpty())
        return false;
    try {
        std::istringstream stream(text.toUtf8().toStdString());
        // The classic locale makes the reader parse decimal points the same way whatever the
        // process locale is.
        stream.imbue(std::locale::classic());
        BRep_Builder builder;
        TopoDS_Shape shape;
        BRepTools::Read(shape, stream, builder);
        out = shape;
    } catch (const Standard_Failure&) {
        out.Nullify();
    } catch (...) {
        out.Nullify();
    }
    // Success is judged only by a non-null shape; an exception from the reader leaves out null.
    return !out.IsNull();
}

} // namespace ReplayCodec
} // namespace Ovra
