// Session interface: contexts and their attached objects, messages, parameter texts.
#include "ZelmeshTestSupport.h"

#include <stdexcept>
#include <thread>

namespace test_ZelmeshContext_cpp {

using namespace zelmesh_test;

namespace {

// Records each release call in order. It is shared by every test in the file, so each test that
// reads it clears it first.
std::vector<std::string> g_released;

void releaseA(void*) { g_released.push_back("A"); }
void releaseB(void*) { g_released.push_back("B"); }
// Records "T" before throwing, so the test can see that the release ran even though it failed.
void releaseThrowing(void*)
{
    g_released.push_back("T");
    throw std::runtime_error("release failed");
}

} // namespace

// Object a is attached twice and then detached once. Detaching removes one pair without calling
// its release, so one A pair remains. Object c has no release function. Attaching to a null
// context is a BAD_CALL. Deleting the context releases what is left in attach order, A then B.
TEST(ZelmeshContext, AttachedObjectsAreReleasedInOrderAndDetachRemovesTheLaterPair)
{
    g_released.clear();
    int a = 0, b = 0, c = 0;
    zelmesh_context_t* context = zelmesh_context_new();
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(zelmesh_context_attach_object(context, &a, &releaseA), ZELMESH_STATUS_OK);
    EXPECT_EQ(zelmesh_context_attach_object(context, &a, &releaseA), ZELMESH_STATUS_OK);
    EXPECT_EQ(zelmesh_context_attach_object(context, &b, &releaseB), ZELMESH_STATUS_OK);
    EXPECT_EQ(zelmesh_context_attach_object(context, &c, nullptr), ZELMESH_STATUS_OK);
    EXPECT_EQ(zelmesh_context_attach_object(nullptr, &a, &releaseA), ZELMESH_STATUS_BAD_CALL);
    zelmesh_context_detach_object(context, &a);
    zelmesh_context_delete_attached_object(context, &c); // no release function: only removed
    // Nothing is released before the context is deleted: detach never calls a release, and c has
    // none to call.
    EXPECT_TRUE(g_released.empty());
    zelmesh_context_delete(context);
    EXPECT_EQ(g_released, (std::vector<std::string>{"A", "B"}));
}

// delete_attached_object calls the release once and drops the pair, so deleting the context
// afterwards does not release it again. A null context is accepted by both delete and detach, and
// neither call has any effect.
TEST(ZelmeshContext, DeleteAttachedObjectReleasesItOnce)
{
    g_released.clear();
    int b = 0;
    zelmesh_context_t* context = zelmesh_context_new();
    zelmesh_context_attach_object(context, &b, &releaseB);
    zelmesh_context_delete_attached_object(context, &b);
    EXPECT_EQ(g_released.size(), 1u);
    zelmesh_context_delete(context);
    EXPECT_EQ(g_released.size(), 1u);
    zelmesh_context_delete(nullptr);
    zelmesh_context_detach_object(nullptr, &b);

    // A release that throws stays inside the library; the later pairs are still released.
    g_released.clear();
    context = zelmesh_context_new();
    zelmesh_context_attach_object(context, &b, &releaseThrowing);
    zelmesh_context_attach_object(context, &b, &releaseThrowing);
    zelmesh_context_attach_object(context, &b, &releaseB);
    // Object b has three pairs here. This call releases only one of them, the B pair attached
    // last, and deleting the context then runs both throwing releases. That gives "B", "T", "T":
    // the first throw did not stop the second release.
    zelmesh_context_delete_attached_object(context, &b);
    zelmesh_context_delete(context);
    EXPECT_EQ(g_released, (std::vector<std::string>{"B", "T", "T"}));
}

// A new context has no message callback. The getter overwrites the non-null user pointer set above
// with null.
TEST(ZelmeshContext, CallbacksAreStoredAndReadBack)
{
    zelmesh_context_t* context = zelmesh_context_new();
    zelmesh_message_callback_t callback = nullptr;
    void* user = &callback;
    EXPECT_EQ(zelmesh_context_get_message_callback(context, &callback, &user), ZELMESH_STATUS_OK);
    EXPECT_EQ(callback, nullptr);
    EXPECT_EQ(user, nullptr);
    EXPECT_EQ(zelmesh_context_get_message_callback(nullptr, &callback, &user), ZELMESH_STATUS_BAD_CALL);
    EXPECT_EQ(zelmesh_context_set_interrupt_callback(nullptr, nullptr, nullptr), ZELMESH_STATUS_BAD_CALL);
    EXPECT_EQ(zelmesh_context_set_banner(context, 1, 2), ZELMESH_STATUS_OK);
    EXPECT_EQ(zelmesh_context_set_banner(nullptr), ZELMESH_STATUS_BAD_CALL);
    zelmesh_context_delete(context);
}

// A message built by report_context_message carries its code and text, an empty sender and no
// data. With counts of 0, even the range 1..1 is rejected for both kinds of data.
TEST(ZelmeshMessage, ReportedMessageHasCodeTextAndNoData)
{
    RecordingContext context;
    struct Seen {
        int32_t code = -1, intCount = -1, realCount = -1;
        zelmesh_status_t intData = ZELMESH_STATUS_OK, realData = ZELMESH_STATUS_OK;
        std::string text, sender = "x";
    } seen;
    zelmesh_context_set_message_callback(
        context.get(),
        [](zelmesh_message_t* m, void* user) {
            auto* s = static_cast<Seen*>(user);
            const char* text = nullptr;
            const char* sender = nullptr;
            int32_t ints[4];
            double reals[4];
            message_get_number(m, &s->code);
            message_get_description(m, &text);
            message_get_sender(m, &sender);
            s->text = text;
            s->sender = sender;
            message_get_integer_data_count(m, &s->intCount);
            message_get_real_data_count(m, &s->realCount);
            s->intData = message_get_integer_data(m, 1, 1, ints);
            s->realData = message_get_real_data(m, 1, 1, reals);
            return ZELMESH_STATUS_OK;
        },
        &seen);
    brelm::report_context_message(context.get(), 5, "hello");
    EXPECT_EQ(seen.code, 5);
    EXPECT_EQ(seen.text, "hello");
    EXPECT_EQ(seen.sender, "");
    EXPECT_EQ(seen.intCount, 0);
    EXPECT_EQ(seen.realCount, 0);
    EXPECT_EQ(seen.intData, ZELMESH_STATUS_BAD_CALL);
    EXPECT_EQ(seen.realData, ZELMESH_STATUS_BAD_CALL);
    // With no context the report has nowhere to go, and the call just returns.
    brelm::report_context_message(nullptr, 5, "nowhere");
}

// Ranges are 1-based and inclusive. Asking for 2..3 copies ints[1] and ints[2], so out receives 20
// and 30. The rejected ranges run past the count (2..4), start below 1 (0..1) or are reversed
// (3..2), and they write nothing, so out[0] stays 0.
TEST(ZelmeshMessage, IntegerDataRangesAreOneBasedAndChecked)
{
    const int32_t ints[3] = {10, 20, 30};
    const double reals[2] = {1.5, 2.5};
    zelmesh_message_t message;
    message.integerData = ints;
    message.integerDataCount = 3;
    message.realData = reals;
    message.realDataCount = 2;
    int32_t out[3] = {0, 0, 0};
    EXPECT_EQ(zelmesh_message_get_integer_data(&message, 2, 3, out), ZELMESH_STATUS_OK);
    EXPECT_EQ(out[0], 20);
    EXPECT_EQ(out[1], 30);
    out[0] = out[1] = 0;
    struct Range {
        int32_t first, last;
    };
    for (const Range r : {Range{2, 4}, Range{0, 1}, Range{3, 2}})
        EXPECT_EQ(zelmesh_message_get_integer_data(&message, r.first, r.last, out), ZELMESH_STATUS_BAD_CALL);
    EXPECT_EQ(out[0], 0);
    double real[2] = {0, 0};
    EXPECT_EQ(zelmesh_message_get_real_data(&message, 1, 2, real), ZELMESH_STATUS_OK);
    EXPECT_EQ(real[1], 2.5);
    int32_t code = 0;
    // Both a null message and a null output are rejected.
    EXPECT_EQ(message_get_code(nullptr, &code), ZELMESH_STATUS_BAD_CALL);
    EXPECT_EQ(message_get_code(&message, nullptr), ZELMESH_STATUS_BAD_CALL);
}

// The first registration, with a null user, only stores the lambda, so context->messageCallback
// can then be reused with a vector for each context. A report from the main thread and one from
// another thread must reach the callback as different message objects.
TEST(ZelmeshMessage, EachThreadReportsIntoItsOwnRecord)
{
    zelmesh_context_t* context = zelmesh_context_new();
    zelmesh_context_set_message_callback(
        context,
        [](zelmesh_message_t* m, void* user) {
            static_cast<std::vector<zelmesh_message_t*>*>(user)->push_back(m);
            return ZELMESH_STATUS_OK;
        },
        nullptr);
    std::vector<zelmesh_message_t*> mainSeen, otherSeen;
    zelmesh_context_set_message_callback(context, context->messageCallback, &mainSeen);
    brelm::report_context_message(context, 3, "main");
    zelmesh_context_t* second = zelmesh_context_new();
    zelmesh_context_set_message_callback(second, context->messageCallback, &otherSeen);
    // Joined before the asserts, so otherSeen is filled by the time it is read.
    std::thread([&] { brelm::report_context_message(second, 3, "other"); }).join();
    ASSERT_EQ(mainSeen.size(), 1u);
    ASSERT_EQ(otherSeen.size(), 1u);
    EXPECT_NE(mainSeen[0], otherSeen[0]);
    zelmesh_context_delete(second);
    zelmesh_context_delete(context);
}

// Only these exact lowercase words and digits are accepted. Upper case, a leading space, "2" and
// the empty text are all rejected.
TEST(ZelmeshText, BooleanWordsAreExactAndCaseSensitive)
{
    struct Case {
        const char* text;
        bool accepted;
        bool value;
    };
    for (const Case c : {Case{"1", true, true}, Case{"true", true, true}, Case{"yes", true, true},
                         Case{"on", true, true}, Case{"0", true, false}, Case{"false", true, false},
                         Case{"no", true, false}, Case{"off", true, false}, Case{"TRUE", false, false},
                         Case{" on", false, false}, Case{"2", false, false}, Case{"", false, false}}) {
        // Preset to the opposite of the expected value, so an accepted word must really write, and
        // a rejected one can be shown to leave the value unchanged.
        bool value = !c.value;
        const bool before = value;
        EXPECT_EQ(brelm::parseBoolText(c.text, value), c.accepted) << c.text;
        EXPECT_EQ(value, c.accepted ? c.value : before) << c.text;
    }
}

// Leading spaces are allowed, but any trailing text, even a space, makes the call fail. For
// "2.5abc" and "2.5 " the value is still 2.5 afterwards. The out-of-range "1e999" and non-numbers
// leave it at 99.
TEST(ZelmeshText, NumbersMustFillTheWholeText)
{
    struct Case {
        const char* text;
        bool accepted;
        double value; // the value after the call; 99 when unchanged
    };
    for (const Case c : {Case{"2.5", true, 2.5}, Case{"  2.5", true, 2.5}, Case{"2.5abc", false, 2.5},
                         Case{"2.5 ", false, 2.5}, Case{"abc", false, 99}, Case{"", false, 99},
                         Case{"1e999", false, 99}, Case{"-3", true, -3}}) {
        double value = 99;
        EXPECT_EQ(brelm::parseDoubleText(c.text, value), c.accepted) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
    // A null text gives an empty string, and letters are lowered one by one.
    EXPECT_EQ(brelm::toLowerCopy(nullptr), "");
    EXPECT_EQ(brelm::toLowerCopy("HMin_Size"), "hmin_size");
}

TEST(ZelmeshBuffers, GenericBufferIsZeroedAndElementMapKeepsItsValues)
{
    // The loop reads 1024 int32 values, so it counts on the returned block covering at least that
    // many and on all of them being zero.
    auto* block = static_cast<int32_t*>(mesh_calloc_generic_buffer(nullptr, 7));
    ASSERT_NE(block, nullptr);
    for (int i = 0; i < 1024; ++i)
        ASSERT_EQ(block[i], 0);
    mesh_free_generic_buffer(block);
    mesh_free_generic_buffer(nullptr);
    int user = 0;
    zelmesh_context_t* context = zelmesh_context_new();
    // The map keeps the kind and user pointer it was given. Deleting it, or deleting null, returns
    // OK.
    zelmesh_element_generation_map_t* map = element_generation_map_new(context, 2, nullptr, &user);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->kind, 2);
    EXPECT_EQ(map->userData, &user);
    EXPECT_EQ(zelmesh_element_generation_map_delete(map), ZELMESH_STATUS_OK);
    EXPECT_EQ(zelmesh_element_generation_map_delete(nullptr), ZELMESH_STATUS_OK);
    zelmesh_context_delete(context);
}

} // namespace test_ZelmeshContext_cpp
