// The request reader alone: which ids may name a response file, and the stem of a file name.

#include "AgentSessionRequest.h"
#include "SessionTestSupport.h"

#include <gtest/gtest.h>

namespace test_session_request_reader_cpp {

TEST(AgentSessionReader, ResponseFilesAreNamedByPlainIdsOnly)
{
    // Ids like "abc-1_2.Z" up to 128 characters name their own file; an empty id, "." and "..",
    // separators, spaces, non-ASCII and NUL fall back to the stem, while "..." is kept.
    const struct
    {
        QString requestId;
        QString expected; // stem "st"
    } cases[] = {
        {"abc-1_2.Z", "abc-1_2.Z.json"},
        {QString(128, 'a'), QString(128, 'a') + ".json"},
        {QString(129, 'a'), "st.json"},
        {"", "st.json"},
        {".", "st.json"},
        {"..", "st.json"},
        {"...", "....json"},
        {"../x", "st.json"},
        {"/abs", "st.json"},
        {"a b", "st.json"},
        {"a\\b", "st.json"},
        {QString::fromUtf8("\xc3\xa9t\xc3\xa9"), "st.json"},
        {QString(QChar(0)), "st.json"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AgentSession::responseFileName(c.requestId, "st"), c.expected) << c.requestId.toStdString();
}

TEST(AgentSessionReader, TheStemEndsAtTheLastDot)
{
    // Only the last dot splits, so "..json" keeps "." as its stem and a name without a dot is its
    // own stem.
    EXPECT_EQ(AgentSession::stemOf("a.b.json"), "a.b");
    EXPECT_EQ(AgentSession::stemOf("..json"), ".");
    EXPECT_EQ(AgentSession::stemOf("plain"), "plain");
}

TEST(AgentSessionReader, ValuesWithoutATextFormCountAsEmptyBeforeTheirType)
{
    // An array or null id gives present but empty text, false and 12.5 keep their JSON spelling,
    // and the unknown key "x" does not stop parsing.
    const AgentSession::Request request = AgentSession::parseRequest(
        R"({"request_id":[1],"client_id":false,"expected_session_id":12.5,"action":null,"args":{"n":1},"x":1})");
    ASSERT_TRUE(request.isObject);
    EXPECT_TRUE(request.requestId.present);
    EXPECT_TRUE(request.requestId.text.isEmpty());
    EXPECT_EQ(request.clientId.text, "false");
    EXPECT_FALSE(request.clientId.isString);
    EXPECT_EQ(request.expectedSessionId.text, "12.5");
    EXPECT_TRUE(request.action.present);
    EXPECT_TRUE(request.action.text.isEmpty());
    EXPECT_TRUE(request.argsIsObject);
    EXPECT_EQ(request.args.value("n").toInt(), 1);
    // Empty input and a top-level string both fail to be objects.
    EXPECT_FALSE(AgentSession::parseRequest("").isObject);
    EXPECT_FALSE(AgentSession::parseRequest("\"text\"").isObject);
}

} // namespace test_session_request_reader_cpp
