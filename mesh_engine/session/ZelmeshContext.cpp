// Contexts, messages, element generation maps, generic buffers, and the text readers that
// every set_param function shares.

#include "ZelmeshInternal.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace brelm {

namespace {

// One record per thread and channel: two threads reporting at once never share one.
thread_local zelmesh_message_t t_contextMessage;
// Second per-thread record, handed out by sessionChannelMessage and separate from the one
// report_context_message fills.
thread_local zelmesh_message_t t_sessionMessage;

} // namespace

zelmesh_message_t& sessionChannelMessage()
{
    return t_sessionMessage;
}

// Does nothing without a context or callback. Kind and code both get the given code, and the
// description points into text, so it is valid only while the callback runs; the record is reused
// on the next report from the same thread.
void report_context_message(zelmesh_context_t* context, int32_t code, const std::string& text)
{
    if (!context || !context->messageCallback)
        return;
    zelmesh_message_t& message = t_contextMessage;
    message.kind = code;
    message.code = code;
    message.description = text.c_str();
    message.sender = "";
    message.integerData = nullptr;
    message.integerDataCount = 0;
    message.realData = nullptr;
    message.realDataCount = 0;
    context->messageCallback(&message, context->messageUserData);
}

// A null pointer gives an empty string. Each byte goes through unsigned char before tolower,
// because a negative char value is not a valid argument to it.
std::string toLowerCopy(const char* text)
{
    std::string result;
    if (!text)
        return result;
    result = text;
    for (char& c : result)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return result;
}

// Matching is exact and case-sensitive: "TRUE" is rejected. On a false return the value is left
// unchanged.
bool parseBoolText(const std::string& text, bool& value)
{
    if (text == "1" || text == "true" || text == "yes" || text == "on") {
        value = true;
        return true;
    }
    if (text == "0" || text == "false" || text == "no" || text == "off") {
        value = false;
        return true;
    }
    return false;
}

// The whole text must be a number: strtod skips leading whitespace, but any trailing character,
// including a space, makes the result false even though value has already been set. Overflow to
// plus or minus HUGE_VAL is rejected; underflow is accepted.
bool parseDoubleText(const std::string& text, double& value)
{
    // strtod reads the C locale's numbers here: the library never changes LC_NUMERIC, and
    // the program keeps "C" for it.
    const char* begin = text.c_str();
    char* end = nullptr;
    errno = 0;
    const double parsed = std::strtod(begin, &end);
    if (end == begin)
        return false;
    if (errno == ERANGE && (parsed == HUGE_VAL || parsed == -HUGE_VAL))
        return false;
    value = parsed;
    return *end == '\0';
}

// Reads through the double parser, so "1e3" gives 1000 and fractions truncate toward zero: "2.9"
// gives 2 and "-2.9" gives -2. The range test is made after truncation, so "2147483647.5" is
// accepted. "inf" and "nan" parse as doubles but fail the finiteness check.
bool parseInt32Text(const std::string& text, int32_t& value)
{
    double parsed = 0.0;
    if (!parseDoubleText(text, parsed) || !std::isfinite(parsed))
        return false;
    const double truncated = std::trunc(parsed);
    if (truncated < -2147483648.0 || truncated > 2147483647.0)
        return false;
    value = static_cast<int32_t>(truncated);
    return true;
}

} // namespace brelm

using namespace brelm;

// Context ------------------------------------------------------------------------------

extern "C" zelmesh_context_t* zelmesh_context_new(void) noexcept
{
    // Returns null instead of throwing when allocation fails.
    return new (std::nothrow) zelmesh_context_t();
}

// Attached objects are released in the order they were attached, then the context is freed;
// entries with a null object or a null release function are skipped.
extern "C" void zelmesh_context_delete(zelmesh_context_t* context) noexcept
{
    if (!context)
        return;
    // A release function that throws must not take the library down with it.
    for (const auto& pair : context->attached)
        if (pair.first && pair.second)
            voidBarrier([&] { pair.second(pair.first); });
    delete context;
}

// No check for duplicates: attaching the same object twice gives two entries, and a null release
// function is stored and later skipped.
extern "C" zelmesh_status_t zelmesh_context_attach_object(zelmesh_context_t* context, void* object,
                                                          zelmesh_release_function_t release) noexcept
{
    if (!context)
        return kBadCall;
    return barrier([&] {
        context->attached.emplace_back(object, release);
        return kOk;
    });
}

namespace {

// Searches from the newest entry and removes only the most recent match. std::next(it).base() is
// the forward iterator to the same element. The pair is copied first because erase invalidates the
// iterator, and the release function runs only after the entry is gone from the list.
void removeAttached(zelmesh_context_t* context, void* object, bool release)
{
    if (!context || !object)
        return;
    auto& list = context->attached;
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        if (it->first != object)
            continue;
        const auto pair = *it;
        list.erase(std::next(it).base());
        if (release && pair.second)
            voidBarrier([&] { pair.second(pair.first); });
        return;
    }
}

} // namespace

extern "C" void zelmesh_context_detach_object(zelmesh_context_t* context, void* object) noexcept
{
    removeAttached(context, object, false);
}

extern "C" void zelmesh_context_delete_attached_object(zelmesh_context_t* context, void* object) noexcept
{
    removeAttached(context, object, true);
}

extern "C" zelmesh_status_t zelmesh_context_set_message_callback(zelmesh_context_t* context,
                                                                 zelmesh_message_callback_t callback,
                                                                 void* user_data) noexcept
{
    if (!context)
        return kBadCall;
    context->messageCallback = callback;
    context->messageUserData = user_data;
    return kOk;
}

extern "C" zelmesh_status_t zelmesh_context_get_message_callback(zelmesh_context_t* context,
                                                                 zelmesh_message_callback_t* callback,
                                                                 void** user_data) noexcept
{
    if (!context)
        return kBadCall;
    if (callback)
        *callback = context->messageCallback;
    if (user_data)
        *user_data = context->messageUserData;
    return kOk;
}

extern "C" zelmesh_status_t zelmesh_context_set_interrupt_callback(zelmesh_context_t* context,
                                                                   zelmesh_interrupt_callback_t callback,
                                                                   void* user_data) noexcept
{
    if (!context)
        return kBadCall;
    context->interruptCallback = callback;
    context->interruptUserData = user_data;
    return kOk;
}

// The variadic arguments are ignored; the only check is for a context.
extern "C" zelmesh_status_t zelmesh_context_set_banner(zelmesh_context_t* context, ...) noexcept
{
    return context ? kOk : kBadCall;
}

// Messages ------------------------------------------------------------------------------

namespace {

zelmesh_status_t getCode(zelmesh_message_t* message, int32_t* code)
{
    if (!message || !code)
        return kBadCall;
    *code = message->code;
    return kOk;
}

// A null text is returned as an empty string, so callers never receive null.
zelmesh_status_t getText(const char* text, const char** out)
{
    *out = text ? text : "";
    return kOk;
}

// Indices are 1-based and inclusive, and out must hold last - first + 1 values. For example, first
// = 2 and last = 4 copy data[1..3] into out[0..2]. An empty or absent data block is always a bad
// call.
template <typename T>
zelmesh_status_t copyData(const T* data, int32_t count, int32_t first, int32_t last, T* out)
{
    if (first < 1 || last < first || !data || count < 1 || last > count)
        return kBadCall;
    for (int32_t i = first; i <= last; ++i)
        out[i - first] = data[i - 1];
    return kOk;
}

} // namespace

// This and the three entry points that follow are aliases that all return the message's code.
extern "C" zelmesh_status_t message_get_code(zelmesh_message_t* message, int32_t* code) noexcept
{
    return getCode(message, code);
}

extern "C" zelmesh_status_t message_get_number(zelmesh_message_t* message, int32_t* code) noexcept
{
    return getCode(message, code);
}

extern "C" zelmesh_status_t zelmesh_message_get_code(zelmesh_message_t* message, int32_t* code) noexcept
{
    return getCode(message, code);
}

extern "C" zelmesh_status_t zelmesh_message_get_number(zelmesh_message_t* message, int32_t* code) noexcept
{
    return getCode(message, code);
}

extern "C" zelmesh_status_t zelmesh_message_get_description(zelmesh_message_t* message, const char** text) noexcept
{
    if (!message || !text)
        return kBadCall;
    return getText(message->description, text);
}

extern "C" zelmesh_status_t message_get_description(zelmesh_message_t* message, const char** text) noexcept
{
    return zelmesh_message_get_description(message, text);
}

extern "C" zelmesh_status_t zelmesh_message_get_sender(zelmesh_message_t* message, const char** text) noexcept
{
    if (!message || !text)
        return kBadCall;
    return getText(message->sender, text);
}

extern "C" zelmesh_status_t message_get_sender(zelmesh_message_t* message, const char** text) noexcept
{
    return zelmesh_message_get_sender(message, text);
}

extern "C" zelmesh_status_t zelmesh_message_get_integer_data_count(zelmesh_message_t* message, int32_t* count) noexcept
{
    if (!message || !count)
        return kBadCall;
    *count = message->integerDataCount;
    return kOk;
}

extern "C" zelmesh_status_t message_get_integer_data_count(zelmesh_message_t* message, int32_t* count) noexcept
{
    return zelmesh_message_get_integer_data_count(message, count);
}

extern "C" zelmesh_status_t zelmesh_message_get_integer_data(zelmesh_message_t* message, int32_t first, int32_t last,
                                                             int32_t* data) noexcept
{
    if (!message || !data)
        return kBadCall;
    return copyData(message->integerData, message->integerDataCount, first, last, data);
}

extern "C" zelmesh_status_t message_get_integer_data(zelmesh_message_t* message, int32_t first, int32_t last,
                                                     int32_t* data) noexcept
{
    return zelmesh_message_get_integer_data(message, first, last, data);
}

extern "C" zelmesh_status_t zelmesh_message_get_real_data_count(zelmesh_message_t* message, int32_t* count) noexcept
{
    if (!message || !count)
        return kBadCall;
    *count = message->realDataCount;
    return kOk;
}

extern "C" zelmesh_status_t message_get_real_data_count(zelmesh_message_t* message, int32_t* count) noexcept
{
    return zelmesh_message_get_real_data_count(message, count);
}

extern "C" zelmesh_status_t zelmesh_message_get_real_data(zelmesh_message_t* message, int32_t first, int32_t last,
                                                          double* data) noexcept
{
    if (!message || !data)
        return kBadCall;
    return copyData(message->realData, message->realDataCount, first, last, data);
}

extern "C" zelmesh_status_t message_get_real_data(zelmesh_message_t* message, int32_t first, int32_t last,
                                                  double* data) noexcept
{
    return zelmesh_message_get_real_data(message, first, last, data);
}

// Element generation map and generic buffers ----------------------------------------------

extern "C" zelmesh_element_generation_map_t* element_generation_map_new(
    zelmesh_context_t* context, int32_t kind, zelmesh_element_generation_callback_t callback, void* user_data) noexcept
{
    // The given values are stored without validation; the map holds the context pointer but does
    // not own it.
    auto* map = new (std::nothrow) zelmesh_element_generation_map_t();
    if (!map)
        return nullptr;
    map->context = context;
    map->kind = kind;
    map->callback = callback;
    map->userData = user_data;
    return map;
}

// Deleting a null map is allowed and returns kOk.
extern "C" zelmesh_status_t zelmesh_element_generation_map_delete(zelmesh_element_generation_map_t* map) noexcept
{
    delete map;
    return kOk;
}

// All arguments are ignored. It returns a zeroed block of 1024 int32 values (4096 bytes), or null
// if calloc fails; free it with mesh_free_generic_buffer.
extern "C" void* mesh_calloc_generic_buffer(void*, ...) noexcept
{
    return std::calloc(1024, sizeof(int32_t));
}

extern "C" void mesh_free_generic_buffer(void* block) noexcept
{
    std::free(block);
}
