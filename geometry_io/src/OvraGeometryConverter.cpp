// Geometry record header, the shared build-and-cache step and the spline builder.
#include "OvraGeometryConverter.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Standard_Failure.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TopoDS_Edge.hxx>

#include <cctype>
#include <climits>

namespace ovra {

// Skips the type word, whatever it is, then requires a "$" and an integer; for "cone-surface $12
// ..." id becomes 12 and pos stops just after the digits. A missing "$" gives false.
bool OvraGeometryConverter::parseGeometryHeader(const std::string& record, std::size_t& pos, int& id)
{
    skipWhitespace(record, pos);
    while (pos < record.size() && !std::isspace(static_cast<unsigned char>(record[pos])))
        ++pos;
    skipWhitespace(record, pos);
    if (pos >= record.size() || record[pos] != '$')
        return false;
    ++pos;
    return parseInteger(record, pos, id);
}

TopoDS_Shape OvraGeometryConverter::cacheBuilt(int id, const TopoDS_Shape& shape)
{
    // A null shape is never stored, so a failed build leaves whatever the cache already held under
    // id.
    if (!shape.IsNull())
        storeShape(id, shape);
    return shape;
}

// Reads the header and every number after it, and calls make only when at least needed numbers
// were found; any extra numbers are passed along too. A shortfall, or a Standard_Failure thrown by
// make, gives a null shape and caches nothing.
TopoDS_Shape OvraGeometryConverter::buildFromNumbers(const std::string& record, std::size_t& pos,
                                                     std::size_t needed, ShapeMaker make)
{
    int id = 0;
    std::vector<double> numbers;
    if (!parseGeometryHeader(record, pos, id) || !parseNumbers(record, pos, numbers) || numbers.size() < needed)
        return TopoDS_Shape();
    try {
        return cacheBuilt(id, make(numbers));
    } catch (const Standard_Failure&) {
        // OpenCASCADE refused the values (a zero direction, a negative radius, ...).
        return TopoDS_Shape();
    }
}

bool OvraGeometryConverter::parseSplineData(const std::string& record, std::size_t& pos,
                                            std::vector<gp_Pnt>& poles, std::vector<double>& knots,
                                            int& degree)
{
    // The numbers are laid out as degree, knot count, pole count, then the knots, then the poles
    // as x y z triples.
    std::vector<double> numbers;
    if (!parseNumbers(record, pos, numbers) || numbers.size() < 3)
        return false;
    // The counts come from the file: they are checked before use and never size anything
    // beyond the numbers actually present.
    int counts[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        // The negated test also rejects NaN; a fraction such as 2.7 is truncated to 2.
        if (!(numbers[i] >= 0.0 && numbers[i] <= static_cast<double>(INT_MAX)))
            return false;
        counts[i] = static_cast<int>(numbers[i]);
    }
    degree = counts[0];

    std::size_t next = 3;
    // Example: 7 numbers with counts {3, 10, 2} leave 4 values, so knotCount is min(10, 4) = 4 and
    // next becomes 7. No numbers remain, so poleCount is 0 and the function returns false.
    const std::size_t knotCount = std::min<std::size_t>(static_cast<std::size_t>(counts[1]), numbers.size() - next);
    knots.assign(numbers.begin() + next, numbers.begin() + next + knotCount);
    next += knotCount;

    // The division drops a trailing partial triple: 7 leftover numbers give at most 2 poles.
    const std::size_t poleCount = std::min<std::size_t>(static_cast<std::size_t>(counts[2]), (numbers.size() - next) / 3);
    poles.clear();
    poles.reserve(poleCount);
    for (std::size_t i = 0; i < poleCount; ++i, next += 3)
        poles.emplace_back(numbers[next], numbers[next + 1], numbers[next + 2]);
    // The degree is not compared with the knot and pole counts here; a mismatch is left to the
    // curve constructor, whose Standard_Failure the caller catches.
    return !knots.empty() && !poles.empty();
}

TopoDS_Shape OvraGeometryConverter::buildSplineCurve(const std::string& record, std::size_t& pos)
{
    int id = 0;
    int degree = 0;
    std::vector<gp_Pnt> poles;
    std::vector<double> knots;
    if (!parseGeometryHeader(record, pos, id) || !parseSplineData(record, pos, poles, knots, degree))
        return TopoDS_Shape();
    try {
        // These arrays are 1-based, so vector index i goes to array index i + 1.
        TColgp_Array1OfPnt poleArray(1, static_cast<int>(poles.size()));
        for (int i = 0; i < poleArray.Length(); ++i)
            poleArray.SetValue(i + 1, poles[static_cast<std::size_t>(i)]);
        TColStd_Array1OfReal knotArray(1, static_cast<int>(knots.size()));
        for (int i = 0; i < knotArray.Length(); ++i)
            knotArray.SetValue(i + 1, knots[static_cast<std::size_t>(i)]);
        // Every knot is listed once in the dialect.
        TColStd_Array1OfInteger multiplicities(1, knotArray.Length());
        // With every multiplicity 1, a non-periodic curve needs poles + degree + 1 knots; for
        // example, 4 poles of degree 3 need 8 knots.
        multiplicities.Init(1);
        Handle(Geom_BSplineCurve) curve =
            new Geom_BSplineCurve(poleArray, knotArray, multiplicities, degree, Standard_False);
        // The edge spans the curve's whole parameter range and is cached under the record id.
        return cacheBuilt(id, BRepBuilderAPI_MakeEdge(curve).Edge());
    } catch (const Standard_Failure&) {
        // A kernel refusal gives a null shape and sets no error text.
        return TopoDS_Shape();
    }
}

} // namespace ovra
