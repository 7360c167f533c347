// Every tool the assistant offers must reach an action the service serves: a tool whose action
// has no handler would only ever answer "not implemented" to the model.

#include "AutomationTestSupport.h"
#include "scripting/ScriptingTestSupport.h"
#include "TirvelAutomationService.h"
#include "TirvelChatToolCatalog.h"

#include <QSet>
#include <gtest/gtest.h>

namespace test_assistant_tool_actions_cpp {

TEST(AutomationAssistantTools, EveryToolActionIsServed)
{
    scripting_test::StartScripting();
    TirvelAutomationService service;
    QSet<QString> seen;
    for (const TirvelChatToolDefinition& tool : TirvelChatToolCatalog::definitions()) {
        if (seen.contains(tool.action))
            continue;
        seen.insert(tool.action);
        // No arguments: required ones are refused before any body runs, and the rest answer
        // from an empty document. Either way a served action never says it is not implemented.
        const QVariantMap result = service.executeAction(tool.action, {});
        EXPECT_NE(result.value("code").toString(), "NOT_IMPLEMENTED")
            << tool.name.toStdString() << " -> " << tool.action.toStdString() << ": "
            << result.value("message").toString().toStdString();
        EXPECT_EQ(result.value("action").toString(), tool.action) << tool.name.toStdString();
    }
    EXPECT_GT(seen.size(), 100);
}

} // namespace test_assistant_tool_actions_cpp
