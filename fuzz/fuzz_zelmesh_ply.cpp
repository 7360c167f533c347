// Session interface PLY reader: a mesh that reads is written back and must read again with
// the same counts and corners.
#include "ZelmeshInternal.h"
#include "FuzzInputFile.h"

#include <cstdlib>

namespace {

void require(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // One context is created on the first run and reused by every read for the rest of the
    // process.
    static zelmesh_context_t* context = zelmesh_context_new();
    const std::string& path = brelm_fuzz::writeInput(data, size, ".ply");
    zelmesh_mesh_t* mesh = nullptr;
    // A refused read must leave the out-pointer null, so there is nothing to delete.
    if (zelmesh_mesh_new_read_mesh(context, path.c_str(), &mesh) != ZELMESH_STATUS_OK) {
        require(mesh == nullptr);
        return 0;
    }
    static const std::string out = brelm_fuzz::scratchPath("_out.ply");
    // A failed write is tolerated; only a file the writer reports as written must read back.
    if (zelmesh_mesh_write_mesh(mesh, out.c_str()) == ZELMESH_STATUS_OK) {
        zelmesh_mesh_t* back = nullptr;
        require(zelmesh_mesh_new_read_mesh(context, out.c_str(), &back) == ZELMESH_STATUS_OK);
        int32_t before = 0, after = 0;
        require(zelmesh_mesh_get_vertex_count(back) == zelmesh_mesh_get_vertex_count(mesh));
        zelmesh_mesh_get_triangle_count(mesh, &before);
        zelmesh_mesh_get_triangle_count(back, &after);
        require(before == after);
        // Triangles are numbered from 1 to the count, and each one's three corners must match in
        // order, so the writer keeps triangle order and vertex numbering.
        for (int32_t i = 1; i <= before; ++i) {
            int32_t a[3], b[3];
            require(zelmesh_mesh_get_triangle_vertices(mesh, i, a) == ZELMESH_STATUS_OK);
            require(zelmesh_mesh_get_triangle_vertices(back, i, b) == ZELMESH_STATUS_OK);
            require(a[0] == b[0] && a[1] == b[1] && a[2] == b[2]);
        }
        zelmesh_mesh_delete(back);
    }
    // The mesh is deleted whether or not the write succeeded.
    zelmesh_mesh_delete(mesh);
    return 0;
}
