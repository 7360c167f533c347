// The Examples menu's catalogue: the built-in list, the registry reader and the file search.

#include "ExampleMenuModel.h"

#include "ScriptRoots.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>
#include <QStringList>

#include <algorithm>

namespace {

// The menu's texts belong to the manager that builds the menu.
QString Tr(const char* text)
{
    // The lookup runs here in the "SarnTopGUIManager" context, so texts marked with
    // QT_TRANSLATE_NOOP in that same context find their translations; a marker alone only records
    // the text for extraction.
    return QCoreApplication::translate("SarnTopGUIManager", text);
}

// The only tier ids that ExampleTierSuffix and ExampleEntryTooltip recognise; the match is exact
// and case-sensitive, so the built-in entries' menuTier strings must spell them the same way.
const QString kStandard = QStringLiteral("standard_sample");
const QString kHighFidelity = QStringLiteral("high_fidelity_candidate");
const QString kPreview = QStringLiteral("preview_concept");

// Plain C strings keep the table constexpr; the label is the untranslated source text and is
// translated only in BuiltInExampleEntries.
struct BuiltInEntry
{
    const char* id;
    const char* label;
    const char* scriptName;
    const char* menuTier;
    // Shown to the user only in the tip of an entry whose tier is none of the three known ones.
    const char* maturity;
};

// The one standard sample is the passenger car the automation core knows as "tarn_suv".
constexpr BuiltInEntry kBuiltInEntries[] = {
    {"f15", QT_TRANSLATE_NOOP("SarnTopGUIManager", "F15"), "example_f15.py", "high_fidelity_candidate", "hf_candidate"},
    {"f16", QT_TRANSLATE_NOOP("SarnTopGUIManager", "F16"), "example_f16.py", "high_fidelity_candidate",
     "hf_candidate_contract_seeded"},
    {"b2", QT_TRANSLATE_NOOP("SarnTopGUIManager", "B2"), "example_b2.py", "high_fidelity_candidate", "hf_candidate"},
    {"tiger_tank", QT_TRANSLATE_NOOP("SarnTopGUIManager", "Tiger Tank"), "example_tiger_tank.py", "preview_concept",
     "preview_concept"},
    {"iowa_battleship", QT_TRANSLATE_NOOP("SarnTopGUIManager", "Iowa Battleship"), "example_iowa_battleship.py",
     "preview_concept", "preview_concept"},
    {"f1_race_car", QT_TRANSLATE_NOOP("SarnTopGUIManager", "F1 Race Car"), "example_f1.py", "high_fidelity_candidate",
     "hf_candidate_contract_seeded"},
    {"t34_tank", QT_TRANSLATE_NOOP("SarnTopGUIManager", "T34 Tank"), "example_t34.py", "preview_concept",
     "preview_concept"},
    {"tarn_suv", QT_TRANSLATE_NOOP("SarnTopGUIManager", "Tarn SUV"), "example_tarn_suv.py", "standard_sample",
     "standard_contract_v1"},
    {"helicopter", QT_TRANSLATE_NOOP("SarnTopGUIManager", "Helicopter"), "example_helicopter.py",
     "high_fidelity_candidate", "hf_candidate_contract_seeded"},
    {"laptop", QT_TRANSLATE_NOOP("SarnTopGUIManager", "Laptop"), "example_laptop.py", "preview_concept",
     "preview_concept"},
    {"cpu_chip", QT_TRANSLATE_NOOP("SarnTopGUIManager", "CPU Chip"), "example_cpu_chip.py", "preview_concept",
     "preview_concept"},
    {"space_station", QT_TRANSLATE_NOOP("SarnTopGUIManager", "Space Station"), "example_space_station.py",
     "preview_concept", "preview_concept"},
};

// A missing key or a value that is not a string gives an empty string, so the callers' isEmpty
// checks reject both the same way.
QString TrimmedText(const QJsonObject& object, const char* key)
{
    return object.value(QLatin1String(key)).toString().trimmed();
}

} // namespace

// Each order value rises with the list position, so the built-in tiers keep this order. Labels are
// translated on every call, so a call made after a change of language returns the new texts.
QList<ExampleMenuTier> BuiltInExampleTiers()
{
    return {
        {kStandard, Tr(QT_TRANSLATE_NOOP("SarnTopGUIManager", "Standard Samples")), 10},
        {kHighFidelity, Tr(QT_TRANSLATE_NOOP("SarnTopGUIManager", "High Fidelity Candidates")), 20},
        {kPreview, Tr(QT_TRANSLATE_NOOP("SarnTopGUIManager", "Preview / Concept")), 30},
    };
}

// The table's order is the menu order, and every built-in entry is marked implemented.
QList<ExampleMenuEntry> BuiltInExampleEntries()
{
    QList<ExampleMenuEntry> entries;
    for (const BuiltInEntry& entry : kBuiltInEntries) {
        entries.append({QString::fromLatin1(entry.id), Tr(entry.label), QString::fromLatin1(entry.scriptName),
                        QString::fromLatin1(entry.menuTier), QString::fromLatin1(entry.maturity), true});
    }
    return entries;
}

ExampleMenuModel BuiltInExampleMenuModel()
{
    // useTiers is true, so the built-in examples are grouped in one submenu per tier.
    return {BuiltInExampleTiers(), BuiltInExampleEntries(), true};
}

ExampleMenuModel ParseExampleMenuModel(const QByteArray& bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    // A syntax error, or a top-level array or scalar, discards the whole registry in favour of the
    // built-in model.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return BuiltInExampleMenuModel();
    const QJsonObject root = document.object();

    ExampleMenuModel model;
    // A missing or non-array "menu_tiers" reads as an empty array, which leaves no tiers;
    // non-object items are skipped.
    for (const QJsonValue& value : root.value(QLatin1String("menu_tiers")).toArray()) {
        if (!value.isObject())
            continue;
        const QJsonObject object = value.toObject();
        ExampleMenuTier tier;
        tier.id = TrimmedText(object, "id");
        tier.label = TrimmedText(object, "label");
        // A tier without an id or a label is dropped silently; duplicate ids are all kept.
        if (tier.id.isEmpty() || tier.label.isEmpty())
            continue;
        // Without a usable order a tier keeps its place among the accepted ones.
        tier.order = object.value(QLatin1String("order")).toInt(static_cast<int>(model.tiers.size()) + 1);
        model.tiers.append(tier);
    }
    for (const QJsonValue& value : root.value(QLatin1String("examples")).toArray()) {
        if (!value.isObject())
            continue;
        const QJsonObject object = value.toObject();
        ExampleMenuEntry entry;
        entry.label = TrimmedText(object, "label");
        entry.scriptName = TrimmedText(object, "example_script_name");
        // Only the label and the script name are required; id, menu_tier and maturity may stay
        // empty.
        if (entry.label.isEmpty() || entry.scriptName.isEmpty())
            continue;
        entry.id = TrimmedText(object, "id");
        entry.menuTier = TrimmedText(object, "menu_tier");
        entry.maturity = TrimmedText(object, "maturity");
        const QJsonValue implemented = object.value(QLatin1String("implemented"));
        // An absent "implemented" counts as true; a present value counts only when it is the
        // boolean true, so "yes" or 1 gives false.
        entry.implemented = implemented.isUndefined() || (implemented.isBool() && implemented.toBool());
        model.entries.append(entry);
    }
    // With no usable entry, the built-in model replaces everything, including any tiers the
    // registry did supply.
    if (model.entries.isEmpty())
        return BuiltInExampleMenuModel();
    // A stable sort keeps the file order among tiers that share an order value.
    std::stable_sort(model.tiers.begin(), model.tiers.end(),
                     [](const ExampleMenuTier& a, const ExampleMenuTier& b) { return a.order < b.order; });
    // With no tiers, useTiers turns off and the examples are not grouped into tier submenus.
    model.useTiers = !model.tiers.isEmpty();
    return model;
}

ExampleMenuModel LoadExampleMenuModel()
{
    const QString path = ResolveDocumentPath(QStringLiteral("example_model_registry.json"));
    // An empty path means no copy of the registry was found; it is not reported.
    if (path.isEmpty())
        return BuiltInExampleMenuModel();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return BuiltInExampleMenuModel();
    // One byte past the limit tells an oversized file without reading all of it.
    const QByteArray bytes = file.read(kExampleMenuRegistryMaxBytes + 1);
    if (bytes.size() > kExampleMenuRegistryMaxBytes)
        return BuiltInExampleMenuModel();
    return ParseExampleMenuModel(bytes);
}

QString ExampleTierSuffix(const QString& menuTier)
{
    // An unknown or differently cased tier, such as "Standard_Sample", falls through every test
    // and gets no suffix.
    if (menuTier == kStandard)
        return Tr(QT_TRANSLATE_NOOP("SarnTopGUIManager", " [Standard]"));
    if (menuTier == kHighFidelity)
        return Tr(QT_TRANSLATE_NOOP("SarnTopGUIManager", " [HF Candidate]"));
    if (menuTier == kPreview)
        return Tr(QT_TRANSLATE_NOOP("SarnTopGUIManager", " [Preview]"));
    return QString();
}

QString ExampleEntryTooltip(const ExampleMenuEntry& entry)
{
    if (entry.menuTier == kStandard)
        return Tr(QT_TRANSLATE_NOOP("SarnTopGUIManager",
                                    "Standard sample with the current high-fidelity acceptance contract."));
    if (entry.menuTier == kHighFidelity)
        return Tr(QT_TRANSLATE_NOOP(
            "SarnTopGUIManager", "Section-driven high-fidelity candidate. Contract or source pack is still incomplete."));
    if (entry.menuTier == kPreview)
        return Tr(QT_TRANSLATE_NOOP("SarnTopGUIManager",
                                    "Preview/concept example. This entry is not yet under a high-fidelity contract."));
    // For an unknown tier the maturity is filled in as it stands, which may leave an empty value
    // after the colon.
    return Tr(QT_TRANSLATE_NOOP("SarnTopGUIManager", "Example maturity: %1")).arg(entry.maturity);
}

QString ResolveDocumentPath(const QString& relativePath)
{
    // A ".." would climb out of the folder the path is joined to (through "NewDocs/.." even
    // back into a searched root): such a path finds nothing.
    const QStringList parts = QString(relativePath).replace(QLatin1Char('\\'), QLatin1Char('/')).split(QLatin1Char('/'));
    if (parts.contains(QStringLiteral("..")))
        return QString();
    // The automation core's search for its script roots: the same places, the same refusals.
    return locateNewDocsFile(relativePath);
}
