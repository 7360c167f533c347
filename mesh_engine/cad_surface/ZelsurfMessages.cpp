// Messages of the surface mesher and its environment switches.
#include "ZelsurfSessionInternal.h"

#include <cctype>
#include <cstdlib>

namespace brelm {

namespace {

// sendNotice reuses one message per thread, so callers on different threads never share it. A
// callback must copy anything it wants to keep, because the message is reset as soon as the
// callback returns.
thread_local zelmesh_message_t t_surfaceMessage;

} // namespace

void sendNotice(zelmesh_context_t* context, int32_t kind, int32_t code, const std::string& text,
                const std::string& sender, const std::vector<int32_t>& integers, const std::vector<double>& reals)
{
    // Without a context or a registered callback, the notice is dropped silently.
    if (!context || !context->messageCallback)
        return;
    zelmesh_message_t& message = t_surfaceMessage;
    message.kind = kind;
    message.code = code;
    // The description and sender point into the caller's strings, which live only for this call.
    message.description = text.c_str();
    message.sender = sender.c_str();
    // An empty vector goes out as a null pointer with a count of 0, not as whatever data()
    // returns.
    message.integerData = integers.empty() ? nullptr : integers.data();
    message.integerDataCount = static_cast<int32_t>(integers.size());
    message.realData = reals.empty() ? nullptr : reals.data();
    message.realDataCount = static_cast<int32_t>(reals.size());
    context->messageCallback(&message, context->messageUserData);
    // Resetting here means the thread-local message no longer points into the caller's strings and
    // vectors once they are destroyed.
    message = zelmesh_message_t();
}

void sendPlain(zelsurf_session_t* session, int32_t code, const std::string& text)
{
    if (session)
        sendNotice(session->context, code, code, text, std::string(), {}, {});
}

void sendProgress(zelsurf_session_t* session, double fraction, const std::string& stage)
{
    // The fraction travels as the single real datum and the stage as the description.
    if (session)
        sendNotice(session->context, 6, 9001, stage, kZelsurfSender, {}, {fraction});
}

bool isEnvironmentSwitchOn(const char* name)
{
    if (!name)
        return false;
    const char* value = std::getenv(name);
    // An unset or empty variable counts as off.
    if (!value || !*value)
        return false;
    // The comparison ignores case, so "TRUE" and "On" switch on, while any other word, such as
    // "2", is off.
    const std::string word = toLowerCopy(value);
    return word == "1" || word == "true" || word == "yes" || word == "on";
}

bool readBoolParameter(const zelsurf_session_t* session, const char* name, bool fallback)
{
    if (!session || !name)
        return fallback;
    const auto found = session->parameterTexts.find(name);
    if (found == session->parameterTexts.end())
        return fallback;
    // A missing entry gives fallback, and so does a stored text that parseBoolText rejects.
    bool value = fallback;
    return parseBoolText(toLowerCopy(found->second.c_str()), value) ? value : fallback;
}

bool parameterEquals(const zelsurf_session_t* session, const char* name, const char* value)
{
    if (!session || !name || !value)
        return false;
    const auto found = session->parameterTexts.find(name);
    if (found == session->parameterTexts.end())
        return false;
    // Both sides are lower-cased, so a stored "Global" equals "global".
    return toLowerCopy(found->second.c_str()) == toLowerCopy(value);
}

} // namespace brelm
