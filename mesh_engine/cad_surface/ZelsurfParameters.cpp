// Named parameters of a surface mesher session and its size maps. Every text that passes
// the argument checks is kept in the parameter table, valid or not; valid values also land
// in the parameter record, the relative entries, the mode texts or the quad mode.
#include "ZelsurfSessionInternal.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <functional>
#include <initializer_list>

using namespace brelm;

namespace {

// text must be non-null because strlen runs on it. Only leading and trailing whitespace is
// dropped, so "  0.5r " becomes "0.5r".
std::string trimmed(const char* text)
{
    const char* begin = text;
    const char* end = text + std::strlen(text);
    // The cast to unsigned char keeps std::isspace defined for bytes above 127 where char is
    // signed.
    while (begin < end && std::isspace(static_cast<unsigned char>(*begin)))
        ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(end[-1])))
        --end;
    return std::string(begin, end);
}

// A trailing r or R marks a length as relative. "0.5r" gives relative true and 0.5, while "0.5"
// gives relative false and 0.5. When the number part fails to parse, relative is left untouched.
bool parseLength(const std::string& text, bool& relative, double& value)
{
    if (!text.empty() && (text.back() == 'r' || text.back() == 'R')) {
        if (!parseDoubleText(text.substr(0, text.size() - 1), value))
            return false;
        relative = true;
        return true;
    }
    relative = false;
    return parseDoubleText(text, value);
}

bool isOneOf(const std::string& word, std::initializer_list<const char*> words)
{
    return std::any_of(words.begin(), words.end(), [&](const char* w) { return word == w; });
}

// Both references point at strings owned by zelsurf_set_param, so a Value must not outlive that
// call. Numbers and lengths are read from text; words and booleans are read from lower.
struct Value {
    const std::string& text;  // trimmed, case kept
    const std::string& lower; // trimmed, lower case
};

using Effect = std::function<bool(zelsurf_session_t&, const Value&)>;

// A false result from any Effect becomes kBadCall. Every valid length is recorded in the relative
// entry, but the absolute parameter is written only for a plain number. So "2r" stores {true, 2}
// and leaves the absolute size as it was.
Effect lengthEffect(ZelsurfRelativeEntry zelsurf_session_t::*entry, std::function<void(zelsurf_session_t&, double)> absolute)
{
    return [entry, absolute](zelsurf_session_t& s, const Value& v) {
        bool relative = false;
        double value = 0.0;
        if (!parseLength(v.text, relative, value))
            return false;
        s.*entry = ZelsurfRelativeEntry{relative, value};
        if (!relative)
            absolute(s, value);
        return true;
    };
}

// The number, integer and boolean builders share one shape: a text that fails to parse returns
// false before apply runs, so the session record keeps its former value.
Effect numberEffect(std::function<void(zelsurf_session_t&, double)> apply)
{
    return [apply](zelsurf_session_t& s, const Value& v) {
        double value = 0.0;
        if (!parseDoubleText(v.text, value))
            return false;
        apply(s, value);
        return true;
    };
}

Effect integerEffect(std::function<void(zelsurf_session_t&, int32_t)> apply)
{
    return [apply](zelsurf_session_t& s, const Value& v) {
        int32_t value = 0;
        if (!parseInt32Text(v.text, value))
            return false;
        apply(s, value);
        return true;
    };
}

// Booleans are parsed from the lower-cased text, so "TRUE" and "true" read alike.
Effect booleanEffect(std::function<void(zelsurf_session_t&, bool)> apply)
{
    return [apply](zelsurf_session_t& s, const Value& v) {
        bool value = false;
        if (!parseBoolText(v.lower, value))
            return false;
        apply(s, value);
        return true;
    };
}

// The words are copied into a vector because the initializer_list's array ends with this call.
// Matching uses the lower-cased text, and apply also receives it lower-cased.
Effect wordEffect(std::initializer_list<const char*> words, std::function<void(zelsurf_session_t&, const std::string&)> apply)
{
    std::vector<std::string> accepted(words.begin(), words.end());
    return [accepted, apply](zelsurf_session_t& s, const Value& v) {
        if (std::find(accepted.begin(), accepted.end(), v.lower) == accepted.end())
            return false;
        apply(s, v.lower);
        return true;
    };
}

// Any text is accepted. The value lives only in the parameter table and changes nothing else.
bool anyText(zelsurf_session_t&, const Value&)
{
    return true;
}

// Only boolean texts pass, but the parsed value is discarded, so a valid text has no effect beyond
// the table.
bool checkedBoolean(zelsurf_session_t&, const Value& v)
{
    bool value = false;
    return parseBoolText(v.lower, value);
}

// zelsurf_set_param compares names with the lower-cased key, so an alias here matches only if it
// is written in lower case.
struct ParameterRule {
    std::vector<const char*> names;
    Effect effect;
};

const std::vector<ParameterRule>& parameterRules()
{
    // The table is built once, on first use; C++ makes the initialisation of a static local
    // thread-safe. The first rule whose names contain the key decides the result.
    static const std::vector<ParameterRule> rules = [] {
        std::vector<ParameterRule> r;
        r.push_back({{"h", "global_size", "global_physical_size"},
                     lengthEffect(&zelsurf_session_t::relativeGlobalSize,
                                  [](zelsurf_session_t& s, double x) { s.parameters.elementSize = x; })});
        r.push_back({{"hmin", "min_size", "global_size_fine"},
                     lengthEffect(&zelsurf_session_t::relativeHmin,
                                  [](zelsurf_session_t& s, double x) { s.parameters.minElementSize = x; })});
        r.push_back({{"hmax", "max_size", "global_size_coarse"},
                     lengthEffect(&zelsurf_session_t::relativeHmax,
                                  [](zelsurf_session_t& s, double x) { s.parameters.maxElementSize = x; })});
        r.push_back({{"curvature"},
                     booleanEffect([](zelsurf_session_t& s, bool b) { s.parameters.enableCurvatureAdaptation = b; })});
        r.push_back({{"curvature_influence"},
                     numberEffect([](zelsurf_session_t& s, double x) { s.parameters.curvatureInfluence = x; })});
        // Unlike the other lengths, any valid chordal error, relative or not, switches
        // useChordalError on. The absolute chordalError is written only for a plain number.
        r.push_back({{"chord_error", "chordal_error"}, [](zelsurf_session_t& s, const Value& v) {
                         bool relative = false;
                         double value = 0.0;
                         if (!parseLength(v.text, relative, value))
                             return false;
                         s.relativeChordalError = ZelsurfRelativeEntry{relative, value};
                         s.parameters.useChordalError = true;
                         if (!relative)
                             s.parameters.chordalError = value;
                         return true;
                     }});
        r.push_back({{"segments_per_edge"},
                     integerEffect([](zelsurf_session_t& s, int32_t n) { s.parameters.segmentsPerEdge = n; })});
        r.push_back({{"boundary_min_segments"},
                     integerEffect([](zelsurf_session_t& s, int32_t n) { s.parameters.boundaryMinSegments = n; })});
        r.push_back({{"boundary_max_segments"},
                     integerEffect([](zelsurf_session_t& s, int32_t n) { s.parameters.boundaryMaxSegments = n; })});
        // "1" stores 1 with parallel off, and "8" stores 8 with parallel on. Zero or negative
        // counts are stored as given, with parallel off.
        r.push_back({{"threads", "max_number_of_threads"}, integerEffect([](zelsurf_session_t& s, int32_t n) {
                         s.parameters.numThreads = n;
                         s.parameters.enableParallel = n > 1;
                     })});
        // The value is clamped into [0, 0.999999]: 1.5 stores 0.999999 and -0.2 stores 0.
        r.push_back({{"min_quality", "quality_target"}, numberEffect([](zelsurf_session_t& s, double x) {
                         s.parameters.qualityTarget = std::max(std::min(x, 0.999999), 0.0);
                     })});
        // Anything below 2 becomes 1: "0" and "-3" store 1, while "7" stores 7.
        r.push_back({{"max_adaptive_iterations", "max_iterations"}, integerEffect([](zelsurf_session_t& s, int32_t n) {
                         s.parameters.maxIterations = n < 2 ? 1 : n;
                     })});
        // These names accept only boolean texts and otherwise just record the text.
        r.push_back({{"force_bad_surface_element_removal", "remove_tiny_uv_edges", "remove_tiny_edges",
                      "optimise_tiny_edges"},
                     &checkedBoolean});
        r.push_back({{"tiny_edge_length", "tiny_edge_optimisation_length"},
                     lengthEffect(&zelsurf_session_t::relativeTinyEdgeLength,
                                  [](zelsurf_session_t& s, double x) { s.parameters.tinyEdgeLength = x; })});
        // Any text is accepted. Only the exact trimmed text "0" turns curvature adaptation off,
        // and nothing here turns it back on.
        r.push_back({{"size_computation"}, [](zelsurf_session_t& s, const Value& v) {
                         if (v.text == "0")
                             s.parameters.enableCurvatureAdaptation = false;
                         return true;
                     }});
        // This writes the same maxIterations as max_adaptive_iterations, so the later call wins.
        // Counts below 1 are accepted with kOk but change nothing.
        r.push_back({{"gradation_iterations"}, integerEffect([](zelsurf_session_t& s, int32_t n) {
                         if (n >= 1)
                             s.parameters.maxIterations = n;
                     })});
        r.push_back({{"gradation", "volume_gradation"},
                     numberEffect([](zelsurf_session_t& s, double x) { s.parameters.growthRate = x; })});
        // A zero or negative angle is stored, but it turns the angle criterion off.
        r.push_back({{"geometric_approximation_angle"}, numberEffect([](zelsurf_session_t& s, double x) {
                         s.parameters.geometricApproximationAngle = x;
                         s.parameters.useGeometricApproximationAngle = x > 0.0;
                     })});
        r.push_back({{"physical_size_mode"}, wordEffect({"local", "global", "none"}, [](zelsurf_session_t& s,
                                                                                        const std::string& w) {
                         s.physicalSizeMode = w;
                     })});
        // This rule and geometric_approximation_angle both set useGeometricApproximationAngle, so
        // the later call decides. For example, mode "local" after angle "0" turns the criterion
        // back on.
        r.push_back({{"geometric_size_mode"}, wordEffect({"local", "global", "none"}, [](zelsurf_session_t& s,
                                                                                         const std::string& w) {
                         s.geometricSizeMode = w;
                         s.parameters.useGeometricApproximationAngle = w != "none";
                     })});
        // metric and anisotropic_ratio both write anisotropic, and whichever is set later wins.
        r.push_back({{"metric"}, wordEffect({"anisotropic", "isotropic"}, [](zelsurf_session_t& s,
                                                                              const std::string& w) {
                         s.parameters.anisotropic = w == "anisotropic";
                     })});
        // Ratios below 1 are raised to 1. "0.5" stores 1 and turns anisotropy off, while "3"
        // stores 3 and turns it on.
        r.push_back({{"anisotropic_ratio"}, numberEffect([](zelsurf_session_t& s, double x) {
                         s.parameters.anisotropyRatio = std::max(x, 1.0);
                         s.parameters.anisotropic = s.parameters.anisotropyRatio > 1.0;
                     })});
        // The word is validated only; an accepted word is kept just in the parameter table.
        r.push_back({{"element_generation"}, wordEffect({"local", "global", "none"},
                                                        [](zelsurf_session_t&, const std::string&) {})});
        r.push_back({{"discard_input_topology", "discard_input_2d_topology", "process_3d_topology"}, &anyText});
        r.push_back({{"tags"}, wordEffect({"respect", "ignore"}, [](zelsurf_session_t&, const std::string&) {})});
        r.push_back({{"bad_surface_element_aspect_ratio", "debug", "verbose", "debug_directory", "sewing_tolerance",
                      "use_volume_proximity", "volume_proximity_layers", "volume_proximity_ratio",
                      "volume_proximity_algorithm", "correct_surface_intersections",
                      "surface_intersections_processing_max_cost", "remove_duplicate_cad_faces"},
                     &anyText});
        // The words are compared lower-cased, so "QUAD" switches quad mode on and "None" switches
        // it off. "maybe" is rejected and leaves quadMode unchanged.
        r.push_back({{"quad_mode"}, [](zelsurf_session_t& s, const Value& v) {
                         if (isOneOf(v.lower, {"quad", "on", "1", "true"}))
                             s.quadMode = true;
                         else if (isOneOf(v.lower, {"triangle", "off", "0", "false", "none"}))
                             s.quadMode = false;
                         else
                             return false;
                         return true;
                     }});
        return r;
    }();
    return rules;
}

// The text that the getter writes for name, or false when it has none.
bool parameterText(const zelsurf_session_t& session, const std::string& name, std::string& text)
{
    // The table is consulted first, so any text set earlier, accepted or not, comes back verbatim.
    const auto found = session.parameterTexts.find(name);
    if (found != session.parameterTexts.end()) {
        text = found->second;
        return true;
    }
    double value = 0.0;
    // Names never set fall back to the four size parameters, formatted with %f. A size of 0.25
    // comes back as "0.250000", and a size of 0 as "0.000000".
    if (name == "global_physical_size" || name == "global_size" || name == "h")
        value = session.parameters.elementSize;
    else if (name == "min_size" || name == "hmin")
        value = session.parameters.minElementSize;
    else if (name == "max_size" || name == "hmax")
        value = session.parameters.maxElementSize;
    else if (name == "chordal_error" || name == "chord_error")
        value = session.parameters.chordalError;
    else
        return false;
    // snprintf cuts the text to the buffer and always ends it with a NUL.
    char buffer[kMaxParameterTextLength + 8];
    std::snprintf(buffer, sizeof buffer, "%f", value);
    text = buffer;
    return true;
}

} // namespace

extern "C" zelmesh_status_t zelsurf_set_param(zelsurf_session_t* session, const char* name,
                                              const char* value) noexcept
{
    if (!session || !name || !value)
        return kBadCall;
    return barrier([&]() -> zelmesh_status_t {
        // Names match without regard to case, while values are trimmed but keep their case in the
        // table.
        const std::string key = toLowerCopy(name);
        const std::string text = trimmed(value);
        // A longer text could not come back through a getter whose buffer size is unknown.
        if (text.size() > kMaxParameterTextLength)
            return kBadCall;
        // The text is stored before any rule runs. Unknown names and rejected values are therefore
        // kept, and the getter returns them later, even though this call answers kBadCall.
        session->parameterTexts[key] = text;
        const std::string lower = toLowerCopy(text.c_str());
        // The first rule listing the key gives the status. A name found in no rule falls through
        // to kBadCall.
        for (const ParameterRule& rule : parameterRules()) {
            if (std::none_of(rule.names.begin(), rule.names.end(), [&](const char* n) { return key == n; }))
                continue;
            return rule.effect(*session, Value{text, lower}) ? kOk : kBadCall;
        }
        return kBadCall;
    });
}

extern "C" zelmesh_status_t zelmesh_zelsurf_set_param(zelsurf_session_t* session, const char* name,
                                                      const char* value) noexcept
{
    return zelsurf_set_param(session, name, value);
}

extern "C" zelmesh_status_t zelsurf_get_param_n(zelsurf_session_t* session, const char* name, char* value,
                                                size_t size) noexcept
{
    if (!session || !name || !value || size == 0)
        return kBadCall;
    return barrier([&]() -> zelmesh_status_t {
        std::string text;
        if (!parameterText(*session, toLowerCopy(name), text))
            return kBadCall;
        // At most size - 1 bytes are copied, always followed by a NUL, so a long text is cut
        // without error. For example, size 4 and "0.250000" yield "0.2" with kOk.
        const size_t length = std::min(text.size(), size - 1);
        std::memcpy(value, text.data(), length);
        value[length] = '\0';
        return kOk;
    });
}

extern "C" zelmesh_status_t zelmesh_zelsurf_get_param_n(zelsurf_session_t* session, const char* name, char* value,
                                                        size_t size) noexcept
{
    return zelsurf_get_param_n(session, name, value, size);
}

extern "C" zelmesh_status_t zelsurf_get_param(zelsurf_session_t* session, const char* name, char* value) noexcept
{
    // This assumes value holds kMaxParameterTextLength + 1 bytes, which is enough for any text
    // that passed the setter's length check.
    return zelsurf_get_param_n(session, name, value, kMaxParameterTextLength + 1);
}

extern "C" zelmesh_status_t zelmesh_zelsurf_get_param(zelsurf_session_t* session, const char* name,
                                                      char* value) noexcept
{
    return zelsurf_get_param(session, name, value);
}

// Size maps -----------------------------------------------------------------------------------

extern "C" zelmesh_status_t zelsurf_set_sizemap(zelsurf_session_t* session, zelmesh_sizemap_t* sizemap) noexcept
{
    if (!session)
        return kBadCall;
    return barrier([&]() -> zelmesh_status_t {
        // A null sizemap clears the current one but leaves the collected sizemaps and any
        // parameters copied earlier untouched.
        session->sizemap = sizemap;
        if (!sizemap)
            return kOk;
        // Every non-null call appends, so a sizemap set twice is listed twice.
        session->sizemaps.push_back(sizemap);
        const BrelmMeshParameters& from = sizemap->parameters;
        BrelmMeshParameters& to = session->parameters;
        const BrelmMeshParameters defaults;
        // The three sizes are copied as given, zeros included, replacing any sizes set through
        // named parameters.
        to.elementSize = from.elementSize;
        to.minElementSize = from.minElementSize;
        to.maxElementSize = from.maxElementSize;
        // A non-positive growth rate keeps the session's own.
        if (from.growthRate > 0.0)
            to.growthRate = from.growthRate;
        to.anisotropic = from.anisotropic;
        to.anisotropyRatio = from.anisotropyRatio > 0.0 ? from.anisotropyRatio : 1.0;
        to.enableCurvatureAdaptation = from.enableCurvatureAdaptation;
        to.curvatureInfluence = from.curvatureInfluence;
        to.curvatureMinSize = from.curvatureMinSize;
        to.curvatureMaxSize = from.curvatureMaxSize;
        to.useGeometricApproximationAngle = from.useGeometricApproximationAngle;
        to.geometricApproximationAngle = from.geometricApproximationAngle;
        // Gradient settings are copied only when the sizemap enables gradient adaptation or
        // changes any gradient field from a default-constructed BrelmMeshParameters. Otherwise the
        // session keeps its own gradient settings.
        const bool defaultGradient = from.gradientInfluence == defaults.gradientInfluence &&
                                     from.gradientScale == defaults.gradientScale &&
                                     from.gradientMinSize == defaults.gradientMinSize &&
                                     from.gradientMaxSize == defaults.gradientMaxSize;
        if (from.enableGradientAdaptation || !defaultGradient) {
            to.enableGradientAdaptation = from.enableGradientAdaptation;
            to.gradientInfluence = from.gradientInfluence;
            to.gradientScale = from.gradientScale;
            to.gradientMinSize = from.gradientMinSize;
            to.gradientMaxSize = from.gradientMaxSize;
        }
        // Thread settings are copied only when the sizemap enables parallel or its numThreads
        // differs from 4.
        if (from.enableParallel || from.numThreads != 4) {
            to.enableParallel = from.enableParallel;
            to.numThreads = from.numThreads;
        }
        // The sizemap's own anisotropy fields decide the final values, replacing those just copied
        // from its parameter record. A non-positive ratio becomes 1.
        to.anisotropic = sizemap->anisotropic;
        to.anisotropyRatio = sizemap->anisotropyRatio > 0.0 ? sizemap->anisotropyRatio : 1.0;
        return kOk;
    });
}

extern "C" zelmesh_status_t zelmesh_zelsurf_set_sizemap(zelsurf_session_t* session,
                                                        zelmesh_sizemap_t* sizemap) noexcept
{
    return zelsurf_set_sizemap(session, sizemap);
}
