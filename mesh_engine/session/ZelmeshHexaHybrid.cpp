// Hexahedral and hybrid sessions. Neither meshes the volume yet: a computation installs
// one hexahedron spanning the surface's box (the hybrid one keeps the surface beside it)
// and says so. It reports the fallback with code 3 and returns "refused" (4), so that a
// caller never takes the placeholder for a volume mesh.

#include "ZelmeshSessionsInternal.h"

#include <cmath>

namespace brelm {

// Sends a session message through the session's own callback or, when none is set, to the context
// through report_context_message. The kind field gets the same value as the code, so a listener
// that sorts by kind sees 3 for the fallback notice and 4 for the informational notice sent from
// this file.
void reportSessionMessage(zelmesh_message_callback_t callback, void* userData, zelmesh_context_t* context,
                          int32_t code, const std::string& text)
{
    if (!callback) {
        report_context_message(context, code, text);
        return;
    }
    // sessionChannelMessage returns a reference, so each call refills the same message object
    // rather than building a new one. Every field is reset here so that nothing from an earlier
    // message carries over into this one.
    zelmesh_message_t& message = sessionChannelMessage();
    message.kind = code;
    message.code = code;
    // description points into the buffer of text. It stays valid only while text lives, which
    // covers the callback call below but nothing after it.
    message.description = text.c_str();
    message.sender = "";
    message.integerData = nullptr;
    message.integerDataCount = 0;
    message.realData = nullptr;
    message.realDataCount = 0;
    callback(&message, userData);
}

namespace {

// Builds the placeholder result. For the hexa session it starts from a new empty mesh, and for the
// hybrid session from a clone of the surface. In both cases it adds one hexahedron over the
// surface's bounding box. The caller owns the returned pointer, and nullptr means the clone
// produced nothing.
BrelmMesh* buildBoundedFallbackMesh(zelmesh_mesh_t* surface, bool keepSurface)
{
    // The unique_ptr frees the partly built mesh if a later node or element allocation throws
    // before release.
    std::unique_ptr<BrelmMesh> mesh(keepSurface ? cloneBrelmMesh(surface->mesh) : new BrelmMesh());
    if (!mesh)
        return nullptr;
    const BrelmBoundingBox box = surface->mesh->getBoundingBox();
    // With no valid box there is nothing to span, so the mesh is returned without a hexahedron.
    // That is an empty mesh for the hexa session and the bare surface clone for the hybrid one.
    if (!box.isValid())
        return mesh.release();
    const double x0 = box.getMinX(), y0 = box.getMinY(), z0 = box.getMinZ();
    // Each extent is at least 0.001, so a flat surface still gives a solid box. For example, a
    // surface lying in z = 2 gives z0 = 2 and z1 = 2.001, while a box running from 0 to 5 in x
    // keeps x1 = 5.
    const double x1 = x0 + std::max(box.getMaxX() - x0, 0.001);
    const double y1 = y0 + std::max(box.getMaxY() - y0, 0.001);
    const double z1 = z0 + std::max(box.getMaxZ() - z0, 0.001);
    // Corners 0-3 walk around the bottom face at z0, and corners 4-7 repeat the same walk on the
    // top face at z1. Corner i+4 therefore sits directly above corner i, and the hexahedron's node
    // order relies on this.
    const double corners[8][3] = {{x0, y0, z0}, {x1, y0, z0}, {x1, y1, z0}, {x0, y1, z0},
                                  {x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}};
    std::vector<int> ids;
    for (const auto& c : corners) {
        auto* node = new BrelmMeshNode(c[0], c[1], c[2]);
        node->setOnBoundary(true);
        // The element refers to the id that addNode returns, not to the loop position, so the
        // hexahedron stays correct when the cloned surface already holds nodes.
        ids.push_back(mesh->addNode(node));
    }
    auto* hexahedron = new BrelmMeshElement(HEXAHEDRON, ids);
    // The hexahedron carries tag 1 in all three tag fields, and that is the label
    // completeSubdomainDescriptions later collects for it.
    hexahedron->setCadTag(1);
    hexahedron->setMaterialId(1);
    hexahedron->setSubdomainId(1);
    mesh->addElement(hexahedron);
    // Edges and connectivity are built after the element is added so that they include the
    // hexahedron's own edges.
    mesh->buildEdges();
    mesh->buildConnectivity();
    return mesh.release();
}

// Shared by both session kinds, so Session must expose messageCallback, messageUserData, context,
// surfaceMesh and outputMesh. The notice is sent before building, so a caller sees it even when
// building then fails.
template <typename Session>
zelmesh_status_t computeFallback(Session& session, bool keepSurface, const char* text)
{
    reportSessionMessage(session.messageCallback, session.messageUserData, session.context, 3, text);
    BrelmMesh* mesh = buildBoundedFallbackMesh(session.surfaceMesh, keepSurface);
    // On failure the previous outputMesh is left untouched, because it is deleted only after the
    // new mesh has been wrapped.
    if (!mesh)
        return kOutOfMemory;
    zelmesh_mesh_t* output = wrapGeneratedMesh(mesh, session.context);
    // Any earlier result is deleted and replaced, so repeated computes leave only the latest
    // placeholder in the session.
    zelmesh_mesh_delete(session.outputMesh);
    session.outputMesh = output;
    registerTagsFromMesh(output);
    completeSubdomainDescriptions(output, session.surfaceMesh);
    // kRefused is returned even though outputMesh now holds a mesh, so get_mesh still succeeds
    // after a compute that reports refusal.
    return kRefused;
}

// The session, its surface handle and that handle's engine mesh must all be set. Otherwise
// kBadCall is returned before anything is reported or built.
zelmesh_status_t computeHexa(zelmesh_hexa_session_t* session)
{
    if (!session || !session->surfaceMesh || !session->surfaceMesh->mesh)
        return kBadCall;
    return barrier([&] {
        return computeFallback(*session, false, "zelmesh_hexa_compute_volume_mesh: using bounded compat fallback mesh");
    });
}

zelmesh_status_t computeHybrid(zelmesh_hybrid_session_t* session)
{
    if (!session || !session->surfaceMesh || !session->surfaceMesh->mesh)
        return kBadCall;
    return barrier([&] {
        const zelmesh_status_t status =
            computeFallback(*session, true, "zelmesh_hybrid_compute_mesh: using bounded compat fallback mesh");
        // setHybridParam stores elementGeneration in lower case, so a caller's "Tetra_Dominant"
        // also matches. This extra code-4 notice goes out only after a fallback that produced
        // output.
        if (status == kRefused && session->elementGeneration == "tetra_dominant")
            reportSessionMessage(session->messageCallback, session->messageUserData, session->context, 4,
                                 "zelmesh_hybrid_compute_mesh: tetra_dominant currently reuses hexa-dominant compat path");
        return status;
    });
}

// Gives the caller a new deep copy of the session's result, which the caller owns and hands back
// through the regain functions. The session keeps its own outputMesh. Before any compute,
// outputMesh is null and this returns kBadCall.
template <typename Session>
zelmesh_status_t copyOutput(Session* session, zelmesh_mesh_t** mesh)
{
    if (!session || !mesh || !session->outputMesh)
        return kBadCall;
    zelmesh_mesh_t* copy = zelmesh_mesh_new_in_memory_copy(session->outputMesh);
    if (!copy)
        return kOutOfMemory;
    *mesh = copy;
    return kOk;
}

// Stores a pointer into the session member named by slot. A null value is rejected, so a slot
// cannot be cleared through this path.
template <typename Session, typename Field>
zelmesh_status_t store(Session* session, Field* value, Field* Session::*slot)
{
    if (!session || !value)
        return kBadCall;
    session->*slot = value;
    return kOk;
}

// A null callback is accepted and clears the stored one. After that, reportSessionMessage sends
// messages to the context instead.
template <typename Session>
zelmesh_status_t storeCallback(Session* session, zelmesh_message_callback_t callback, void* userData)
{
    if (!session)
        return kBadCall;
    session->messageCallback = callback;
    session->messageUserData = userData;
    return kOk;
}

template <typename Session>
zelmesh_status_t storeInterrupt(Session* session, zelmesh_interrupt_callback_t callback, void* userData)
{
    if (!session)
        return kBadCall;
    session->interruptCallback = callback;
    session->interruptUserData = userData;
    return kOk;
}

// Only the four listed keys, matched case-insensitively, change the session. Any other key is
// accepted and ignored with kOk.
zelmesh_status_t setHexaParam(zelmesh_hexa_session_t* session, const char* name, const char* value)
{
    if (!session || !name || !value)
        return kBadCall;
    const std::string key = toLowerCopy(name);
    const bool numeric = key == "verbose" || key == "min_size" || key == "max_size" || key == "octree_subdivision_level";
    if (!numeric)
        return kOk;
    double number = 0.0;
    // The value must parse as a double even for the integer keys, and this check runs before the
    // integer parse below.
    if (!parseDoubleText(value, number))
        return kBadCall;
    if (key == "min_size") {
        session->minSize = number;
        return kOk;
    }
    if (key == "max_size") {
        session->maxSize = number;
        return kOk;
    }
    int32_t whole = 0;
    // verbose and octree_subdivision_level also need an int32 parse. For example, "2.5" passes the
    // double parse, then fails here with kBadCall and leaves the field unchanged.
    if (!parseInt32Text(value, whole))
        return kBadCall;
    // The octree subdivision level is raised to at least 3. For example, an input of 1 stores 3,
    // while 5 stores 5.
    if (key == "verbose")
        session->verbose = whole;
    else
        session->octreeSubdivisionLevel = std::max(whole, 3);
    return kOk;
}

zelmesh_status_t setHybridParam(zelmesh_hybrid_session_t* session, const char* name, const char* value)
{
    if (!session || !name || !value)
        return kBadCall;
    const std::string key = toLowerCopy(name);
    // element_generation is the only text-valued key. It is stored lower-cased, which makes the
    // comparison in computeHybrid case-insensitive.
    if (key == "element_generation") {
        session->elementGeneration = toLowerCopy(value);
        return kOk;
    }
    // Keys outside this set are accepted and ignored with kOk.
    if (key != "verbose" && key != "gradation" && key != "min_size" && key != "max_size")
        return kOk;
    double number = 0.0;
    if (!parseDoubleText(value, number))
        return kBadCall;
    // verbose must pass both the double parse above and an int32 parse, so "3" is accepted and
    // "3.5" is rejected.
    if (key == "verbose") {
        int32_t whole = 0;
        if (!parseInt32Text(value, whole))
            return kBadCall;
        session->verbose = whole;
    } else if (key == "max_size") {
        session->maxSize = number;
    } else {
        session->minSize = number;
    }
    return kOk;
}

} // namespace
} // namespace brelm

using namespace brelm;

// Hexahedral sessions ----------------------------------------------------------------------

extern "C" zelmesh_hexa_session_t* zelmesh_hexa_session_new(zelmesh_context_t* context) noexcept
{
    // The new session holds only the context. The surface mesh, sizemap and callbacks come from
    // the setters, and the surface mesh must be set before a compute.
    return pointerBarrier([&] {
        auto* session = new zelmesh_hexa_session_t();
        session->context = context;
        return session;
    });
}
// Each hexa_* name forwards to, or does the same as, its zelmesh_hexa_* counterpart.
extern "C" zelmesh_hexa_session_t* hexa_session_new(zelmesh_context_t* context) noexcept { return zelmesh_hexa_session_new(context); }
extern "C" void zelmesh_hexa_session_delete(zelmesh_hexa_session_t* session) noexcept { delete session; }
extern "C" void hexa_session_delete(zelmesh_hexa_session_t* session) noexcept { delete session; }
extern "C" zelmesh_status_t zelmesh_hexa_set_surface_mesh(zelmesh_hexa_session_t* session, zelmesh_mesh_t* mesh) noexcept
{
    return store(session, mesh, &zelmesh_hexa_session_t::surfaceMesh);
}
extern "C" zelmesh_status_t hexa_set_surface_mesh(zelmesh_hexa_session_t* session, zelmesh_mesh_t* mesh) noexcept
{
    return zelmesh_hexa_set_surface_mesh(session, mesh);
}
extern "C" zelmesh_status_t zelmesh_hexa_set_sizemap(zelmesh_hexa_session_t* session, zelmesh_sizemap_t* sizemap) noexcept
{
    return store(session, sizemap, &zelmesh_hexa_session_t::sizemap);
}
extern "C" zelmesh_status_t hexa_set_sizemap(zelmesh_hexa_session_t* session, zelmesh_sizemap_t* sizemap) noexcept
{
    return zelmesh_hexa_set_sizemap(session, sizemap);
}
extern "C" zelmesh_status_t zelmesh_hexa_set_message_callback(zelmesh_hexa_session_t* session,
                                                              zelmesh_message_callback_t callback, void* user_data) noexcept
{
    return storeCallback(session, callback, user_data);
}
extern "C" zelmesh_status_t hexa_set_message_callback(zelmesh_hexa_session_t* session, zelmesh_message_callback_t callback,
                                                      void* user_data) noexcept
{
    return storeCallback(session, callback, user_data);
}
extern "C" zelmesh_status_t zelmesh_hexa_set_interrupt_callback(zelmesh_hexa_session_t* session,
                                                                zelmesh_interrupt_callback_t callback, void* user_data) noexcept
{
    return storeInterrupt(session, callback, user_data);
}
extern "C" zelmesh_status_t hexa_set_interrupt_callback(zelmesh_hexa_session_t* session,
                                                        zelmesh_interrupt_callback_t callback, void* user_data) noexcept
{
    return storeInterrupt(session, callback, user_data);
}
extern "C" zelmesh_status_t zelmesh_hexa_set_param(zelmesh_hexa_session_t* session, const char* name,
                                                   const char* value) noexcept
{
    return barrier([&] { return setHexaParam(session, name, value); });
}
extern "C" zelmesh_status_t hexa_set_param(zelmesh_hexa_session_t* session, const char* name, const char* value) noexcept
{
    return zelmesh_hexa_set_param(session, name, value);
}
// All four compute names run the same fallback, which installs the placeholder hexahedron and
// returns kRefused.
extern "C" zelmesh_status_t zelmesh_hexa_compute_mesh(zelmesh_hexa_session_t* session) noexcept { return computeHexa(session); }
extern "C" zelmesh_status_t zelmesh_hexa_compute_volume_mesh(zelmesh_hexa_session_t* session) noexcept { return computeHexa(session); }
extern "C" zelmesh_status_t hexa_compute_mesh(zelmesh_hexa_session_t* session) noexcept { return computeHexa(session); }
extern "C" zelmesh_status_t hexa_compute_volume_mesh(zelmesh_hexa_session_t* session) noexcept { return computeHexa(session); }
// The result is a copy owned by the caller. Give it back through zelmesh_hexa_regain_mesh, or
// delete it with zelmesh_mesh_delete.
extern "C" zelmesh_status_t zelmesh_hexa_get_mesh(zelmesh_hexa_session_t* session, zelmesh_mesh_t** mesh) noexcept
{
    return copyOutput(session, mesh);
}
extern "C" zelmesh_status_t hexa_get_mesh(zelmesh_hexa_session_t* session, zelmesh_mesh_t** mesh) noexcept
{
    return copyOutput(session, mesh);
}
// The session argument is ignored and the mesh is simply deleted. A null mesh does nothing, since
// deleting null is a no-op.
extern "C" zelmesh_status_t zelmesh_hexa_regain_mesh(zelmesh_hexa_session_t*, zelmesh_mesh_t* mesh) noexcept
{
    zelmesh_mesh_delete(mesh);
    return kOk;
}
extern "C" zelmesh_status_t hexa_regain_mesh(zelmesh_hexa_session_t*, zelmesh_mesh_t* mesh) noexcept
{
    zelmesh_mesh_delete(mesh);
    return kOk;
}

// Hybrid sessions --------------------------------------------------------------------------

extern "C" zelmesh_hybrid_session_t* zelmesh_hybrid_session_new(zelmesh_context_t* context) noexcept
{
    // As for hexa sessions, only the context is stored; everything else comes from the setters.
    return pointerBarrier([&] {
        auto* session = new zelmesh_hybrid_session_t();
        session->context = context;
        return session;
    });
}
extern "C" zelmesh_hybrid_session_t* hybrid_session_new(zelmesh_context_t* context) noexcept { return zelmesh_hybrid_session_new(context); }
extern "C" void zelmesh_hybrid_session_delete(zelmesh_hybrid_session_t* session) noexcept { delete session; }
extern "C" void hybrid_session_delete(zelmesh_hybrid_session_t* session) noexcept { delete session; }
extern "C" zelmesh_status_t zelmesh_hybrid_set_surface_mesh(zelmesh_hybrid_session_t* session, zelmesh_mesh_t* mesh) noexcept
{
    return store(session, mesh, &zelmesh_hybrid_session_t::surfaceMesh);
}
extern "C" zelmesh_status_t hybrid_set_surface_mesh(zelmesh_hybrid_session_t* session, zelmesh_mesh_t* mesh) noexcept
{
    return zelmesh_hybrid_set_surface_mesh(session, mesh);
}
extern "C" zelmesh_status_t zelmesh_hybrid_set_volume_mesh(zelmesh_hybrid_session_t* session, zelmesh_mesh_t* mesh) noexcept
{
    return store(session, mesh, &zelmesh_hybrid_session_t::volumeMesh);
}
extern "C" zelmesh_status_t hybrid_set_volume_mesh(zelmesh_hybrid_session_t* session, zelmesh_mesh_t* mesh) noexcept
{
    return zelmesh_hybrid_set_volume_mesh(session, mesh);
}
extern "C" zelmesh_status_t zelmesh_hybrid_set_sizemap(zelmesh_hybrid_session_t* session, zelmesh_sizemap_t* sizemap) noexcept
{
    return store(session, sizemap, &zelmesh_hybrid_session_t::sizemap);
}
extern "C" zelmesh_status_t hybrid_set_sizemap(zelmesh_hybrid_session_t* session, zelmesh_sizemap_t* sizemap) noexcept
{
    return zelmesh_hybrid_set_sizemap(session, sizemap);
}
extern "C" zelmesh_status_t zelmesh_hybrid_set_message_callback(zelmesh_hybrid_session_t* session,
                                                                zelmesh_message_callback_t callback, void* user_data) noexcept
{
    return storeCallback(session, callback, user_data);
}
extern "C" zelmesh_status_t hybrid_set_message_callback(zelmesh_hybrid_session_t* session,
                                                        zelmesh_message_callback_t callback, void* user_data) noexcept
{
    return storeCallback(session, callback, user_data);
}
extern "C" zelmesh_status_t zelmesh_hybrid_set_interrupt_callback(zelmesh_hybrid_session_t* session,
                                                                  zelmesh_interrupt_callback_t callback, void* user_data) noexcept
{
    return storeInterrupt(session, callback, user_data);
}
extern "C" zelmesh_status_t hybrid_set_interrupt_callback(zelmesh_hybrid_session_t* session,
                                                          zelmesh_interrupt_callback_t callback, void* user_data) noexcept
{
    return storeInterrupt(session, callback, user_data);
}
extern "C" zelmesh_status_t zelmesh_hybrid_set_param(zelmesh_hybrid_session_t* session, const char* name,
                                                     const char* value) noexcept
{
    return barrier([&] { return setHybridParam(session, name, value); });
}
extern "C" zelmesh_status_t hybrid_set_param(zelmesh_hybrid_session_t* session, const char* name, const char* value) noexcept
{
    return zelmesh_hybrid_set_param(session, name, value);
}
// Unlike the hexa compute, the hybrid compute keeps the surface's elements beside the placeholder
// hexahedron.
extern "C" zelmesh_status_t zelmesh_hybrid_compute_mesh(zelmesh_hybrid_session_t* session) noexcept { return computeHybrid(session); }
extern "C" zelmesh_status_t hybrid_compute_mesh(zelmesh_hybrid_session_t* session) noexcept { return computeHybrid(session); }
// Returns a caller-owned copy of the result, handed back through zelmesh_hybrid_regain_mesh.
extern "C" zelmesh_status_t zelmesh_hybrid_get_mesh(zelmesh_hybrid_session_t* session, zelmesh_mesh_t** mesh) noexcept
{
    return copyOutput(session, mesh);
}
extern "C" zelmesh_status_t hybrid_get_mesh(zelmesh_hybrid_session_t* session, zelmesh_mesh_t** mesh) noexcept
{
    return copyOutput(session, mesh);
}
// The session argument is ignored, and a null mesh does nothing.
extern "C" zelmesh_status_t zelmesh_hybrid_regain_mesh(zelmesh_hybrid_session_t*, zelmesh_mesh_t* mesh) noexcept
{
    zelmesh_mesh_delete(mesh);
    return kOk;
}
extern "C" zelmesh_status_t hybrid_regain_mesh(zelmesh_hybrid_session_t*, zelmesh_mesh_t* mesh) noexcept
{
    zelmesh_mesh_delete(mesh);
    return kOk;
}
