/*
 * Turns shapes into B-rep text and back through FeatureDressingRefs, and decides whether a feature
 * can be rebuilt. A rebuild goes ahead only from a saved "sourceBrep" text, or from input labels
 * that still hold shapes. A missing source gives the shared warning and false.
 */
#include "SourceShapeText.h"

#include "FeatureCommandSupport.h"
#include "FeatureDressingReferences.h"
#include "FeatureHistoryManager.h"
#include "RestoredFeatureRebuild.h"
#include "ShapeLabelMgr.h"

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
    // An absent key gives an invalid QVariant whose string is empty, so a missing entry and an
    // empty text both take the warning path.
    if (text.toString().isEmpty())
        return RefuseUnsavedSource();
    source = ShapeFromBrepText(text);
    // Text the kernel cannot read ends here with false and no message, unlike the missing case
    // above.
    return !source.IsNull();
}

bool RefuseUnsavedSource()
{
    feature_commands::Warn(kNoSource);
    return false;
}

FeatureRebuildFunc RestoredInputRebuild(std::size_t inputs, FeatureRebuildFunc rebuild)
{
    return [inputs, rebuild](const TDF_Label& label, const QVariantMap& params) {
        const FeatureHistoryItem* feature = FeatureHistoryManager::GetInstance().ResolveFeatureForRebuild(label);
        // The feature must exist and list at least the asked number of input labels. Only the
        // first inputs labels are checked, so with inputs 2 and three labels the third is never
        // looked at.
        bool present = feature != nullptr && feature->inputs.size() >= inputs;
        for (std::size_t i = 0; present && i < inputs; ++i) {
            const TDF_Label& input = feature->inputs[i];
            present = !input.IsNull() && !ShapeLabelMgr::GetInstance()->GetShapeByLabel(input).IsNull();
        }
        if (!present)
            return RefuseUnsavedSource();
        // A null rebuild function gives false without any message.
        return rebuild && rebuild(label, params);
    };
}
