/*
 * Turns the JSON registry file into example entries, falling back to the built-in rows whenever
 * the file cannot be used. loadExampleModelRegistry finds the file, rejects anything but a plain
 * file within the size limit, and parses it. exampleModelRegistry keeps the first load for the
 * rest of the process.
 */
#include "ExampleModelRegistry.h"

#include "ScriptRoots.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>
#include <QVariantList>

namespace {

// Numbers, null and missing keys all read as empty, so an "id" given as a number makes the element
// skipped.
QString trimmedString(const QJsonObject& object, const char* key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    return value.isString() ? value.toString().trimmed() : QString();
}

// A non-object value gives an empty map; parsed entries therefore get no defaultQualityGate unless
// the file supplies "quality_gate".
QVariantMap objectMap(const QJsonObject& object, const char* key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    return value.isObject() ? value.toObject().toVariantMap() : QVariantMap();
}

} // namespace

// Draft direction along +Z with a 2-degree tolerance, minimum thickness 0.05 and minimum radius
// 0.2; every built-in row shares this map.
QVariantMap defaultQualityGate()
{
    return {
        {QStringLiteral("draft"), QVariantMap{{QStringLiteral("dir"), QVariantList{0.0, 0.0, 1.0}},
                                              {QStringLiteral("angle_tol_deg"), 2.0}}},
        {QStringLiteral("thickness"), QVariantMap{{QStringLiteral("min_thickness"), 0.05}}},
        {QStringLiteral("min_radius"), QVariantMap{{QStringLiteral("min_radius"), 0.2}}},
    };
}

QList<ExampleModelEntry> parseExampleModelRegistry(const QByteArray& json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    // A parse error or a top-level array gives an empty list, which the loader turns into the
    // built-in list.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return {};
    // A missing or non-array "examples" reads as an empty array, so no entries result.
    const QJsonArray examples = document.object().value(QStringLiteral("examples")).toArray();

    QList<ExampleModelEntry> entries;
    entries.reserve(examples.size());
    for (const QJsonValue& element : examples) {
        if (!element.isObject())
            continue;
        const QJsonObject object = element.toObject();
        ExampleModelEntry entry;
        entry.id = trimmedString(object, "id");
        entry.label = trimmedString(object, "label");
        entry.example_script_name = trimmedString(object, "example_script_name");
        entry.model_script_name = trimmedString(object, "model_script_name");
        if (entry.id.isEmpty() || entry.label.isEmpty() || entry.example_script_name.isEmpty()
            || entry.model_script_name.isEmpty())
            continue;
        // The script names are joined to the script roots and run: one that climbs out of
        // them or names a file elsewhere would run a script the registry's author chose from
        // anywhere on the machine.
        if (!isSafeScriptName(entry.example_script_name) || !isSafeScriptName(entry.model_script_name))
            continue;
        entry.builder_entry = trimmedString(object, "builder_entry");
        entry.default_build_mode = trimmedString(object, "default_build_mode");
        entry.step_path = trimmedString(object, "step_path");
        entry.source_pack_path = trimmedString(object, "source_pack_path");
        entry.menu_tier = trimmedString(object, "menu_tier");
        entry.maturity = trimmedString(object, "maturity");
        entry.primary_shape_hint = trimmedString(object, "primary_shape_hint");
        // Only a JSON boolean true sets the flag; the string "true" leaves it false.
        entry.pilot_standard = object.value(QStringLiteral("pilot_standard")).toBool(false);
        // The struct default of true stands unless the key is present; a present but non-boolean
        // value gives false.
        if (object.contains(QStringLiteral("implemented")))
            entry.implemented = object.value(QStringLiteral("implemented")).toBool(false);
        entry.quality_gate = objectMap(object, "quality_gate");
        entry.high_fidelity_acceptance = objectMap(object, "high_fidelity_acceptance");
        entries.append(entry);
    }
    return entries;
}

QList<ExampleModelEntry> loadExampleModelRegistry()
{
    const QString path = locateNewDocsFile(QStringLiteral("example_model_registry.json"));
    if (path.isEmpty())
        return builtInExampleModels();
    // Only a plain file: a device or a pipe under that name would never end.
    if (!QFileInfo(path).isFile())
        return builtInExampleModels();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return builtInExampleModels();
    // One byte past the limit tells an oversized file from one of exactly the limit.
    const QByteArray content = file.read(kExampleRegistryMaxBytes + 1);
    if (content.size() > kExampleRegistryMaxBytes)
        return builtInExampleModels();
    QList<ExampleModelEntry> entries = parseExampleModelRegistry(content);
    // A file whose elements are all rejected yields the built-in list, never an empty registry.
    return entries.isEmpty() ? builtInExampleModels() : entries;
}

const QList<ExampleModelEntry>& exampleModelRegistry()
{
    // A function-local static is initialized once even under concurrent first calls; a registry
    // file edited later is not reread.
    static const QList<ExampleModelEntry> registry = loadExampleModelRegistry();
    return registry;
}
