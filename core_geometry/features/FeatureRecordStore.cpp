// The feature record kept under child 9001 of a feature's result label: child 1 the type,
// child 2 the parameters as compact JSON (without the source shape), child 3 (only for a
// feature with inputs) the entries of its input labels in order, separated by spaces, so that
// a reopened project knows what a Boolean or another input-based feature is made of.
// Child 3 also holds, as a shape attribute, the source shape of a feature that changed its
// own label in place ("sourceBrep" in its parameters): saved and reopened, a fillet or a
// chamfer then still starts its rebuild from the shape it was applied to, not from its own
// result. The shape is kept as a shape, not as text inside the JSON, so that the file holds
// it once in the document's own shape section.

#include "FeatureDressingReferences.h"
#include "FeatureHistoryManager.h"

#include <Standard_Failure.hxx>
#include <TCollection_AsciiString.hxx>
#include <TDF_Tool.hxx>
#include <TDataStd_AsciiString.hxx>
#include <TNaming_Builder.hxx>
#include <TNaming_NamedShape.hxx>
#include <TNaming_Tool.hxx>

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>

namespace {

constexpr int kRecordTag = 9001;
constexpr int kTypeTag = 1;
constexpr int kParametersTag = 2;
constexpr int kInputsTag = 3;
constexpr int kSourceTag = 3;
// Stands for an input label that was null when the record was written.
constexpr const char* kNullEntry = "-";

void SetText(const TDF_Label& label, const QByteArray& bytes)
{
    Handle(TDataStd_AsciiString) text;
    if (!label.FindAttribute(TDataStd_AsciiString::GetID(), text)) {
        text = new TDataStd_AsciiString();
        label.AddAttribute(text);
    }
    text->Set(TCollection_AsciiString(bytes.constData()));
}

QByteArray GetText(const TDF_Label& parent, int tag)
{
    const TDF_Label child = parent.FindChild(tag, Standard_False);
    if (child.IsNull())
        return QByteArray();
    Handle(TDataStd_AsciiString) text;
    if (!child.FindAttribute(TDataStd_AsciiString::GetID(), text))
        return QByteArray();
    const TCollection_AsciiString& value = text->Get();
    return QByteArray(value.ToCString(), value.Length());
}

void ForgetText(const TDF_Label& parent, int tag)
{
    const TDF_Label child = parent.FindChild(tag, Standard_False);
    if (!child.IsNull())
        child.ForgetAttribute(TDataStd_AsciiString::GetID());
}

// The source shape from the parameters' text onto the record, or off it when there is none.
// The text is read into a shape of its own, never shared with a label of the document.
void PersistSource(const TDF_Label& record, const QVariantMap& parameters)
{
    const std::string text = parameters.value(QStringLiteral("sourceBrep")).toString().toStdString();
    const TDF_Label child = record.FindChild(kSourceTag, Standard_False);
    Handle(TNaming_NamedShape) named;
    // A record that already holds this source is left alone: rewriting it outside a
    // transaction (a feature recorded again after a redo) would escape the undo list.
    if (!text.empty() && !child.IsNull() && child.FindAttribute(TNaming_NamedShape::GetID(), named) &&
        FeatureDressingRefs::ShapeToText(TNaming_Tool::GetShape(named)) == text)
        return;
    const TopoDS_Shape source = text.empty() ? TopoDS_Shape() : FeatureDressingRefs::ShapeFromText(text);
    if (source.IsNull()) {
        if (!child.IsNull())
            child.ForgetAttribute(TNaming_NamedShape::GetID());
        return;
    }
    try {
        TNaming_Builder builder(record.FindChild(kSourceTag, Standard_True));
        builder.Generated(source);
    } catch (const Standard_Failure&) {
    }
}

// The saved source shape as text; empty when the record holds none.
QString RestoreSource(const TDF_Label& record)
{
    const TDF_Label child = record.FindChild(kSourceTag, Standard_False);
    Handle(TNaming_NamedShape) named;
    if (child.IsNull() || !child.FindAttribute(TNaming_NamedShape::GetID(), named))
        return QString();
    try {
        return FeatureDressingRefs::ShapeToTextString(TNaming_Tool::GetShape(named));
    } catch (const Standard_Failure&) {
    }
    return QString();
}

} // namespace

void FeatureHistoryManager::PersistMetaToLabel(const TDF_Label& label, const std::string& type,
                                               const QVariantMap& parameters, const std::vector<TDF_Label>& inputs)
{
    if (label.IsNull())
        return;
    const TDF_Label record = label.FindChild(kRecordTag, Standard_True);
    SetText(record.FindChild(kTypeTag, Standard_True), QByteArray(type.c_str()));
    QVariantMap stored = parameters;
    stored.remove(QStringLiteral("sourceBrep"));
    const QByteArray json =
        QJsonDocument(QJsonObject::fromVariantMap(stored)).toJson(QJsonDocument::Compact);
    SetText(record.FindChild(kParametersTag, Standard_True), json);
    PersistSource(record, parameters);

    if (inputs.empty()) {
        ForgetText(record, kInputsTag);
        return;
    }
    QByteArray entries;
    for (const TDF_Label& input : inputs) {
        if (!entries.isEmpty())
            entries.append(' ');
        TCollection_AsciiString entry;
        if (!input.IsNull())
            TDF_Tool::Entry(input, entry);
        entries.append(entry.IsEmpty() ? kNullEntry : entry.ToCString());
    }
    SetText(record.FindChild(kInputsTag, Standard_True), entries);
}

bool FeatureHistoryManager::RestoreMetaFromLabel(const TDF_Label& label, std::string& type,
                                                 QVariantMap& parameters, std::vector<TDF_Label>& inputs)
{
    if (label.IsNull())
        return false;
    const TDF_Label record = label.FindChild(kRecordTag, Standard_False);
    if (record.IsNull())
        return false;
    const QByteArray typeText = GetText(record, kTypeTag);
    if (typeText.isEmpty())
        return false;
    type = typeText.toStdString();
    const QByteArray json = GetText(record, kParametersTag);
    if (!json.isEmpty()) {
        const QJsonDocument document = QJsonDocument::fromJson(json);
        if (document.isObject())
            parameters = document.object().toVariantMap();
    }
    const QString source = RestoreSource(record);
    if (!source.isEmpty())
        parameters.insert(QStringLiteral("sourceBrep"), source);
    // An input that is gone keeps its place as a null label: the feature still needs it.
    inputs.clear();
    const QList<QByteArray> entries = GetText(record, kInputsTag).split(' ');
    for (const QByteArray& entry : entries) {
        if (entry.isEmpty())
            continue;
        TDF_Label input;
        if (entry != kNullEntry)
            TDF_Tool::Label(label.Data(), TCollection_AsciiString(entry.constData()), input, Standard_False);
        inputs.push_back(input);
    }
    return true;
}
