#pragma once
// What the tests of the whole-shape transforms, patterns and delete/rename/group share: the
// state a refused request must leave alone, shape positions and references, and the pieces of
// a result read back as JSON.

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include "TirvelAutomationService.h"

#include <cstddef>

#include <gtest/gtest.h>

namespace whole_shape_test {

// A fresh document per case, and a service of the case's own.
class WholeShapeTest : public ::testing::Test
{
protected:
    void SetUp() override;

    TirvelAutomationService service;
};

// The names, the boxes of the shapes, the selection and both histories (the service's own
// scripting object and the process-wide command manager).
struct DocumentState
{
    QStringList shapes;
    QStringList boxes;
    QStringList selected;
    QStringList groups;
    std::size_t serviceHistory = 0;
    int serviceHistoryIndex = -1;
    std::size_t undoStack = 0;

    bool operator==(const DocumentState& other) const;
};
DocumentState CaptureState(TirvelAutomationService& service);
// Printable form for failure messages.
std::string Describe(const DocumentState& state);

// The smallest x of the named shape's bounds (NaN for a missing shape), and all six bounds
// rounded to 1e-6 as text.
double MinX(const QString& name);
QString BoxText(const QString& name);
// The smallest x of every shape of the document, rounded to 1e-6, ascending (copies that share
// a name are each counted).
QList<double> AllMinX();
// The entry of the named shape's label.
QString RefOf(const QString& name);

QJsonObject DataOf(const QJsonObject& result);
QStringList Strings(const QJsonValue& value);
// "status" of the data: its requested and result names.
QStringList RequestedNames(const QJsonObject& result);
QStringList ResultNames(const QJsonObject& result);

// The action answers the argument check's refusal (INVALID_ARGUMENT with the message) and
// leaves document, selection, groups and histories as they were.
void ExpectRefused(TirvelAutomationService& service, const QString& action, const QString& args,
                   const QString& message);
// An argument set the assistant may send passes the check and the family's reading.
void ExpectArgumentsPass(const QString& action, const char* json);

} // namespace whole_shape_test
