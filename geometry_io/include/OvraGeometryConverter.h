#pragma once
// Builders of the SAT geometry records: surfaces become faces on the whole analytic surface,
// curves become edges on the whole curve. Each builder caches its shape under the record's id.

#include "OvraParserBase.h"

#include <gp_Pnt.hxx>

namespace ovra {

class OvraTopologyConverter;

class OVRA_GEOMETRY_IO_EXPORT OvraGeometryConverter : public OvraParserBase
{
public:
    // pos stands at the record's type word (or at blanks before it); a null shape when the
    // record lacks its id or numbers or OpenCASCADE refuses the values.
    TopoDS_Shape buildPlaneSurface(const std::string& record, std::size_t& pos);
    TopoDS_Shape buildCylinderSurface(const std::string& record, std::size_t& pos);
    TopoDS_Shape buildConeSurface(const std::string& record, std::size_t& pos);
    TopoDS_Shape buildSphereSurface(const std::string& record, std::size_t& pos);
    TopoDS_Shape buildTorusSurface(const std::string& record, std::size_t& pos);
    TopoDS_Shape buildStraightCurve(const std::string& record, std::size_t& pos);
    TopoDS_Shape buildCircleCurve(const std::string& record, std::size_t& pos);
    TopoDS_Shape buildEllipseCurve(const std::string& record, std::size_t& pos);
    TopoDS_Shape buildSplineCurve(const std::string& record, std::size_t& pos);

    // Passes the type word and reads the "$" id; pos is left after the id.
    bool parseGeometryHeader(const std::string& record, std::size_t& pos, int& id);
    // Degree, knot count and pole count, then the knots and the poles that are present.
    bool parseSplineData(const std::string& record, std::size_t& pos, std::vector<gp_Pnt>& poles,
                         std::vector<double>& knots, int& degree);

private:
    friend class OvraTopologyConverter;

    using ShapeMaker = TopoDS_Shape (*)(const std::vector<double>& numbers);
    // Reads the id and at least `needed` numbers, makes the shape and caches it.
    TopoDS_Shape buildFromNumbers(const std::string& record, std::size_t& pos, std::size_t needed,
                                  ShapeMaker make);
    TopoDS_Shape cacheBuilt(int id, const TopoDS_Shape& shape);
};

} // namespace ovra
