// Medit solution files: reading, validating and writing per-vertex scalars and tensors.
#include "BrelmMesheditSolIO.h"

#include "BrelmMeshFormatText.h"

#include <fstream>
#include <limits>
#include <new>

using brelm_format::TextCursor;
using brelm_format::fail;

namespace {

// Computed wide: a dimension read from a file may be any 32-bit value.
long long valuesPerVertex(int solutionType, int dimension)
{
    if (solutionType == 1)
        return 1;
    const long long d = dimension;
    return d * (d + 1) / 2;
}

// The keyword alone takes its value from the next data line; the keyword followed by
// anything takes the trimmed remainder.
bool matchSolKeywordLine(TextCursor& cursor, const std::string& line, const std::string& keyword, std::string& value)
{
    // A line holding only the keyword reads its value from the next data line; if that read fails
    // the result is false and the line falls through to the later tests in the caller.
    if (line == keyword)
        return cursor.readDataLine(value);
    // Prefix match: "Dimension 3" gives the value "3", and a line such as "Dimension3" also
    // matches and gives "3".
    if (line.compare(0, keyword.size(), keyword) == 0) {
        value = brelm_format::trimCopy(line.substr(keyword.size()));
        return true;
    }
    return false;
}

void readSolText(TextCursor& cursor, BrelmMesheditSolData& data)
{
    bool seenVersion = false;
    bool seenDimension = false;
    bool seenValues = false;
    bool seenEnd = false;
    std::string line;
    bool more = cursor.readDataLine(line);
    while (more) {
        std::string value;
        // Sections may come in any order, and a repeated keyword overwrites the earlier value. Any
        // line not recognised stops the read.
        if (matchSolKeywordLine(cursor, line, "MeshVersionFormatted", value)) {
            if (!brelm_format::parseWholeInt(value, data.meshVersion))
                fail("MeshVersionFormatted 数值无效");
            seenVersion = true;
        } else if (matchSolKeywordLine(cursor, line, "Dimension", value)) {
            if (!brelm_format::parseWholeInt(value, data.dimension))
                fail("Dimension 数值无效");
            seenDimension = true;
        } else if (line == "SolAtVertices") {
            std::string countLine;
            // The section is a count line, then a type line of the form "1 <type>", then one line
            // of reals per vertex.
            if (!cursor.readDataLine(countLine))
                fail("SolAtVertices 缺少顶点数量");
            int count = 0;
            if (!brelm_format::parseWholeInt(countLine, count) || count < 0)
                fail("SolAtVertices 顶点数量无效");
            std::string typeLine;
            if (!cursor.readDataLine(typeLine))
                fail("SolAtVertices 缺少 type 定义行");
            std::string_view rest(typeLine);
            int fields = 0;
            int type = 0;
            if (!brelm_format::scanInt(rest, fields) || !brelm_format::scanInt(rest, type)
                || !brelm_format::trimView(rest).empty())
                fail("SolAtVertices type 定义行格式错误");
            if (fields != 1)
                fail("SolAtVertices 第二字段前缀必须为 1");
            if (type != 1 && type != 3)
                fail("当前 .sol 仅支持 type=1 或 type=3");
            data.solutionType = type;
            // Uses the dimension read so far. validate() at the end rechecks every row against the
            // final dimension and type.
            const long long expected = valuesPerVertex(type, data.dimension);
            // One data line per vertex: the count must fit in what is left of the file.
            if (static_cast<std::size_t>(count) > cursor.maxLinesLeft())
                fail("SolAtVertices 数据提前结束");
            // A repeated SolAtVertices section replaces the earlier rows rather than appending to
            // them.
            data.values.clear();
            // Reserved only after the line-count check, so the reservation is bounded by the
            // file's size.
            data.values.reserve(static_cast<std::size_t>(count));
            for (int i = 0; i < count; ++i) {
                std::string valueLine;
                if (!cursor.readDataLine(valueLine))
                    fail("SolAtVertices 数据提前结束");
                // Every real needs a character and a separator.
                if (expected < 0 || static_cast<unsigned long long>(expected) > (valueLine.size() + 1) / 2)
                    fail("SolAtVertices 单行实数个数与 type/dimension 不一致");
                // The bound above keeps expected under the line's length. A 5-character line such
                // as "1.5 2" allows at most (5+1)/2 = 3 reals, so a dimension-3 tensor row needing
                // 6 is refused before this reservation.
                std::vector<double> values;
                values.reserve(static_cast<std::size_t>(expected));
                std::string_view numbers(valueLine);
                double v = 0.0;
                // Scanning stops at the first token that does not parse as a double. Trailing text
                // therefore leaves the count short of expected, and the row is refused.
                while (brelm_format::scanDouble(numbers, v))
                    values.push_back(v);
                if (static_cast<long long>(values.size()) != expected)
                    fail("SolAtVertices 单行实数个数与 type/dimension 不一致");
                data.values.push_back(std::move(values));
            }
            seenValues = true;
        } else if (line == "End") {
            seenEnd = true;
            // Nothing after End is read.
            break;
        } else {
            fail("无法识别的 .sol section: " + line);
        }
        more = cursor.readDataLine(line);
    }
    // All four parts are required. A SolAtVertices section with a count of 0 still satisfies this
    // test.
    if (!(seenVersion && seenDimension && seenValues && seenEnd))
        fail(".sol 文件缺少必要 section");
    std::string error;
    // Final check of version (1 or 2), dimension (2 or 3), type, and the length of every row.
    if (!data.validate(&error))
        fail(error);
}

void fillReport(BrelmMesheditSolIOReport* report, const BrelmMesheditSolData& data)
{
    // A null report is allowed and simply skips filling.
    if (report == nullptr)
        return;
    report->meshVersion = data.meshVersion;
    report->dimension = data.dimension;
    report->vertexCount = static_cast<int>(data.values.size());
    report->solutionType = data.solutionType;
}

} // namespace

int BrelmMesheditSolData::valueCountPerVertex() const
{
    const long long count = valuesPerVertex(solutionType, dimension);
    // Clamped so that a huge dimension gives INT_MAX instead of wrapping. validate() rejects such
    // dimensions before it compares row sizes.
    if (count > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    return static_cast<int>(count);
}

bool BrelmMesheditSolData::validate(std::string* error) const
{
    // Each check returns through this lambda, so only the first failing check's text is stored.
    auto failWith = [error](const char* message) {
        if (error != nullptr)
            *error = message;
        return false;
    };
    if (meshVersion != 1 && meshVersion != 2)
        return failWith("MeshVersionFormatted 仅支持 1 或 2");
    if (dimension != 2 && dimension != 3)
        return failWith("Dimension 仅支持 2 或 3");
    if (solutionType != 1 && solutionType != 3)
        return failWith("SolAtVertices 仅支持 type=1 或 type=3");
    const std::size_t expected = static_cast<std::size_t>(valueCountPerVertex());
    // An empty values vector passes, so data with no vertices validates.
    for (const std::vector<double>& vertex : values) {
        if (vertex.size() != expected)
            return failWith("顶点值维度与 SolAtVertices type/dimension 不一致");
    }
    return true;
}

bool BrelmMesheditSolIO::readSol(const std::string& path, BrelmMesheditSolData& data, BrelmMesheditSolIOReport* report)
{
    // Both outputs are reset first, so a read never leaves values from an earlier call in them.
    data = BrelmMesheditSolData();
    if (report != nullptr)
        *report = BrelmMesheditSolIOReport();
    return brelm_format::runReported(report, "内存不足，无法读取 .sol 文件", [&] {
        std::string contents;
        // The whole file is loaded into memory, then parsed through a TextCursor over that text.
        if (brelm_format::loadFile(path, contents) != brelm_format::LoadResult::Ok)
            fail("无法打开 .sol 文件: " + path);
        TextCursor cursor(contents);
        readSolText(cursor, data);
        // The report is filled only after the text has passed every check, including validate().
        fillReport(report, data);
        return true;
    });
}

bool BrelmMesheditSolIO::writeSol(const std::string& path, const BrelmMesheditSolData& data,
                                  BrelmMesheditSolIOReport* report)
{
    if (report != nullptr)
        *report = BrelmMesheditSolIOReport();
    return brelm_format::runReported(report, "内存不足，无法写出 .sol 文件", [&] {
        std::string error;
        // Validated before the output is opened, so invalid data creates no file.
        if (!data.validate(&error))
            fail(error);
        std::ofstream out;
        if (!brelm_format::openOutput(path, out))
            fail("无法创建 .sol 文件: " + path);

        brelm_format::ChunkedText chunks(out);
        std::string& text = chunks.text();
        // Layout: the version, Dimension, SolAtVertices with its count and "1 <type>" line, one
        // line per vertex with values separated by single spaces, then End. readSolText reads this
        // same layout back.
        text += "MeshVersionFormatted ";
        brelm_format::appendInt(text, data.meshVersion);
        text += "\n\nDimension ";
        brelm_format::appendInt(text, data.dimension);
        text += "\n\nSolAtVertices\n";
        brelm_format::appendInt(text, static_cast<long long>(data.values.size()));
        text += "\n1 ";
        brelm_format::appendInt(text, data.solutionType);
        text += "\n\n";
        for (const std::vector<double>& vertex : data.values) {
            for (std::size_t i = 0; i < vertex.size(); ++i) {
                if (i > 0)
                    text += ' ';
                brelm_format::appendDouble(text, vertex[i]);
            }
            chunks.line();
        }
        text += "\nEnd\n";
        chunks.flush();
        // Its result decides success, so an error that only surfaces when output is finished still
        // fails the call.
        if (!brelm_format::finishOutput(out))
            fail(".sol 文件写出失败");
        fillReport(report, data);
        return true;
    });
}

bool BrelmMesheditSolIO::isLikelyMesheditSolFile(const std::string& path)
{
    std::ifstream in;
    if (!brelm_format::openInput(path, in))
        return false;
    std::string line;
    bool found = false;
    while (brelm_format::readDataLine(in, line)) {
        // Compares the first 20 characters, the length of "MeshVersionFormatted", so the keyword
        // followed by its value on the same line also matches.
        if (line.compare(0, 20, "MeshVersionFormatted") == 0) {
            found = true;
            break;
        }
    }
    if (!found)
        return false;
    // The search continues after the version line, so SolAtVertices must come after it. The file
    // is not otherwise parsed.
    while (brelm_format::readDataLine(in, line)) {
        if (line == "SolAtVertices")
            return true;
    }
    return false;
}
