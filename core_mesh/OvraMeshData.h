#pragma once
// One mesh made or read by the library, with how it came out. The entry owns its mesh.
// Status: 0 a mesh; 1 a mesh, with the generator's warnings in the message; 2 a surface mesh
// where a volume mesh was asked (the message says why); 3 no mesh, the message says why.
// Statuses 1 and 2 always come with a mesh.

#include "ovra_core_mesh_export.h"

#include <cstdint>
#include <memory>
#include <string>

class BrelmMesh;

class OVRA_CORE_MESH_EXPORT OvraMeshData
{
public:
    OvraMeshData();
    OvraMeshData(std::unique_ptr<BrelmMesh> mesh, std::int32_t status, std::string message);
    OvraMeshData(OvraMeshData&& other) noexcept;
    OvraMeshData& operator=(OvraMeshData&& other) noexcept;
    OvraMeshData(const OvraMeshData&) = delete;
    OvraMeshData& operator=(const OvraMeshData&) = delete;
    ~OvraMeshData();

    // Status 3 and the message.
    static OvraMeshData failure(std::string message);

    BrelmMesh* rawMesh() const { return m_mesh.get(); }
    std::int32_t status() const { return m_status; }
    const std::string& message() const { return m_message; }
    // 0 without a mesh.
    std::int32_t nodeCount() const;
    std::int32_t elementCount() const;

    // Reads the mesh of an Abaqus input file: status 0 and the mesh, or status 3 with the
    // reader's reason in the message and in `error` (when given).
    static OvraMeshData fromINP(const std::string& path, std::string* error);
    // Writes the mesh as an Abaqus input file, with its named node sets and element sets
    // when asked; false without a mesh or when the file cannot be written.
    bool exportINP(const std::string& path, bool writeNodeSets, bool writeElementSets) const;

private:
    std::unique_ptr<BrelmMesh> m_mesh;
    std::int32_t m_status = 3;
    std::string m_message;
};
