#pragma once
// Reader and writer of PLY files (ASCII and binary bodies in both byte orders) over plain
// vectors of points, normals and faces. Only the "vertex" element (x, y, z, nx, ny, nz) and
// the "face" element (its "vertex_indices" list) carry data; every other element and
// property is skipped by the layout its header declares.

#include "brelm_mesh_export.h"
#include "BrelmGeometryTypes.h"

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

enum BrelmPLYFormatType : std::int32_t {
    PLY_ASCII = 0,
    PLY_BINARY_LITTLE_ENDIAN = 1,
    PLY_BINARY_BIG_ENDIAN = 2
};

enum BrelmPLYDataType : std::int32_t {
    PLY_CHAR = 0,
    PLY_UCHAR = 1,
    PLY_SHORT = 2,
    PLY_USHORT = 3,
    PLY_INT = 4,
    PLY_UINT = 5,
    PLY_FLOAT = 6,
    PLY_DOUBLE = 7
};

struct BRELM_MESH_EXPORT BrelmPLYProperty {
    std::string name;
    BrelmPLYDataType type = PLY_FLOAT;
    bool isList = false;
    BrelmPLYDataType countType = PLY_UCHAR;
    BrelmPLYDataType itemType = PLY_INT;
};

struct BRELM_MESH_EXPORT BrelmPLYElement {
    std::string name;
    std::int32_t count = 0;
    std::vector<BrelmPLYProperty> properties;
};

struct BRELM_MESH_EXPORT BrelmPLYHeader {
    BrelmPLYFormatType format = PLY_ASCII;
    std::string version = "1.0";
    std::vector<BrelmPLYElement> elements;
    std::vector<std::string> comments;
    std::vector<std::string> objInfo;
};

struct BRELM_MESH_EXPORT BrelmPLYStatistics {
    std::uint32_t vertexCount = 0;
    std::uint32_t faceCount = 0;
    bool hasNormals = false;
    double elapsedSeconds = 0.0;
    // Text of the last error; a later success does not clear it.
    std::string errorMessage;
};

class BRELM_MESH_EXPORT BrelmPLYFormat {
public:
    BrelmPLYFormat();
    BrelmPLYFormat(const BrelmPLYFormat& other);
    BrelmPLYFormat& operator=(const BrelmPLYFormat& other);
    virtual ~BrelmPLYFormat();

    // Kept for callers; no operation consults it.
    BrelmPLYFormatType getDefaultFormat() const { return m_defaultFormat; }
    void setDefaultFormat(BrelmPLYFormatType format) { m_defaultFormat = format; }
    // Kept for callers: ASCII bodies are written in the shortest text that reads back to
    // the same double, whatever this value is.
    int getFloatPrecision() const { return m_floatPrecision; }
    void setFloatPrecision(int precision) { m_floatPrecision = precision; }
    void setVerboseLogging(bool verbose) { m_verboseLogging = verbose; }
    const BrelmPLYStatistics& getLastStatistics() const { return m_statistics; }

    bool readHeader(const std::string& path, BrelmPLYHeader& header);
    // True when every header line reached the stream.
    bool writeHeader(std::ofstream& out, const BrelmPLYHeader& header);

    // Fills the three vectors from a PLY file; false with getLastStatistics().errorMessage
    // set on failure.
    bool readPLY(const std::string& path, std::vector<BrelmPoint3D>& points,
                 std::vector<BrelmVector3D>& normals, std::vector<std::vector<std::int32_t>>& faces);
    // Writes the vectors; normals are written when they are as many as the points.
    bool writePLY(const std::string& path, const std::vector<BrelmPoint3D>& points,
                  const std::vector<BrelmVector3D>& normals,
                  const std::vector<std::vector<std::int32_t>>& faces, BrelmPLYFormatType format);
    bool quickReadPointCloud(const std::string& path, std::vector<BrelmPoint3D>& points);
    bool quickWritePointCloud(const std::string& path, const std::vector<BrelmPoint3D>& points,
                              BrelmPLYFormatType format);

    static BrelmPLYFormatType detectFormat(const std::string& path);
    static bool isPLYFile(const std::string& path);
    static std::string formatToString(BrelmPLYFormatType format);
    static std::string dataTypeToString(BrelmPLYDataType type);
    static BrelmPLYFormatType stringToFormat(const std::string& text);
    // The eight keywords and the sized names (int8 ... float64); anything else is float.
    static BrelmPLYDataType stringToDataType(const std::string& text);
    static std::uint64_t getDataTypeSize(BrelmPLYDataType type);

private:
    bool readHeaderFrom(std::istream& in, BrelmPLYHeader& header);
    bool parseHeaderLine(const std::string& line, BrelmPLYHeader& header);
    bool parseProperty(const std::string& line, BrelmPLYProperty& property);

    bool readASCII(const std::string& body, const BrelmPLYHeader& header, std::vector<BrelmPoint3D>& points,
                   std::vector<BrelmVector3D>& normals, std::vector<std::vector<std::int32_t>>& faces);
    bool readBinary(const std::string& body, const BrelmPLYHeader& header, std::vector<BrelmPoint3D>& points,
                    std::vector<BrelmVector3D>& normals, std::vector<std::vector<std::int32_t>>& faces);
    // One list at `offset`; false when the body is too short or the list cannot be held.
    bool readListProperty(const std::string& body, std::size_t& offset, const BrelmPLYProperty& property,
                          bool littleEndian, std::vector<std::int32_t>& values) const;
    bool writeASCII(std::ofstream& out, const std::vector<BrelmPoint3D>& points,
                    const std::vector<BrelmVector3D>& normals,
                    const std::vector<std::vector<std::int32_t>>& faces);
    bool writeBinary(std::ofstream& out, const std::vector<BrelmPoint3D>& points,
                     const std::vector<BrelmVector3D>& normals,
                     const std::vector<std::vector<std::int32_t>>& faces, bool littleEndian);
    void writeListProperty(std::ofstream& out, const std::vector<std::int32_t>& values,
                           const BrelmPLYProperty& property, bool littleEndian);
    void swapBytes(void* buffer, std::size_t size) const;
    bool isLittleEndian() const;

    void setError(const std::string& message);
    void logMessage(const std::string& message) const;
    void startTimer();
    double stopTimer();

    static const char* const PLY_MAGIC;
    static const char* const PLY_VERSION;

    BrelmPLYFormatType m_defaultFormat = PLY_ASCII;
    int m_floatPrecision = 6;
    bool m_verboseLogging = false;
    BrelmPLYStatistics m_statistics;
    double m_startTime = 0.0;
};
