/*
 * Builds the Python replay script: header lines assigning the scope literal, the entity id, two
 * False flags and the bundle literal, a json.loads of that literal, then the fixed body appended
 * unchanged.
 */
#include "StepPythonReplayExporter.h"

#include "ReplayJsonText.h"
#include "ReplayScriptTemplate.h"

namespace Ovra {

using namespace ovra_step_replay;

namespace {

// A single-quoted, single-line Python literal that reads back to exactly the given bytes:
// nothing of the text can end the literal or the line.
std::string PythonStringLiteral(const std::string& text)
{
    std::string out;
    out.reserve(text.size() + 2);
    out += '\'';
    // Each byte is handled once: the five listed characters get their backslash escapes, other
    // bytes below 0x20 a \x escape, and the rest, bytes from 0x80 included, are copied; so a
    // newline in the JSON becomes \n and the literal stays on one line.
    for (const char c : text) {
        switch (c) {
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\'': out += "\\'"; break;
        case '\\': out += "\\\\"; break;
        default: {
            const auto byte = static_cast<unsigned char>(c);
            if (byte < 0x20) {
                out += "\\x";
                AppendHexByte(out, byte);
            } else {
                out += c;
            }
            break;
        }
        }
    }
    out += '\'';
    return out;
}

} // namespace

std::string StepPythonReplayExporter::ExportReplayBundleScript(const std::string& bundleJson,
                                                               const std::string& scope,
                                                               std::uint64_t entityId) const
{
    std::string script;
    // Reserves the bundle size plus a fixed margin for the header and body.
    script.reserve(bundleJson.size() + 32768);
    script += "# Auto-generated STEP replay prototype\n";
    script += "import json\n";
    script += "\n";
    script += "REPLAY_SCOPE = " + PythonStringLiteral(scope) + "\n";
    script += "REPLAY_ENTITY_ID = ";
    AppendUnsigned(script, entityId);
    script += "\n";
    script += "REPLAY_DEBUG_INTERMEDIATES = False\n";
    script += "REPLAY_EXPERIMENTAL_STRATEGY_BUILD = False\n";
    script += "REPLAY_BUNDLE_JSON = " + PythonStringLiteral(bundleJson) + "\n";
    script += "REPLAY_BUNDLE = json.loads(REPLAY_BUNDLE_JSON)\n";
    script += "\n";
    script += ReplayScriptBody;
    return script;
}

} // namespace Ovra
