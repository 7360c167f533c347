#pragma once
// The Examples menu's catalogue: tiers and examples read from the example-model registry
// ("example_model_registry.json") or, when it offers no usable example, the built-in list;
// and the search for the registry, the example scripts and other files of the installation.
// Qt Core only: no widget, no application object needed (the program folder is then not
// searched). Texts pass through translation in the manager's context.

#include "ovra_gui_platform_export.h"

#include <QByteArray>
#include <QList>
#include <QString>

struct ExampleMenuTier
{
    QString id;
    QString label;
    int order = 0;
};

struct ExampleMenuEntry
{
    QString id;
    QString label;
    // File name inside the "examples/" folder.
    QString scriptName;
    QString menuTier;
    QString maturity;
    bool implemented = true;
};

struct ExampleMenuModel
{
    QList<ExampleMenuTier> tiers;
    QList<ExampleMenuEntry> entries;
    // Group the examples in one submenu per tier.
    bool useTiers = true;
};

// The three built-in tiers and the twelve built-in examples, in menu order.
OVRA_GUI_PLATFORM_EXPORT QList<ExampleMenuTier> BuiltInExampleTiers();
OVRA_GUI_PLATFORM_EXPORT QList<ExampleMenuEntry> BuiltInExampleEntries();
OVRA_GUI_PLATFORM_EXPORT ExampleMenuModel BuiltInExampleMenuModel();

// A registry larger than this is not read: the built-in model stands in for it.
inline constexpr qint64 kExampleMenuRegistryMaxBytes = 4 * 1024 * 1024;

// The registry's bytes as the menu reads them: the built-in model when they are not a JSON
// object or hold no usable example. Never fails.
OVRA_GUI_PLATFORM_EXPORT ExampleMenuModel ParseExampleMenuModel(const QByteArray& bytes);
// The registry found by ResolveDocumentPath, read up to 4 MiB (a larger, missing or
// unreadable file gives the built-in model); silent in every case.
OVRA_GUI_PLATFORM_EXPORT ExampleMenuModel LoadExampleMenuModel();

// " [Standard]", " [HF Candidate]", " [Preview]" for the three known tiers, else empty.
OVRA_GUI_PLATFORM_EXPORT QString ExampleTierSuffix(const QString& menuTier);
// The tip of an example action, by its tier (the maturity for an unknown tier).
OVRA_GUI_PLATFORM_EXPORT QString ExampleEntryTooltip(const ExampleMenuEntry& entry);

// The canonical path of the first existing "NewDocs/<path>", "NewVersion/NewDocs/<path>" or
// "<path>" under the program's folder, then under the folders named by TIRVEL_ROOT,
// TIRVEL_SOURCE_ROOT and TALMERIC_ROOT, each with up to seven of its parents; empty when none.
// The working folder is never searched, so a file left in the folder the program was started
// from (a download folder, say) is never taken; an absolute path or one with ".." finds
// nothing, and a hit must stay inside the folder it was found under.
OVRA_GUI_PLATFORM_EXPORT QString ResolveDocumentPath(const QString& relativePath);
