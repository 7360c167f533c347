#include "SourceShapeText.h"

#include "FeatureCommandSupport.h"
#include "FeatureDressingReferences.h"

namespace {

const char* const kNoSource = QT_TRANSLATE_NOOP(
    "FeatureCommand", "This feature cannot be rebuilt: its source shape was not saved with the project.");

} // namespace

QString ShapeToBrepText(const TopoDS_Shape& shape)
{
    return FeatureDressingRefs::ShapeToTextString(shape);
}

TopoDS_Shape ShapeFromBrepText(const QVariant& text)
{
    if (!text.isValid())
        return TopoDS_Shape();
    return FeatureDressingRefs::ShapeFromText(text);
}

bool SourceShapeForRebuild(const QMap<QString, QVariant>& params, TopoDS_Shape& source)
{
    source.Nullify();
    const QVariant text = params.value(QStringLiteral("sourceBrep"));
    if (text.toString().isEmpty()) {
        feature_commands::Warn(kNoSource);
        return false;
    }
    source = ShapeFromBrepText(text);
    return !source.IsNull();
}
