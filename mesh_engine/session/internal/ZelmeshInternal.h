#pragma once
// What the session interface's files share: the records behind the opaque handles, the
// exception barrier, message reporting, parameter-text reading, the index lookups of an
// interface mesh and its tag registration. Not exported: the CAD surface mesher, inside the
// same library, uses it too.

#include "zelmesh.h"

#include "BrelmMesh.h"
#include "BrelmMeshParameters.h"
#include "BrelmMeshSizeField.h"

#include <cstdint>
#include <map>
#include <new>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

class BrelmMeshGeomSolidInterface;

struct zelmesh_context_t {
    zelmesh_message_callback_t messageCallback = nullptr;
    void* messageUserData = nullptr;
    zelmesh_interrupt_callback_t interruptCallback = nullptr;
    void* interruptUserData = nullptr;
    std::vector<std::pair<void*, zelmesh_release_function_t>> attached;
};

struct zelmesh_message_t {
    int32_t kind = 0;
    int32_t code = 0;
    const char* description = nullptr;
    const char* sender = nullptr;
    const int32_t* integerData = nullptr;
    int32_t integerDataCount = 0;
    const double* realData = nullptr;
    int32_t realDataCount = 0;
};

struct zelmesh_element_generation_map_t {
    zelmesh_context_t* context = nullptr;
    int32_t kind = 0;
    zelmesh_element_generation_callback_t callback = nullptr;
    void* userData = nullptr;
};

namespace brelm {

struct ZelmeshQuadrangle {
    int32_t vertices[4] = {0, 0, 0, 0};
    int32_t tag = 0;
};

struct ZelmeshSubdomain {
    int32_t tag = 0;
    int32_t seedKind = 0;
    int32_t seedIndex = 0;
    int32_t fourth = 0;
};

struct ZelmeshTagDefinition {
    int32_t kind = 0;
    int32_t first = 0;
    int32_t second = -1;
    std::vector<int32_t> members;
    bool isExplicit = false;
};

// One list of engine ids and its inverse (1-based positions).
struct ZelmeshIndexTable {
    std::vector<int> ids;
    std::unordered_map<int, int> indexById;
    void clear()
    {
        ids.clear();
        indexById.clear();
    }
    void append(int id)
    {
        ids.push_back(id);
        indexById[id] = static_cast<int>(ids.size());
    }
};

enum ZelmeshTagKind : int32_t { TagVertex = 0, TagEdge = 1, TagFace = 2, TagVolume = 3 };

} // namespace brelm

struct zelmesh_mesh_t {
    BrelmMesh* mesh = nullptr;
    zelmesh_context_t* context = nullptr;
    int32_t fileVersion = 1;
    bool tablesStale = true;
    brelm::ZelmeshIndexTable vertices;
    brelm::ZelmeshIndexTable edges;
    brelm::ZelmeshIndexTable triangles;
    brelm::ZelmeshIndexTable tetrahedra;
    std::vector<brelm::ZelmeshQuadrangle> quadrangles;
    std::map<int32_t, brelm::ZelmeshTagDefinition> tagSystem;
    std::vector<brelm::ZelmeshSubdomain> subdomains;

    zelmesh_mesh_t() = default;
    zelmesh_mesh_t(const zelmesh_mesh_t&) = delete;
    zelmesh_mesh_t& operator=(const zelmesh_mesh_t&) = delete;
    ~zelmesh_mesh_t() { delete mesh; }
};

struct zelmesh_sizemap_t {
    BrelmMeshParameters parameters;
    BrelmMeshSizeField sizeField;
    zelmesh_mesh_t* mesh = nullptr;
    BrelmMeshGeomSolidInterface* geometry = nullptr;
    int32_t type = 0;
    zelmesh_sizemap_callback_t sizeCallback = nullptr;
    void* userData = nullptr;
    bool anisotropic = false;
    double anisotropyRatio = 1.0;
    double m11 = 1.0, m12 = 0.0, m13 = 0.0, m22 = 1.0, m23 = 0.0, m33 = 1.0;
};

namespace brelm {

// Status codes as plain values for the C++ side.
constexpr zelmesh_status_t kOk = ZELMESH_STATUS_OK;
constexpr zelmesh_status_t kBadCall = ZELMESH_STATUS_BAD_CALL;
constexpr zelmesh_status_t kOutOfMemory = ZELMESH_STATUS_OUT_OF_MEMORY;
constexpr zelmesh_status_t kInternalFailure = ZELMESH_STATUS_INTERNAL_FAILURE;
constexpr zelmesh_status_t kRefused = ZELMESH_STATUS_REFUSED;
constexpr zelmesh_status_t kInterrupted = ZELMESH_STATUS_INTERRUPTED;

// A list may grow by at most this many entries in one call: a stray index must not make
// the library allocate gigabytes of empty slots.
constexpr long long kMaxGrowthPerCall = 1LL << 24;

// Runs work that may throw: an allocation failure becomes 2, any other exception 3.
template <typename Work>
zelmesh_status_t barrier(Work&& work) noexcept
{
    try {
        return work();
    } catch (const std::bad_alloc&) {
        return kOutOfMemory;
    } catch (...) {
        return kInternalFailure;
    }
}

// As barrier, for work that hands back a pointer: null on any exception.
template <typename Work>
auto pointerBarrier(Work&& work) noexcept -> decltype(work())
{
    try {
        return work();
    } catch (...) {
        return nullptr;
    }
}

// As barrier, for work that returns nothing.
template <typename Work>
void voidBarrier(Work&& work) noexcept
{
    try {
        work();
    } catch (...) {
    }
}

// Sends text with code to the context's message callback (nothing without one). The
// message lives in the calling thread's context-channel record until the callback returns.
void report_context_message(zelmesh_context_t* context, int32_t code, const std::string& text);
// The calling thread's second message record, for sessions with callbacks of their own.
zelmesh_message_t& sessionChannelMessage();

std::string toLowerCopy(const char* text);
bool parseBoolText(const std::string& text, bool& value);
bool parseDoubleText(const std::string& text, double& value);
// A whole number within the 32-bit range, read as parseDoubleText reads and truncated
// toward zero; false (value unchanged) for anything else.
bool parseInt32Text(const std::string& text, int32_t& value);

// Interface meshes (ZelmeshMeshLookups.cpp).
void rebuildIndexTables(zelmesh_mesh_t* mesh);
BrelmMeshNode* vertexByIndex(zelmesh_mesh_t* mesh, int index);
BrelmMeshEdge* edgeByIndex(zelmesh_mesh_t* mesh, int index);
BrelmMeshElement* elementByIndex(zelmesh_mesh_t* mesh, int index, BrelmMeshElementType type);
BrelmMeshNode* nodeByIdOrPosition(const BrelmMesh* mesh, int index);
int vertexIndexOfNode(zelmesh_mesh_t* mesh, int id);

// Handles over engine meshes (ZelmeshMeshCopy.cpp).
BrelmMesh* cloneBrelmMesh(const BrelmMesh* source);
// A copy of a node or element with every field but its mesh links (an element over the
// given node ids), and the boundary groups and edge tags of source carried onto a copy
// whose nodes nodeIds maps.
BrelmMeshNode* copyNode(const BrelmMeshNode& node);
BrelmMeshElement* copyElement(const BrelmMeshElement& element, const std::vector<int>& nodeIds);
void finishMeshCopy(const BrelmMesh& source, BrelmMesh& copy, const std::unordered_map<int, int>& nodeIds);
zelmesh_mesh_t* newMeshHandle(zelmesh_context_t* context);
// A handle that takes ownership of engine, with the tags of the mesh registered and its
// subdomain descriptions completed.
zelmesh_mesh_t* wrapBrelmMesh(BrelmMesh* engine, zelmesh_context_t* context);
void assignDefaultVolumeTags(BrelmMesh* mesh);
void completeSubdomainDescriptions(zelmesh_mesh_t* mesh, zelmesh_mesh_t* reference);
BrelmMesh* unwrap_zelmesh_mesh(zelmesh_mesh_t* mesh);

// Tag system (ZelmeshTags.cpp).
void registerTagIfAbsent(zelmesh_mesh_t* mesh, int32_t tag, int32_t kind, int32_t first, int32_t second);
void registerTagsFromMesh(zelmesh_mesh_t* mesh);
std::vector<int32_t> defaultMembers(int32_t kind, int32_t first, int32_t second, int32_t tag);
std::vector<int32_t> collectAllTags(zelmesh_mesh_t* mesh);
int faceLabel(const BrelmMeshElement* element);
int faceFamilyLabel(const BrelmMeshElement* element);
int volumeLabel(const BrelmMeshElement* element);

// Debug dump of an interface mesh into $BRELM_MESH_DUMP_DIR (ZelmeshFiles.cpp).
void dumpMeshToPly(const zelmesh_mesh_t* mesh, const std::string& label);

// Size maps (ZelmeshSizeMap.cpp).
zelmesh_sizemap_t* newSizeMap(zelmesh_mesh_t* mesh, int32_t type, zelmesh_sizemap_callback_t sizeFunction);
void sizeMapMetric(const zelmesh_sizemap_t* sizemap, double h, double metric[6]);

} // namespace brelm
