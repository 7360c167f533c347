// The validation commands answer whether the faces sew into a valid shape and add nothing to
// the document, whatever they answer; the build commands add one shape exactly when they answer
// true. The payload was found by the replay command fuzz target: one closed cylinder face (a
// few keys mangled) whose sewn shape is valid, the first input on which a validation said true.

#include "ReplayCommandTestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

namespace test_replay_validation_adds_nothing_cpp {

using namespace replay_command_test;

namespace {

QVariantMap FuzzFoundCylinder()
{
    QFile file(QStringLiteral(OVRA_TEST_DATA_DIR "/replay/validate_shell_valid_cylinder.json"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return replay_codec_test::JsonMap(file.readAll().toStdString());
}

class ReplayValidationTest : public ReplayCommandTest
{
};

} // namespace

TEST_F(ReplayValidationTest, AValidationAddsNothingAndABuildAddsOneShapeExactlyWhenItSucceeds)
{
    const QVariantMap args = FuzzFoundCylinder();
    ASSERT_EQ(args.value(QStringLiteral("faces")).toList().size(), 1);

    struct Case
    {
        const char* command;
        bool validation;
    };
    const Case cases[] = {
        {"validateShellReplay", true}, {"ValidateShell", true},          {"validateSolidReplay", true},
        {"ValidateSolid", true},       {"sewFacesFromPayload", false}, {"buildSolidFromReplay", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        const QStringList before = scripting_test::ShapeNames();
        const CommandRun r = run(QString::fromLatin1(c.command), args);
        const QStringList after = scripting_test::ShapeNames();
        if (c.validation) {
            EXPECT_EQ(after, before) << Joined(r.lines);
            EXPECT_TRUE(r.created.isEmpty());
        } else {
            EXPECT_EQ(after.size(), before.size() + (r.result ? 1 : 0)) << Joined(r.lines);
            EXPECT_EQ(r.created.isEmpty(), !r.result);
        }
    }
    // The sewn single face is a valid shape; promoted, the open face bounds no solid.
    EXPECT_TRUE(run(QStringLiteral("validateShellReplay"), args).result);
    EXPECT_FALSE(run(QStringLiteral("validateSolidReplay"), args).result);
}

} // namespace test_replay_validation_adds_nothing_cpp
