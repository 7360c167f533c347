/*
 * Builds mesh entries and moves meshes between an entry and Abaqus input files through the
 * engine's INP reader and writer. fromINP reads into a fresh mesh and turns a thrown exception, a
 * false return or a mesh with no nodes into a status 3 entry through failure(); exportINP writes
 * the owned mesh and turns a throw into false.
 */
#include "OvraMeshData.h"

#include "BrelmAbaqusInpIO.h"
#include "BrelmMesh.h"

#include <exception>
#include <utility>

OvraMeshData::OvraMeshData() = default;

OvraMeshData::OvraMeshData(std::unique_ptr<BrelmMesh> mesh, std::int32_t status, std::string message)
    : m_mesh(std::move(mesh)), m_status(status), m_message(std::move(message))
{
}

OvraMeshData::OvraMeshData(OvraMeshData&& other) noexcept = default;
OvraMeshData& OvraMeshData::operator=(OvraMeshData&& other) noexcept = default;
OvraMeshData::~OvraMeshData() = default;

OvraMeshData OvraMeshData::failure(std::string message)
{
    return OvraMeshData(nullptr, 3, std::move(message));
}

std::int32_t OvraMeshData::nodeCount() const
{
    return m_mesh ? m_mesh->getNodeCount() : 0;
}

std::int32_t OvraMeshData::elementCount() const
{
    return m_mesh ? m_mesh->getElementCount() : 0;
}

OvraMeshData OvraMeshData::fromINP(const std::string& path, std::string* error)
{
    auto mesh = std::make_unique<BrelmMesh>();
    BrelmAbaqusInpIOReport report;
    bool read = false;
    try {
        read = BrelmAbaqusInpIO::readMesh(path, *mesh, &report);
    } catch (const std::exception& failure) {
        report.message = failure.what();
    }
    // A read that reports success but gives no nodes still fails. A path-based reason is used only
    // when the reader or the exception left no message, so an exception's what() text is kept.
    if (!read || mesh->getNodeCount() == 0) {
        std::string reason = report.message;
        if (reason.empty())
            reason = read ? "No nodes in " + path : "Cannot read " + path;
        if (error)
            *error = reason;
        return failure(std::move(reason));
    }
    return OvraMeshData(std::move(mesh), 0, std::string());
}

bool OvraMeshData::exportINP(const std::string& path, bool writeNodeSets, bool writeElementSets) const
{
    if (!m_mesh)
        return false;
    BrelmAbaqusInpIOOptions options;
    options.writeNodeSets = writeNodeSets;
    options.writeElementSets = writeElementSets;
    try {
        return BrelmAbaqusInpIO::writeMesh(path, *m_mesh, options, nullptr);
    } catch (const std::exception&) {
        return false;
    }
}
