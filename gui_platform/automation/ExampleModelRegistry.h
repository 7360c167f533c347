#pragma once
// The example models the automation service knows: for each one its identifier, its two
// scripts, the STEP file a build exports and two descriptive maps. The list is read once per
// process from "example_model_registry.json" (found through the script roots); a missing,
// oversized or unusable file gives the built-in list of twelve examples instead.

#include "ovra_gui_platform_export.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariantMap>

struct ExampleModelEntry
{
    QString id;
    QString label;
    QString example_script_name;
    QString model_script_name;
    QString builder_entry;
    QString default_build_mode;
    QString step_path;
    QString source_pack_path;
    QString menu_tier;
    QString maturity;
    QString primary_shape_hint;
    bool pilot_standard = false;
    bool implemented = true;
    QVariantMap quality_gate;
    QVariantMap high_fidelity_acceptance;
};

// A registry file larger than this is not read at all: the built-in list stands in for it.
constexpr qint64 kExampleRegistryMaxBytes = 4 * 1024 * 1024;

// The process-wide list; the first call loads it, later calls (from any thread) read it.
OVRA_GUI_PLATFORM_EXPORT const QList<ExampleModelEntry>& exampleModelRegistry();
// Reads the registry file found through the script roots now; the built-in list when there
// is none or it yields no usable example.
OVRA_GUI_PLATFORM_EXPORT QList<ExampleModelEntry> loadExampleModelRegistry();
// The usable examples of a registry document, in file order; empty when the text is not a
// JSON object or holds none. Elements lacking one of the four required names, or naming a
// script by an absolute path or with "..", are skipped.
OVRA_GUI_PLATFORM_EXPORT QList<ExampleModelEntry> parseExampleModelRegistry(const QByteArray& json);
OVRA_GUI_PLATFORM_EXPORT QList<ExampleModelEntry> builtInExampleModels();
OVRA_GUI_PLATFORM_EXPORT QVariantMap defaultQualityGate();
