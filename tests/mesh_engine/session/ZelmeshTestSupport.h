/*
 * Test helpers for the session interface. RecordingContext owns an engine context and registers a
 * static callback that appends each message's code and text to a vector, which tests can read
 * back, filtered by code through texts(). MeshPtr frees a mesh through zelmesh_mesh_delete when it
 * goes out of scope. newMesh and addVertices build meshes through the exported calls, and
 * cubeSurface combines them into a closed cube surface made of 12 triangles.
 */
#pragma once
// Helpers of the session interface tests: a context whose messages are recorded, and small
// meshes built through the exported functions.
#include "ZelmeshInternal.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace zelmesh_test {

// One message as delivered to the callback: its numeric code and a copy of its description.
struct Recorded {
    int code;
    std::string text;
};

// A context that keeps every message it receives (code and text).
class RecordingContext {
public:
    // The callback is given this object's address as user data, so the object has to stay where it
    // was constructed for as long as the context lives.
    RecordingContext()
        : m_context(zelmesh_context_new())
    {
        zelmesh_context_set_message_callback(m_context, &RecordingContext::receive, this);
    }
    ~RecordingContext() { zelmesh_context_delete(m_context); }
    // Deleting the copy operations also removes the implicit move, so the address passed to the
    // callback stays valid and the context is deleted exactly once.
    RecordingContext(const RecordingContext&) = delete;
    RecordingContext& operator=(const RecordingContext&) = delete;

    zelmesh_context_t* get() const { return m_context; }
    // Returns a mutable reference so a test can clear the log between calls.
    std::vector<Recorded>& messages() { return m_messages; }
    // Keeps the recorded texts whose code matches, in the order they arrived.
    std::vector<std::string> texts(int code) const
    {
        std::vector<std::string> out;
        for (const auto& m : m_messages)
            if (m.code == code)
                out.push_back(m.text);
        return out;
    }

private:
    // Static trampoline: self is the RecordingContext registered in the constructor.
    static zelmesh_status_t receive(zelmesh_message_t* message, void* self)
    {
        int32_t code = 0;
        const char* text = nullptr;
        zelmesh_message_get_code(message, &code);
        zelmesh_message_get_description(message, &text);
        static_cast<RecordingContext*>(self)->m_messages.push_back({code, text});
        return ZELMESH_STATUS_OK;
    }

    zelmesh_context_t* m_context;
    std::vector<Recorded> m_messages;
};

struct MeshDeleter {
    void operator()(zelmesh_mesh_t* mesh) const { zelmesh_mesh_delete(mesh); }
};
using MeshPtr = std::unique_ptr<zelmesh_mesh_t, MeshDeleter>;

// EXPECT_EQ does not stop the test on failure, so whatever pointer the call left is wrapped and
// returned anyway.
inline MeshPtr newMesh(zelmesh_context_t* context)
{
    zelmesh_mesh_t* mesh = nullptr;
    EXPECT_EQ(zelmesh_mesh_new(context, &mesh), ZELMESH_STATUS_OK);
    return MeshPtr(mesh);
}

// Adds the vertices and returns their engine ids.
inline std::vector<int32_t> addVertices(zelmesh_mesh_t* mesh, const std::vector<std::array<double, 3>>& points,
                                        int32_t tag = 0)
{
    // The ids come back in input order, one per point, and all points share the same tag.
    std::vector<int32_t> ids;
    for (const auto& p : points) {
        int32_t id = 0;
        EXPECT_EQ(zelmesh_mesh_add_vertex(mesh, p[0], p[1], p[2], tag, &id), ZELMESH_STATUS_OK);
        ids.push_back(id);
    }
    return ids;
}

// The closed surface of the unit cube: 8 vertices, 12 outward triangles (tag 1).
inline MeshPtr cubeSurface(zelmesh_context_t* context, double size = 1.0)
{
    MeshPtr mesh = newMesh(context);
    const double s = size;
    const auto v = addVertices(mesh.get(), {{{0, 0, 0}}, {{s, 0, 0}}, {{s, s, 0}}, {{0, s, 0}},
                                            {{0, 0, s}}, {{s, 0, s}}, {{s, s, s}}, {{0, s, s}}});
    // Each triple indexes v and is wound so its normal points out of the cube; for example {0,2,1}
    // on the bottom face gives the normal (0,0,-1).
    const int faces[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                              {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
    for (const auto& f : faces) {
        const int32_t corners[3] = {v[static_cast<size_t>(f[0])], v[static_cast<size_t>(f[1])],
                                    v[static_cast<size_t>(f[2])]};
        EXPECT_EQ(zelmesh_mesh_add_triangle(mesh.get(), corners, 1, nullptr), ZELMESH_STATUS_OK);
    }
    return mesh;
}

} // namespace zelmesh_test
