// PLY bodies: reading the ASCII and binary bodies that a header declares, and writing
// point sets with normals and faces.
#include "BrelmPLYFormat.h"

#include "BrelmMeshFormatText.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <new>

namespace {

// Shared by readBinary and readASCII, so a vertex or face failure gives the same text in both body
// formats.
const char* const kVertexReadFailed = "读取顶点数据失败";
const char* const kFaceReadFailed = "读取面数据失败";
const char* const kFaceTooLarge = "面的顶点数超过255，无法写入PLY文件";

// Slot of a vertex property that carries data: 0-2 position, 3-5 normal, -1 none.
int vertexSlot(const std::string& name)
{
    // The index is the slot in the six-value buffer used by both readers; for example, "ny" gives
    // 4.
    static const char* const names[] = {"x", "y", "z", "nx", "ny", "nz"};
    for (int i = 0; i < 6; ++i) {
        if (name == names[i])
            return i;
    }
    return -1;
}

bool elementHasNormals(const BrelmPLYElement& element)
{
    for (const BrelmPLYProperty& property : element.properties) {
        const int slot = vertexSlot(property.name);
        // Any one of nx, ny or nz makes the readers fill a normal for every vertex. Components
        // that are absent keep their start values.
        if (slot >= 3)
            return true;
    }
    return false;
}

const BrelmPLYProperty* faceIndexList(const BrelmPLYElement& element)
{
    // The first list named vertex_indices is used; a scalar property of that name is not.
    for (const BrelmPLYProperty& property : element.properties) {
        if (property.isList && property.name == "vertex_indices")
            return &property;
    }
    return nullptr;
}

std::size_t countLines(const std::string& text)
{
    std::size_t lines = 0;
    for (char c : text) {
        if (c == '\n')
            ++lines;
    }
    // A last line without a newline still counts: "a\nb" gives 2, "a\n" gives 1 and "" gives 0.
    if (!text.empty() && text.back() != '\n')
        ++lines;
    return lines;
}

// A list length or index held in any declared type, as a 32-bit integer; false for values
// that are negative (lengths), not finite, or beyond the 32-bit range.
bool toInt32(double value, std::int32_t& out)
{
    // NaN compares false against both bounds and would pass the range test, so non-finite values
    // are refused here first.
    if (!std::isfinite(value))
        return false;
    // Fractions are cut toward zero: 3.7 gives 3 and -2.5 gives -2, while 3e9 is out of range and
    // fails. Negative results are accepted here, so callers that read lengths reject them
    // themselves.
    const double truncated = std::trunc(value);
    if (truncated < static_cast<double>(std::numeric_limits<std::int32_t>::min())
        || truncated > static_cast<double>(std::numeric_limits<std::int32_t>::max()))
        return false;
    out = static_cast<std::int32_t>(truncated);
    return true;
}

} // namespace

bool BrelmPLYFormat::isLittleEndian() const
{
    // The first byte in memory of the value 1 is 1 only on a little-endian host.
    const std::uint16_t probe = 1;
    unsigned char first = 0;
    std::memcpy(&first, &probe, 1);
    return first == 1;
}

void BrelmPLYFormat::swapBytes(void* buffer, std::size_t size) const
{
    // Reverses the bytes in place, so 01 02 03 04 becomes 04 03 02 01. Sizes 0 and 1 need nothing.
    if (size < 2)
        return;
    unsigned char* bytes = static_cast<unsigned char*>(buffer);
    for (std::size_t i = 0, j = size - 1; i < j; ++i, --j) {
        const unsigned char tmp = bytes[i];
        bytes[i] = bytes[j];
        bytes[j] = tmp;
    }
}

namespace {

// Reads one value of a declared type at `offset`; false when the body is too short.
struct BinaryBody {
    // Borrowed reference to the body; a BinaryBody must not outlive the string it was made from.
    const std::string& data;
    // True when the file's byte order differs from the host's, so every value read is reversed
    // first.
    bool swap;

    bool readScalar(std::size_t& offset, BrelmPLYDataType type, double& value) const
    {
        const std::uint64_t size = BrelmPLYFormat::getDataTypeSize(type);
        // Written as offset > size - n rather than offset + n > size so that the sum cannot
        // overflow. For example, with 10 bytes, offset 8 and a 4-byte int: 8 > 6, so the read is
        // refused.
        if (size == 0 || size > data.size() || offset > data.size() - size)
            return false;
        // Eight bytes hold the largest type, a double.
        unsigned char bytes[8];
        std::memcpy(bytes, data.data() + offset, size);
        if (swap) {
            for (std::size_t i = 0, j = size - 1; i < j; ++i, --j) {
                const unsigned char tmp = bytes[i];
                bytes[i] = bytes[j];
                bytes[j] = tmp;
            }
        }
        // The offset advances only after the bounds check passed, so a failed read leaves it where
        // it was.
        offset += size;
        // memcpy into a typed local avoids unaligned and aliasing reads. Every type, uint32
        // included, widens to double exactly.
        switch (type) {
        case PLY_CHAR: { std::int8_t v; std::memcpy(&v, bytes, 1); value = v; break; }
        case PLY_UCHAR: { std::uint8_t v; std::memcpy(&v, bytes, 1); value = v; break; }
        case PLY_SHORT: { std::int16_t v; std::memcpy(&v, bytes, 2); value = v; break; }
        case PLY_USHORT: { std::uint16_t v; std::memcpy(&v, bytes, 2); value = v; break; }
        case PLY_INT: { std::int32_t v; std::memcpy(&v, bytes, 4); value = v; break; }
        case PLY_UINT: { std::uint32_t v; std::memcpy(&v, bytes, 4); value = v; break; }
        case PLY_FLOAT: { float v; std::memcpy(&v, bytes, 4); value = v; break; }
        case PLY_DOUBLE: { double v; std::memcpy(&v, bytes, 8); value = v; break; }
        default: return false;
        }
        return true;
    }

    // The length of a list at `offset`, checked against the bytes its items need.
    bool readListLength(std::size_t& offset, const BrelmPLYProperty& property, std::size_t& length) const
    {
        double raw = 0.0;
        if (!readScalar(offset, property.countType, raw))
            return false;
        std::int32_t count = 0;
        // A count must be a whole, non-negative 32-bit value in its declared type: a uchar 255 is
        // allowed, but a float -1 is not.
        if (!toInt32(raw, count) || count < 0)
            return false;
        const std::uint64_t itemSize = BrelmPLYFormat::getDataTypeSize(property.itemType);
        if (itemSize == 0)
            return false;
        // Checked before any allocation. With 18 bytes left and int items, 18 / 4 = 4, so a count
        // of 5 is refused. offset is at most data.size() here because readScalar just succeeded.
        if (static_cast<std::uint64_t>(count) > (data.size() - offset) / itemSize)
            return false;
        length = static_cast<std::size_t>(count);
        return true;
    }

    bool skipProperty(std::size_t& offset, const BrelmPLYProperty& property) const
    {
        if (!property.isList) {
            double ignored = 0.0;
            return readScalar(offset, property.type, ignored);
        }
        std::size_t length = 0;
        if (!readListLength(offset, property, length))
            return false;
        // Cannot run past the body, because readListLength proved that length times the item size
        // fits in the bytes left.
        offset += length * BrelmPLYFormat::getDataTypeSize(property.itemType);
        return true;
    }
};

std::uint64_t minimumRecordSize(const BrelmPLYElement& element)
{
    // Lists contribute only their count field, since they may be empty. For example, x, y, z
    // floats plus a uchar-counted list give 13 bytes.
    std::uint64_t size = 0;
    for (const BrelmPLYProperty& property : element.properties)
        size += BrelmPLYFormat::getDataTypeSize(property.isList ? property.countType : property.type);
    // An element with no properties counts as 1 byte per record. This keeps the caller's division
    // valid and still bounds its count by the bytes left.
    return size == 0 ? 1 : size;
}

} // namespace

bool BrelmPLYFormat::readListProperty(const std::string& body, std::size_t& offset,
                                      const BrelmPLYProperty& property, bool littleEndian,
                                      std::vector<std::int32_t>& values) const
{
    // Built per call, with the same swap rule as readBinary's reader.
    const BinaryBody reader{body, littleEndian != isLittleEndian()};
    std::size_t length = 0;
    if (!reader.readListLength(offset, property, length))
        return false;
    // Sized from the checked length, then filled in order; a failing item ends the call with the
    // later entries still 0.
    values.assign(length, 0);
    for (std::size_t i = 0; i < length; ++i) {
        double raw = 0.0;
        // Items pass through toInt32, so a float index of 2.9 becomes 2 and a uint above
        // 2147483647 fails the face.
        if (!reader.readScalar(offset, property.itemType, raw) || !toInt32(raw, values[i]))
            return false;
    }
    return true;
}

bool BrelmPLYFormat::readBinary(const std::string& body, const BrelmPLYHeader& header,
                                std::vector<BrelmPoint3D>& points, std::vector<BrelmVector3D>& normals,
                                std::vector<std::vector<std::int32_t>>& faces)
{
    // Every non-ASCII format reaches here; binary_big_endian is the only other value, so it is
    // read big-endian.
    const bool littleEndian = header.format == PLY_BINARY_LITTLE_ENDIAN;
    const BinaryBody reader{body, littleEndian != isLittleEndian()};
    std::size_t offset = 0;

    for (const BrelmPLYElement& element : header.elements) {
        const bool isVertex = element.name == "vertex";
        const bool isFace = element.name == "face";
        // The error text is chosen once per element, so every failure within it reports the same
        // message.
        const std::string shortBody = isVertex ? std::string(kVertexReadFailed)
            : isFace ? std::string(kFaceReadFailed)
                     : "读取PLY元素数据失败: " + element.name;
        // readPLY refuses negative counts before calling this, so the cast does not wrap.
        const std::size_t count = static_cast<std::size_t>(element.count);
        // The declared count must fit in what is left of the body before anything is sized.
        if (count > (body.size() - offset) / minimumRecordSize(element)) {
            setError(shortBody);
            return false;
        }

        if (isVertex) {
            const bool withNormals = elementHasNormals(element);
            // A later element named vertex replaces the points rather than appending to them.
            points.assign(count, BrelmPoint3D());
            if (withNormals)
                normals.assign(count, BrelmVector3D());
            for (std::size_t record = 0; record < count; ++record) {
                // Start values: the position at the origin and the normal (0, 1, 0), kept for any
                // component the element does not declare.
                double values[6] = {0.0, 0.0, 0.0, 0.0, 1.0, 0.0};
                for (const BrelmPLYProperty& property : element.properties) {
                    // List properties never fill a slot, even one named x; they are stepped over
                    // by their declared layout.
                    const int slot = property.isList ? -1 : vertexSlot(property.name);
                    bool ok = true;
                    if (slot >= 0)
                        ok = reader.readScalar(offset, property.type, values[slot]);
                    else
                        ok = reader.skipProperty(offset, property);
                    if (!ok) {
                        setError(shortBody);
                        return false;
                    }
                }
                points[record] = BrelmPoint3D(values[0], values[1], values[2]);
                if (withNormals)
                    normals[record] = BrelmVector3D(values[3], values[4], values[5]);
            }
        } else if (isFace) {
            faces.assign(count, std::vector<std::int32_t>());
            for (std::size_t record = 0; record < count; ++record) {
                for (const BrelmPLYProperty& property : element.properties) {
                    bool ok = true;
                    // Only vertex_indices lists fill the face. Every other property is stepped
                    // over so the offset stays on record boundaries.
                    if (property.isList && property.name == "vertex_indices")
                        ok = readListProperty(body, offset, property, littleEndian, faces[record]);
                    else
                        ok = reader.skipProperty(offset, property);
                    if (!ok) {
                        setError(shortBody);
                        return false;
                    }
                }
            }
        } else {
            // Other elements are read only to move the offset past them, so later vertex or face
            // elements are found at the right bytes.
            for (std::size_t record = 0; record < count; ++record) {
                for (const BrelmPLYProperty& property : element.properties) {
                    if (!reader.skipProperty(offset, property)) {
                        setError(shortBody);
                        return false;
                    }
                }
            }
        }
    }
    // Bytes left after the last element are ignored.
    return true;
}

bool BrelmPLYFormat::readASCII(const std::string& body, const BrelmPLYHeader& header,
                               std::vector<BrelmPoint3D>& points, std::vector<BrelmVector3D>& normals,
                               std::vector<std::vector<std::int32_t>>& faces)
{
    // Each record is one line, and its tokens follow the declared property order.
    brelm_format::TextCursor cursor(body);
    // The number of unread lines, used to refuse a declared count before any vector is sized by
    // it.
    std::size_t linesLeft = countLines(body);
    std::string_view line;

    for (const BrelmPLYElement& element : header.elements) {
        const std::size_t count = static_cast<std::size_t>(element.count);
        if (element.name == "vertex") {
            // The count must fit in the unread lines, which keeps points.assign bounded by the
            // body.
            if (count > linesLeft) {
                setError(kVertexReadFailed);
                return false;
            }
            const bool withNormals = elementHasNormals(element);
            points.assign(count, BrelmPoint3D());
            if (withNormals)
                normals.assign(count, BrelmVector3D());
            for (std::size_t record = 0; record < count; ++record) {
                cursor.readLine(line);
                --linesLeft;
                double values[6] = {0.0, 0.0, 0.0, 0.0, 1.0, 0.0};
                std::string_view rest = line;
                for (const BrelmPLYProperty& property : element.properties) {
                    if (property.isList) {
                        // A list spans its length token and that many items.
                        int length = 0;
                        // An unreadable or negative length ends the line; later properties keep
                        // their start values.
                        if (!brelm_format::scanInt(rest, length) || length < 0)
                            break;
                        std::string_view ignored;
                        // The loop body is empty because the condition itself consumes up to
                        // length tokens.
                        for (int i = 0; i < length && brelm_format::scanToken(rest, ignored); ++i) {
                        }
                        continue;
                    }
                    const int slot = vertexSlot(property.name);
                    if (slot < 0) {
                        std::string_view ignored;
                        // A property without a slot consumes one token.
                        brelm_format::scanToken(rest, ignored);
                        continue;
                    }
                    // For example, "1 2" for x, y, z gives the point (1, 2, 0), since z keeps its
                    // start value.
                    if (brelm_format::trimView(rest).empty())
                        break; // missing: the component keeps its start value
                    double value = 0.0;
                    // A token that is not a number sets that component to 0 and ends the line.
                    if (!brelm_format::scanDouble(rest, value)) {
                        values[slot] = 0.0;
                        break;
                    }
                    values[slot] = value;
                }
                points[record] = BrelmPoint3D(values[0], values[1], values[2]);
                if (withNormals)
                    normals[record] = BrelmVector3D(values[3], values[4], values[5]);
            }
        } else if (element.name == "face") {
            if (count > linesLeft) {
                setError(kFaceReadFailed);
                return false;
            }
            const BrelmPLYProperty* indexList = faceIndexList(element);
            // Only a uchar count limits lengths to 255. With any other count type the length is
            // bounded by the remaining text alone.
            const bool byteCount = indexList != nullptr && indexList->countType == PLY_UCHAR;
            faces.assign(count, std::vector<std::int32_t>());
            for (std::size_t record = 0; record < count; ++record) {
                cursor.readLine(line);
                --linesLeft;
                std::string_view rest = line;
                int length = 0;
                // If the length token is missing or unreadable, length stays 0 and the face is
                // empty.
                brelm_format::scanInt(rest, length);
                // Missing indices read as 0, but the length must still be one the file can
                // hold and its declared count type can express.
                if (length < 0 || (byteCount && length > 255)
                    || static_cast<std::size_t>(length) > line.size() + cursor.remainingBytes()) {
                    setError(kFaceReadFailed);
                    return false;
                }
                // For example, "3 4 5" gives the face {4, 5, 0}: three entries are allocated and
                // the missing third stays 0.
                std::vector<std::int32_t>& face = faces[record];
                face.assign(static_cast<std::size_t>(length), 0);
                for (int i = 0; i < length; ++i) {
                    int index = 0;
                    // A token that is not an integer ends the face, leaving the rest of its
                    // entries at 0.
                    if (!brelm_format::scanInt(rest, index))
                        break;
                    face[static_cast<std::size_t>(i)] = index;
                }
            }
        } else {
            // Other elements skip one line per record; running out of lines here is not an error.
            for (std::size_t record = 0; record < count && cursor.readLine(line); ++record)
                --linesLeft;
        }
    }
    return true;
}

bool BrelmPLYFormat::readPLY(const std::string& path, std::vector<BrelmPoint3D>& points,
                             std::vector<BrelmVector3D>& normals,
                             std::vector<std::vector<std::int32_t>>& faces)
{
    // Timing starts before the file is opened, so elapsedSeconds covers both header and body.
    startTimer();
    // Outputs are cleared first, so they never carry data from a previous call.
    points.clear();
    normals.clear();
    faces.clear();
    try {
        std::ifstream in;
        // Opened in binary mode so that a binary body reaches the parser byte for byte, without
        // newline translation.
        if (!brelm_format::openInput(path, in, std::ios::binary)) {
            setError("无法打开文件: " + path);
            return false;
        }
        BrelmPLYHeader header;
        if (!readHeaderFrom(in, header)) {
            setError("读取PLY头信息失败");
            return false;
        }
        for (const BrelmPLYElement& element : header.elements) {
            // Negative counts, including the -1 set for numbers beyond int's range, are refused
            // here, so the size_t casts in the body readers never wrap.
            if (element.count < 0) {
                setError("PLY元素数量无效: " + element.name);
                return false;
            }
        }
        std::string body;
        // If the header read reached end of file the body stays empty. Otherwise the rest is read
        // in 64 KiB blocks, with gcount() giving the size of the last partial block.
        if (in.good()) {
            char buffer[1 << 16];
            while (in) {
                in.read(buffer, sizeof(buffer));
                body.append(buffer, static_cast<std::size_t>(in.gcount()));
            }
        }
        in.close();

        // Both binary byte orders go to readBinary; only an ASCII header uses the text reader.
        const bool ok = header.format != PLY_ASCII ? readBinary(body, header, points, normals, faces)
                                                   : readASCII(body, header, points, normals, faces);
        // Statistics are recorded after a failed body too, from whatever the readers had filled.
        m_statistics.vertexCount = static_cast<std::uint32_t>(points.size());
        m_statistics.faceCount = static_cast<std::uint32_t>(faces.size());
        m_statistics.hasNormals = !normals.empty();
        m_statistics.elapsedSeconds = stopTimer();
        if (ok)
            logMessage("成功读取PLY文件: " + path);
        return ok;
    } catch (const std::bad_alloc&) {
        points.clear();
        normals.clear();
        faces.clear();
        setError("内存不足，无法读取PLY文件");
        return false;
    } catch (const std::exception& error) {
        points.clear();
        normals.clear();
        faces.clear();
        setError(std::string("读取PLY文件失败: ") + error.what());
        return false;
    }
}

bool BrelmPLYFormat::quickReadPointCloud(const std::string& path, std::vector<BrelmPoint3D>& points)
{
    // Normals and faces are read into locals and then dropped.
    std::vector<BrelmVector3D> normals;
    std::vector<std::vector<std::int32_t>> faces;
    return readPLY(path, points, normals, faces);
}

namespace {

// Binary values go through a small staging buffer; the stream is buffered anyway, this
// only saves the per-value call overhead.
class BinaryWriter {
public:
    BinaryWriter(std::ofstream& out, bool swap) : m_out(out), m_swap(swap) {}
    // Flushing on destruction hands the buffered bytes to the stream when the writer leaves scope;
    // writeBinary relies on this for the order of its output.
    ~BinaryWriter() { flush(); }

    void put(const void* value, std::size_t size)
    {
        unsigned char bytes[8];
        // size is at most 8, the largest type written.
        std::memcpy(bytes, value, size);
        // The same reversal as swapBytes, applied when the requested byte order is not the host's.
        if (m_swap) {
            for (std::size_t i = 0, j = size - 1; i < j; ++i, --j) {
                const unsigned char tmp = bytes[i];
                bytes[i] = bytes[j];
                bytes[j] = tmp;
            }
        }
        m_buffer.append(reinterpret_cast<const char*>(bytes), size);
        // Flushes at 64 KiB, so the buffer never grows much beyond that.
        if (m_buffer.size() >= (1u << 16))
            flush();
    }

    // One value in a declared type (values are in range by the caller's checks).
    void putAs(BrelmPLYDataType type, double value)
    {
        // Each case narrows the double to the declared type; PLY_DOUBLE writes it unchanged.
        switch (type) {
        case PLY_CHAR: { const std::int8_t v = static_cast<std::int8_t>(value); put(&v, 1); break; }
        case PLY_UCHAR: { const std::uint8_t v = static_cast<std::uint8_t>(value); put(&v, 1); break; }
        case PLY_SHORT: { const std::int16_t v = static_cast<std::int16_t>(value); put(&v, 2); break; }
        case PLY_USHORT: { const std::uint16_t v = static_cast<std::uint16_t>(value); put(&v, 2); break; }
        case PLY_INT: { const std::int32_t v = static_cast<std::int32_t>(value); put(&v, 4); break; }
        // Goes through a signed 64-bit value first, so -1 becomes 4294967295 rather than an
        // out-of-range double-to-unsigned conversion.
        case PLY_UINT: { const std::uint32_t v = static_cast<std::uint32_t>(static_cast<std::int64_t>(value)); put(&v, 4); break; }
        case PLY_FLOAT: { const float v = static_cast<float>(value); put(&v, 4); break; }
        case PLY_DOUBLE: put(&value, 8); break;
        }
    }

    void flush()
    {
        if (!m_buffer.empty()) {
            m_out.write(m_buffer.data(), static_cast<std::streamsize>(m_buffer.size()));
            m_buffer.clear();
        }
    }

private:
    std::ofstream& m_out;
    bool m_swap;
    std::string m_buffer;
};

BrelmPLYProperty faceIndexProperty()
{
    // This is the layout writePLY declares for faces: a uchar count followed by int indices, hence
    // its 255-vertex limit.
    BrelmPLYProperty property;
    property.name = "vertex_indices";
    property.isList = true;
    property.countType = PLY_UCHAR;
    property.itemType = PLY_INT;
    return property;
}

} // namespace

void BrelmPLYFormat::writeListProperty(std::ofstream& out, const std::vector<std::int32_t>& values,
                                       const BrelmPLYProperty& property, bool littleEndian)
{
    // One writer per list, flushed when this method returns, so each face's bytes reach the stream
    // in order.
    BinaryWriter writer(out, littleEndian != isLittleEndian());
    // The size is at most 255 because of writePLY's check, so it fits the uchar count.
    writer.putAs(property.countType, static_cast<double>(values.size()));
    for (std::int32_t value : values)
        writer.putAs(property.itemType, static_cast<double>(value));
}

bool BrelmPLYFormat::writeASCII(std::ofstream& out, const std::vector<BrelmPoint3D>& points,
                                const std::vector<BrelmVector3D>& normals,
                                const std::vector<std::vector<std::int32_t>>& faces)
{
    // Normals are written only when there is exactly one per point. Otherwise vertex lines carry
    // just x y z, matching the header that writePLY built.
    const bool withNormals = !normals.empty() && normals.size() == points.size();
    brelm_format::ChunkedText chunks(out);
    std::string& text = chunks.text();
    // One line per point, such as "1 2.5 -3", then one line per face with its length first, such
    // as "3 0 1 2".
    for (std::size_t i = 0; i < points.size(); ++i) {
        const BrelmPoint3D& p = points[i];
        brelm_format::appendDouble(text, p.getX());
        text += ' ';
        brelm_format::appendDouble(text, p.getY());
        text += ' ';
        brelm_format::appendDouble(text, p.getZ());
        if (withNormals) {
            const BrelmVector3D& n = normals[i];
            text += ' ';
            brelm_format::appendDouble(text, n.x());
            text += ' ';
            brelm_format::appendDouble(text, n.y());
            text += ' ';
            brelm_format::appendDouble(text, n.z());
        }
        chunks.line();
    }
    for (const std::vector<std::int32_t>& face : faces) {
        brelm_format::appendInt(text, static_cast<long long>(face.size()));
        for (std::int32_t index : face) {
            text += ' ';
            brelm_format::appendInt(text, index);
        }
        chunks.line();
    }
    chunks.flush();
    return out.good();
}

bool BrelmPLYFormat::writeBinary(std::ofstream& out, const std::vector<BrelmPoint3D>& points,
                                 const std::vector<BrelmVector3D>& normals,
                                 const std::vector<std::vector<std::int32_t>>& faces, bool littleEndian)
{
    const bool withNormals = !normals.empty() && normals.size() == points.size();
    {
        // Scoped so this writer is destroyed, and its buffer flushed, before the face lists go out
        // through their own writers. Without the scope, face bytes would land before the last
        // vertex bytes.
        BinaryWriter writer(out, littleEndian != isLittleEndian());
        for (std::size_t i = 0; i < points.size(); ++i) {
            // Each coordinate is stored as a 4-byte float, so precision beyond float's is lost.
            writer.putAs(PLY_FLOAT, points[i].getX());
            writer.putAs(PLY_FLOAT, points[i].getY());
            writer.putAs(PLY_FLOAT, points[i].getZ());
            if (withNormals) {
                writer.putAs(PLY_FLOAT, normals[i].x());
                writer.putAs(PLY_FLOAT, normals[i].y());
                writer.putAs(PLY_FLOAT, normals[i].z());
            }
        }
    }
    const BrelmPLYProperty indexList = faceIndexProperty();
    for (const std::vector<std::int32_t>& face : faces)
        writeListProperty(out, face, indexList, littleEndian);
    return out.good();
}

bool BrelmPLYFormat::writePLY(const std::string& path, const std::vector<BrelmPoint3D>& points,
                              const std::vector<BrelmVector3D>& normals,
                              const std::vector<std::vector<std::int32_t>>& faces,
                              BrelmPLYFormatType format)
{
    startTimer();
    // Checked before the file is opened, so an unsupported format creates no file.
    if (format != PLY_ASCII && format != PLY_BINARY_LITTLE_ENDIAN && format != PLY_BINARY_BIG_ENDIAN) {
        setError("不支持的PLY格式");
        return false;
    }
    // The face list's length is declared as uchar, so a longer face cannot be written.
    for (const std::vector<std::int32_t>& face : faces) {
        if (face.size() > 255) {
            setError(kFaceTooLarge);
            return false;
        }
    }
    try {
        std::ofstream out;
        // Text mode for ASCII, and binary mode otherwise so that no byte is translated.
        if (!brelm_format::openOutput(path, out,
                                      format == PLY_ASCII ? std::ios::out : std::ios::out | std::ios::binary)) {
            setError("无法创建文件: " + path);
            return false;
        }

        const bool withNormals = !normals.empty() && normals.size() == points.size();
        BrelmPLYHeader header;
        header.format = format;
        header.version = PLY_VERSION;
        BrelmPLYElement vertex;
        vertex.name = "vertex";
        vertex.count = static_cast<std::int32_t>(points.size());
        // Adds x, y, z and stops there unless normals are written. This gives 3 or 6 float
        // properties, in the same order the body writers use.
        for (const char* name : {"x", "y", "z", "nx", "ny", "nz"}) {
            if (vertex.properties.size() == 3 && !withNormals)
                break;
            BrelmPLYProperty property;
            property.name = name;
            property.type = PLY_FLOAT;
            vertex.properties.push_back(property);
        }
        header.elements.push_back(vertex);
        // With no faces the header declares only the vertex element.
        if (!faces.empty()) {
            BrelmPLYElement face;
            face.name = "face";
            face.count = static_cast<std::int32_t>(faces.size());
            face.properties.push_back(faceIndexProperty());
            header.elements.push_back(face);
        }

        // The body is written only if the header went out intact.
        bool ok = writeHeader(out, header);
        if (ok) {
            ok = format == PLY_ASCII ? writeASCII(out, points, normals, faces)
                                     : writeBinary(out, points, normals, faces,
                                                   format == PLY_BINARY_LITTLE_ENDIAN);
        }
        // Closed in any case; a full disk shows only once the buffered bytes are handed over.
        const bool finished = brelm_format::finishOutput(out);
        ok = ok && finished;

        m_statistics.vertexCount = static_cast<std::uint32_t>(points.size());
        m_statistics.faceCount = static_cast<std::uint32_t>(faces.size());
        m_statistics.hasNormals = !normals.empty();
        m_statistics.elapsedSeconds = stopTimer();
        if (!ok) {
            setError("写入PLY文件失败: " + path);
            return false;
        }
        logMessage("成功写入PLY文件: " + path);
        return true;
    } catch (const std::bad_alloc&) {
        setError("内存不足，无法写入PLY文件");
        return false;
    }
}

bool BrelmPLYFormat::quickWritePointCloud(const std::string& path, const std::vector<BrelmPoint3D>& points,
                                          BrelmPLYFormatType format)
{
    // Produces a vertex element of x, y, z only and no face element.
    return writePLY(path, points, std::vector<BrelmVector3D>(), std::vector<std::vector<std::int32_t>>(),
                    format);
}
