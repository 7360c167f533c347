// Constraint files: one JSON object per record under "constraints", "version" 1.
#include "AssemblyMvpStore.h"
#include "AssemblyText.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>
#include <QSaveFile>

#include <cmath>
#include <limits>

namespace {

using assembly_text::SetMessage;

// Any unknown type value falls through to "fix", so it is saved as a Fix.
const char* TypeFileName(std::int32_t type)
{
    switch (type) {
    case AssemblyMvpCoincident:
        return "coincident";
    case AssemblyMvpConcentric:
        return "concentric";
    case AssemblyMvpDistance:
        return "distance";
    case AssemblyMvpAngle:
        return "angle";
    case AssemblyMvpParallel:
        return "parallel";
    default:
        return "fix";
    }
}

// Matching ignores case. "fix", an empty or missing type, and any unknown name all read back as
// Fix; for example, "Distance" gives Distance and "slider" gives Fix.
std::int32_t TypeFromFileName(const QString& name)
{
    static const struct
    {
        const char* name;
        std::int32_t type;
    } kTypes[] = {{"coincident", AssemblyMvpCoincident},
                  {"concentric", AssemblyMvpConcentric},
                  {"distance", AssemblyMvpDistance},
                  {"angle", AssemblyMvpAngle},
                  {"parallel", AssemblyMvpParallel}};
    for (const auto& entry : kTypes) {
        if (name.compare(QLatin1String(entry.name), Qt::CaseInsensitive) == 0)
            return entry.type;
    }
    return AssemblyMvpFix;
}

// A missing or non-string member reads as an empty string.
std::string StringMember(const QJsonObject& object, const char* key)
{
    return object.value(QLatin1String(key)).toString().toStdString();
}

// A missing or non-numeric member reads as 0.
double NumberMember(const QJsonObject& object, const char* key)
{
    return object.value(QLatin1String(key)).toDouble(0.0);
}

// A whole number within the 32-bit range; 0 for anything else.
std::int32_t IntegerMember(const QJsonObject& object, const char* key)
{
    // For example, 2 gives 2, while 1.5, 3e9 or the string "2" all give 0.
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isDouble())
        return 0;
    const double number = value.toDouble();
    if (!std::isfinite(number) || number != std::floor(number) ||
        number < static_cast<double>(std::numeric_limits<std::int32_t>::min()) ||
        number > static_cast<double>(std::numeric_limits<std::int32_t>::max()))
        return 0;
    return static_cast<std::int32_t>(number);
}

AssemblyMvpConstraint RecordFromObject(const QJsonObject& object)
{
    AssemblyMvpConstraint record;
    record.id = StringMember(object, "id");
    record.type = TypeFromFileName(object.value(QLatin1String("type")).toString());
    const QJsonValue enabled = object.value(QLatin1String("enabled"));
    // Only an explicit false disables a record. A missing member, a non-bool such as 0 or "no", or
    // true all leave it enabled.
    record.enabled = enabled.isUndefined() || !enabled.isBool() || enabled.toBool();
    record.shapeA = StringMember(object, "shapeA");
    record.shapeB = StringMember(object, "shapeB");
    record.value = NumberMember(object, "value");
    record.axisHint = IntegerMember(object, "axisHint");
    record.anchorX = NumberMember(object, "anchorX");
    record.anchorY = NumberMember(object, "anchorY");
    record.anchorZ = NumberMember(object, "anchorZ");
    record.refGeomA = StringMember(object, "refGeomA");
    record.refGeomB = StringMember(object, "refGeomB");
    return record;
}

// Every field is written, including those the record's type does not use, so saving and reloading
// keeps them all.
QJsonObject ObjectFromRecord(const AssemblyMvpConstraint& record)
{
    QJsonObject object;
    object.insert(QStringLiteral("id"), QString::fromStdString(record.id));
    object.insert(QStringLiteral("type"), QLatin1String(TypeFileName(record.type)));
    object.insert(QStringLiteral("enabled"), record.enabled);
    object.insert(QStringLiteral("shapeA"), QString::fromStdString(record.shapeA));
    object.insert(QStringLiteral("shapeB"), QString::fromStdString(record.shapeB));
    object.insert(QStringLiteral("value"), record.value);
    object.insert(QStringLiteral("axisHint"), static_cast<int>(record.axisHint));
    object.insert(QStringLiteral("anchorX"), record.anchorX);
    object.insert(QStringLiteral("anchorY"), record.anchorY);
    object.insert(QStringLiteral("anchorZ"), record.anchorZ);
    object.insert(QStringLiteral("refGeomA"), QString::fromStdString(record.refGeomA));
    object.insert(QStringLiteral("refGeomB"), QString::fromStdString(record.refGeomB));
    return object;
}

// The number after "mvp_", when the id is one of ours.
bool IdNumber(const std::string& id, std::int32_t& number)
{
    // For example, "mvp_12" gives 12, while "mvp_x" or "part_3" return false and leave number
    // untouched.
    static const std::string prefix = "mvp_";
    if (id.compare(0, prefix.size(), prefix) != 0)
        return false;
    bool ok = false;
    const int value = QString::fromStdString(id.substr(prefix.size())).toInt(&ok, 10);
    if (!ok)
        return false;
    number = value;
    return true;
}

} // namespace

bool AssemblyMvpStore::SaveToFile(const QString& path, QString* message) const
{
    // A path of only whitespace counts as empty.
    if (path.trimmed().isEmpty()) {
        SetMessage(message, tr("Assembly MVP: save path is empty."));
        return false;
    }
    QJsonArray array;
    for (const AssemblyMvpConstraint& record : m_constraints)
        array.append(ObjectFromRecord(record));
    QJsonObject root;
    // The version number is written, but LoadFromFile reads only the "constraints" array.
    root.insert(QStringLiteral("version"), 1);
    root.insert(QStringLiteral("constraints"), array);
    const QByteArray bytes = QJsonDocument(root).toJson(QJsonDocument::Indented);

    // Through a temporary file: a write cut short leaves the old file as it was. Unbuffered,
    // so that a short write is seen here rather than lost in the final flush.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered) ||
        file.write(bytes) != bytes.size() || !file.commit()) {
        file.cancelWriting();
        SetMessage(message, tr("Assembly MVP: failed to write '%1'.").arg(path));
        return false;
    }
    SetMessage(message, tr("Assembly MVP saved %1 constraints to %2.")
                            .arg(QString::number(m_constraints.size()), QFileInfo(path).fileName()));
    return true;
}

bool AssemblyMvpStore::LoadFromFile(const QString& path, QString* message)
{
    if (path.trimmed().isEmpty()) {
        SetMessage(message, tr("Assembly MVP: load path is empty."));
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        SetMessage(message, tr("Assembly MVP: failed to open '%1'.").arg(path));
        return false;
    }
    const QByteArray bytes = file.readAll();
    file.close();
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    // A failed open, bad JSON or a non-object root all return before the store is touched.
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        SetMessage(message, tr("Assembly MVP: invalid constraint file."));
        return false;
    }
    // A missing or non-array "constraints" member gives an empty array, so such a file loads as
    // zero constraints and still succeeds.
    const QJsonArray array = document.object().value(QLatin1String("constraints")).toArray();
    std::vector<AssemblyMvpConstraint> loaded;
    loaded.reserve(static_cast<std::size_t>(array.size()));
    std::int32_t counter = 0;
    // Non-object elements are skipped. counter ends at the highest "mvp_" number: ids mvp_3, other
    // and mvp_7 leave 7, and with no such ids it stays 0.
    for (const QJsonValue& element : array) {
        if (!element.isObject())
            continue;
        loaded.push_back(RecordFromObject(element.toObject()));
        std::int32_t number = 0;
        if (IdNumber(loaded.back().id, number) && number > counter)
            counter = number;
    }

    // The current list is pushed for undo before it is replaced. Redo is dropped because it
    // followed the replaced state.
    PushUndoSnapshot();
    m_constraints = std::move(loaded);
    m_nextId = counter;
    m_redo.clear();
    SetMessage(message, tr("Assembly MVP loaded %1 constraints from %2.")
                            .arg(QString::number(m_constraints.size()), QFileInfo(path).fileName()));
    return true;
}
