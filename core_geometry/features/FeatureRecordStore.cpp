// The feature record kept under child 9001 of a feature's result label: child 1 the type,
// child 2 the parameters as compact JSON (without the in-memory source shape), child 3 (only
// for a feature with inputs) the entries of its input labels in order, separated by spaces,
// so that a reopened project knows what a Boolean or another input-based feature is made of.

#include "FeatureHistoryManager.h"

#include <TCollection_AsciiString.hxx>
#include <TDF_Tool.hxx>
#include <TDataStd_AsciiString.hxx>

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>

namespace {

constexpr int kRecordTag = 9001;
constexpr int kTypeTag = 1;
constexpr int kParametersTag = 2;
constexpr int kInputsTag = 3;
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

    if (inputs.empty()) {
        const TDF_Label old = record.FindChild(kInputsTag, Standard_False);
        if (!old.IsNull())
            old.ForgetAllAttributes();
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
