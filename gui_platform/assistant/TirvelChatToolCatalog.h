#pragma once
// The fixed catalogue of tools the assistant offers to the chat model: one record per tool,
// the "tools" array of a chat request, the per-tool parameter guide and annotated schema
// handed back when a call's arguments are wrong, lookup by the name the model calls, and the
// check of a call's arguments against the tool's schema.
//
// The list is built once, on first use, under a thread-safe guard and never changes after;
// every operation may run on any thread.

#include "ovra_gui_platform_export.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

struct OVRA_GUI_PLATFORM_EXPORT TirvelChatToolDefinition
{
    // The name the model sees and calls: only letters, digits, "_" and "-".
    QString name;
    // The automation action a call runs, such as "document.new".
    QString action;
    QString description;
    // The schema of the arguments object, without descriptions (they are added when sent).
    QJsonObject inputSchema;
};

class OVRA_GUI_PLATFORM_EXPORT TirvelChatToolCatalog
{
public:
    // The 131 records in catalogue order; the reference stays valid until the process ends.
    static const QList<TirvelChatToolDefinition>& definitions();
    // The first record whose name equals `name` exactly (no trimming, case-sensitive), or null.
    static const TirvelChatToolDefinition* findTool(const QString& name);
    // One {"type":"function","function":{...}} entry per record, built afresh on each call.
    static QJsonArray buildOpenAiTools();
    // "key [type, required]: description" lines of the tool's arguments, joined by "; ".
    static QString buildParameterGuide(const TirvelChatToolDefinition& definition);
    // The tool's schema with a description on every level.
    static QJsonObject buildAnnotatedInputSchema(const TirvelChatToolDefinition& definition);
    // True when the arguments satisfy the tool's schema. On failure, when `error` is given, it
    // receives one English sentence naming the first problem and its path; on success it is
    // left as it was.
    static bool validateArguments(const TirvelChatToolDefinition& definition,
                                  const QJsonObject& arguments, QString* error = nullptr);

private:
    static QList<TirvelChatToolDefinition> buildDefinitions();
};
