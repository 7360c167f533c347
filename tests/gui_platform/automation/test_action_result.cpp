// The thirteen-key result map: defaults, the two factories, the setters and its JSON form.
#include "TirvelActionResult.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace test_action_result_cpp {

namespace {

// Listed in the sorted order QVariantMap::keys returns. Comparing against this list checks both
// that every key is present and that no extra key appears.
const QStringList kKeys = {"action",     "artifacts", "code",      "data",         "elapsed_ms", "job_id",  "message",
                           "ok",         "request_id", "retryable", "side_effects", "state",      "warnings"};

} // namespace

TEST(ActionResult, DefaultRecordHasExactlyTheThirteenKeys)
{
    // A default-constructed result is a failure with code UNSET and no action or message.
    const QVariantMap map = TirvelActionResult().toVariantMap();
    EXPECT_EQ(map.keys(), kKeys);
    EXPECT_EQ(map.value("code").toString(), "UNSET");
    EXPECT_EQ(map.value("state").toString(), "failed");
    // ok is a real bool and elapsed_ms a real int, not strings, so the JSON form carries typed
    // values.
    EXPECT_EQ(map.value("ok").metaType().id(), QMetaType::Bool);
    EXPECT_FALSE(map.value("ok").toBool());
    EXPECT_FALSE(map.value("retryable").toBool());
    EXPECT_EQ(map.value("elapsed_ms").metaType().id(), QMetaType::Int);
    EXPECT_EQ(map.value("elapsed_ms").toInt(), 0);
    // The four container keys are empty maps, not lists or nulls, so they serialize as JSON
    // objects.
    for (const char* key : {"artifacts", "warnings", "side_effects", "data"}) {
        EXPECT_EQ(map.value(key).metaType().id(), QMetaType::QVariantMap) << key;
        EXPECT_TRUE(map.value(key).toMap().isEmpty()) << key;
    }
    for (const char* key : {"action", "message", "request_id", "job_id"})
        EXPECT_EQ(map.value(key).toString(), QString()) << key;
}

TEST(ActionResult, Factories)
{
    struct Case
    {
        QVariantMap map;
        bool ok;
        QString code;
        QString state;
        bool retryable;
        // An empty payload must stay an empty map; a given payload must pass through unchanged.
        QVariantMap data;
    };
    const QVariantMap payload{{"k", 1}};
    const std::vector<Case> cases = {
        {TirvelActionResult::success("a.b", "Done.", {}).toVariantMap(), true, "OK", "succeeded", false, {}},
        {TirvelActionResult::success("a.b", "Done.", payload).toVariantMap(), true, "OK", "succeeded", false, payload},
        {TirvelActionResult::failure("a.b", "SERVICE_BUSY", "Busy.", true).toVariantMap(), false, "SERVICE_BUSY",
         "failed", true, {}},
        {TirvelActionResult::failure("a.b", "INVALID_ARGUMENT", "Bad.", false).toVariantMap(), false,
         "INVALID_ARGUMENT", "failed", false, {}},
    };
    // Whichever factory is used, job_id stays empty and elapsed_ms stays 0; only the setters fill
    // them.
    for (const Case& c : cases) {
        EXPECT_EQ(c.map.keys(), kKeys);
        EXPECT_EQ(c.map.value("action").toString(), "a.b");
        EXPECT_EQ(c.map.value("ok").toBool(), c.ok);
        EXPECT_EQ(c.map.value("code").toString(), c.code);
        EXPECT_EQ(c.map.value("state").toString(), c.state);
        EXPECT_EQ(c.map.value("retryable").toBool(), c.retryable);
        EXPECT_EQ(c.map.value("data").toMap(), c.data);
        EXPECT_EQ(c.map.value("job_id").toString(), QString());
        EXPECT_EQ(c.map.value("elapsed_ms").toInt(), 0);
    }
}

TEST(ActionResult, SettersReplaceOneKeyEach)
{
    TirvelActionResult record = TirvelActionResult::success("job.x", "Accepted.", {});
    record.setCode("ACCEPTED");
    record.setState("accepted");
    record.setJobId("id-1");
    record.setRequestId("r-1");
    record.setData({{"first", 1}});
    // A second setData replaces the first map rather than merging with it, as the check for
    // {"second": 2} alone shows.
    record.setData({{"second", 2}});
    record.setWarnings({{"w", "x"}});
    record.setArtifacts({{"a", 1}});
    record.setSideEffects({{"s", true}});
    record.setElapsedMs(5);
    const QVariantMap map = record.toVariantMap();
    EXPECT_EQ(map.keys(), kKeys);
    EXPECT_EQ(map.value("code").toString(), "ACCEPTED");
    EXPECT_EQ(map.value("state").toString(), "accepted");
    // The setters leave ok as the factory set it, even after code and state are changed to
    // ACCEPTED and accepted.
    EXPECT_TRUE(map.value("ok").toBool());
    EXPECT_EQ(map.value("job_id").toString(), "id-1");
    EXPECT_EQ(map.value("request_id").toString(), "r-1");
    EXPECT_EQ(map.value("data").toMap(), (QVariantMap{{"second", 2}}));
    EXPECT_EQ(map.value("warnings").metaType().id(), QMetaType::QVariantMap);
    // Set as 5 and read back as a long long; only conversion to that type is required.
    EXPECT_EQ(map.value("elapsed_ms").toLongLong(), 5);
}

TEST(ActionResult, CopiesShareAndMovesEmptyTheSource)
{
    TirvelActionResult original = TirvelActionResult::success("a", "m", {});
    TirvelActionResult copy = original;
    copy.setMessage("changed");
    // Changing the copy leaves the original's message alone, so writes through one copy are not
    // seen by the other.
    EXPECT_EQ(original.toVariantMap().value("message").toString(), "m");
    TirvelActionResult moved = std::move(original);
    // After a move the source yields an empty map, not the thirteen defaults.
    EXPECT_TRUE(original.toVariantMap().isEmpty()); // NOLINT(bugprone-use-after-move)
    EXPECT_EQ(moved.toVariantMap().value("message").toString(), "m");
}

TEST(ActionResult, JsonFormKeepsMapsAsObjectsInSortedOrder)
{
    const QByteArray json =
        QJsonDocument(QJsonObject::fromVariantMap(TirvelActionResult().toVariantMap())).toJson(QJsonDocument::Compact);
    // Compact JSON writes keys sorted and each empty map as {}. The expected text fixes key order,
    // map shape and value types: false, 0 and quoted strings.
    EXPECT_EQ(json.toStdString(),
              "{\"action\":\"\",\"artifacts\":{},\"code\":\"UNSET\",\"data\":{},\"elapsed_ms\":0,\"job_id\":\"\","
              "\"message\":\"\",\"ok\":false,\"request_id\":\"\",\"retryable\":false,\"side_effects\":{},"
              "\"state\":\"failed\",\"warnings\":{}}");
}

} // namespace test_action_result_cpp
