// No exception leaves executeAction: whatever a handler throws (an OpenCASCADE failure, a
// standard exception, anything else) comes back as a failed result that names the error, and
// the service takes the next action as usual.
#include "JobTestSupport.h"

#include <Standard_DomainError.hxx>
#include <Standard_Failure.hxx>

#include <QJsonObject>

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

namespace test_automation_guard_cpp {

namespace {

// Each case pairs a body that throws with the text the guard is expected to put under data.error.
// The label names the case in failure output.
struct Thrower
{
    const char* label;
    std::function<QVariantMap()> body;
    const char* error;
};

} // namespace

// Whatever is thrown, the envelope is the same fixed failure; only data.error differs. An OCCT
// failure without a message is named by its type name. A standard exception with an empty what(),
// or a thrown non-exception, becomes "unknown exception".
TEST(AutomationGuard, EveryKindOfThrowBecomesAFailureAndFreesTheService)
{
    TirvelAutomationService service;
    const std::vector<Thrower> throwers{
        {"occt", []() -> QVariantMap { throw Standard_DomainError("face has no surface"); }, "face has no surface"},
        {"occt-without-text", []() -> QVariantMap { throw Standard_DomainError(); }, "Standard_DomainError"},
        {"std", []() -> QVariantMap { throw std::runtime_error("disk gone"); }, "disk gone"},
        {"std-without-text", []() -> QVariantMap { throw std::runtime_error(""); }, "unknown exception"},
        {"bad_alloc", []() -> QVariantMap { throw std::bad_alloc(); }, "std::bad_alloc"},
        {"int", []() -> QVariantMap { throw 7; }, "unknown exception"},
    };
    for (const Thrower& thrower : throwers) {
        SCOPED_TRACE(thrower.label);
        // guarded runs the body inside the same try and busy marking that executeAction uses. The
        // action name it is given is copied into the answer's "action".
        const QVariantMap result =
            TirvelAutomationServiceTestAccess::guarded(service, QStringLiteral("geometry.create_box"), thrower.body);
        EXPECT_EQ(result.value("action").toString(), "geometry.create_box");
        EXPECT_FALSE(result.value("ok").toBool());
        EXPECT_EQ(result.value("code").toString(), "SCRIPT_EXECUTION_FAILED");
        EXPECT_EQ(result.value("message").toString(), "Action failed with an unexpected error.");
        EXPECT_EQ(result.value("state").toString(), "failed");
        EXPECT_FALSE(result.value("retryable").toBool());
        EXPECT_EQ(result.value("data").toMap().value("error").toString(), thrower.error);
        // The busy mark went with the throw: the next action runs.
        EXPECT_EQ(automation_test::Call(service, "context.get").value("code").toString(), "OK");
    }
}

// The outer guard's result is passed through as its body returned it. The inner guard, meeting the
// busy mark, answers SERVICE_BUSY and never calls its body, so innerRan stays false.
TEST(AutomationGuard, AnActionInsideTheGuardIsAnsweredBusyWithoutRunning)
{
    TirvelAutomationService service;
    bool innerRan = false;
    QVariantMap inner;
    const QVariantMap outer = TirvelAutomationServiceTestAccess::guarded(service, QStringLiteral("context.get"), [&] {
        inner = TirvelAutomationServiceTestAccess::guarded(service, QStringLiteral("document.new"), [&] {
            innerRan = true;
            return QVariantMap();
        });
        return QVariantMap{{QStringLiteral("ok"), true}};
    });
    EXPECT_TRUE(outer.value("ok").toBool());
    EXPECT_FALSE(innerRan);
    EXPECT_EQ(inner.value("code").toString(), "SERVICE_BUSY");
    EXPECT_TRUE(inner.value("retryable").toBool());
}

} // namespace test_automation_guard_cpp
