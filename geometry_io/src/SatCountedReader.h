#pragma once
// SAT text as version-7 writers produce it: a header of counted strings and no tag line,
// records numbered by their position, each with an attribute pointer and a history index
// before its own fields. The records are read whole, then each body is built from its
// topology down: faces bounded by their loops, a solid from each closed shell, the body's
// transform applied. A body that cannot be built that way is refused with the record that
// stops it, never returned in part.

#include "SatLineReader.h"

#include <TopoDS_Shape.hxx>

#include <istream>
#include <string>

namespace ovra::sat {

// Whether the stream's second significant line is made of counted strings ("@33 ..."), the
// mark of this form; the stream is rewound to its start either way.
bool hasCountedHeader(std::istream& in);

// Reads the header and the data section. The result is a compound with one shape per body (a
// solid, a compound of solids, or a shell where a shell is open); null with the reason in
// error when the file or a body cannot be read whole. warning receives a problem the result
// is returned despite (an end marker missing after complete records).
TopoDS_Shape readCountedSat(std::istream& in, SatHeader& header, std::string& error, std::string& warning);

} // namespace ovra::sat
