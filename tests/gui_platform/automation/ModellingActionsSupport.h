#pragma once
// What the Boolean, measurement and feature action tests share: the document state a refused
// request must leave as it found it, and argument objects the assistant's schema allows.

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QVariantList>

class PythonCommandManager;
struct TirvelChatToolDefinition;

namespace modelling_test {

// Shape names in label order, the selection and the feature history.
struct DocumentState
{
    QStringList shapes;
    QStringList selection;
    QVariantList features;
};
DocumentState CaptureState(PythonCommandManager& cad);
// Empty when the two states agree, else what differs.
QString DifferenceOf(const DocumentState& before, const DocumentState& after);

// Every property of the tool's schema, filled as the assistant may fill it: texts "A", "B",
// ...; numbers 3; booleans true; arrays of text with as many names as the schema asks at least
// (one when it asks none).
QJsonObject AssistantArguments(const TirvelChatToolDefinition& tool);
// Every tool of the assistant whose action begins with the prefix: its filled arguments fit
// the tool's own schema and pass the service's argument check. The number of tools seen.
int ExpectAssistantSetsPass(const QString& actionPrefix);

} // namespace modelling_test
