#pragma once
// The surface mesher session behind zelsurf_session_t, and what the session's files share:
// message sending, parameter-table readers, the environment switches.

#include "CadDescriptionInternal.h"
#include "ZelmeshInternal.h"
#include "zelsurf.h"

#include "BrelmMeshParameters.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

class BrelmMesh;
class BrelmMeshGeomSolidInterface;

namespace brelm {

// A length given as a factor of the model scale ("0.02r") or as an absolute value.
struct ZelsurfRelativeEntry {
    bool relative = false;
    double factor = 0.0;
};

// Where one output vertex lies: kind 2 face (id = face tag - 1, u, v), kind 1 edge or
// wire (id = CAD edge id, t, 0).
struct ZelsurfLocationEntry {
    uint32_t kind = 0;
    uint32_t id = 0;
    double first = 0.0;
    double second = 0.0;
    uint32_t verified = 0;
};

struct ZelsurfVertexLocation {
    std::vector<ZelsurfLocationEntry> faces;
    std::vector<ZelsurfLocationEntry> edges;
    std::vector<ZelsurfLocationEntry> wires;
};

// The longest parameter text a session stores; with its zero it fits 318 bytes, the
// buffer the fixed-size getter's callers are told to pass.
constexpr size_t kMaxParameterTextLength = 317;

} // namespace brelm

struct zelsurf_session_t {
    zelmesh_context_t* context = nullptr;
    zelmesh_mesh_t* inputMesh = nullptr;
    zelmesh_sizemap_t* sizemap = nullptr;
    std::vector<zelmesh_sizemap_t*> sizemaps;
    BrelmMeshGeomSolidInterface* geometry = nullptr;
    BrelmMeshParameters parameters;
    std::unordered_map<std::string, std::string> parameterTexts;
    brelm::ZelsurfRelativeEntry relativeGlobalSize;
    brelm::ZelsurfRelativeEntry relativeHmin;
    brelm::ZelsurfRelativeEntry relativeHmax;
    brelm::ZelsurfRelativeEntry relativeChordalError;
    brelm::ZelsurfRelativeEntry relativeTinyEdgeLength;
    std::string physicalSizeMode = "none";
    std::string geometricSizeMode = "none";
    zelmesh_mesh_t* output = nullptr;
    std::vector<brelm::ZelsurfVertexLocation> vertexLocations;
    std::vector<int32_t> intersectingEdges;
    std::vector<int32_t> intersectingFaces;
    bool quadMode = false;
    cad_t* cad = nullptr;
    dcad_t* dcad = nullptr;
    zelmesh_element_generation_map_t* generationMap = nullptr;

    zelsurf_session_t();
    ~zelsurf_session_t();
    zelsurf_session_t(const zelsurf_session_t&) = delete;
    zelsurf_session_t& operator=(const zelsurf_session_t&) = delete;
};

namespace brelm {

constexpr const char* kZelsurfSender = "zelmesh_zelsurf_compute";

// Sends one message of any form to the context's callback (nothing without one). The
// message record belongs to the calling thread and is overwritten by the next message.
void sendNotice(zelmesh_context_t* context, int32_t kind, int32_t code, const std::string& text,
                const std::string& sender, const std::vector<int32_t>& integers, const std::vector<double>& reals);
// A plain message: kind and code alike, empty sender, no data.
void sendPlain(zelsurf_session_t* session, int32_t code, const std::string& text);
// Progress (kind 6, code 9001) with the fraction done as its one real.
void sendProgress(zelsurf_session_t* session, double fraction, const std::string& stage);

// True when the variable is set to "1", "true", "yes" or "on" in any case, read at every call.
bool isEnvironmentSwitchOn(const char* name);

// The parameter table's text for name as a boolean (fallback when absent or unreadable),
// and whether its text equals value when both are lower-cased (false when absent).
bool readBoolParameter(const zelsurf_session_t* session, const char* name, bool fallback);
bool parameterEquals(const zelsurf_session_t* session, const char* name, const char* value);

// Periodicity warnings of a compute (kind 5, codes 8005 and 8006).
void reportFacePeriodicity(zelsurf_session_t* session, cad_t* cad);
void reportEdgePeriodicity(zelsurf_session_t* session, cad_t* cad);

} // namespace brelm
