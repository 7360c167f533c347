#pragma once
// Feature recognition over a replay IR summary: fixed counting rules with fixed confidences
// that propose how single faces, regions of adjacent faces of one surface kind, shells and
// solids could be rebuilt. Works on the summary's ids and kinds alone.

#include "StepReplayIR.h"
#include "ovra_core_geometry_export.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Ovra {

struct ReplayFeatureCandidate
{
    std::string kind;
    // Between 0 and 1.
    double confidence = 0.0;
    std::vector<std::uint64_t> faceIds;
    std::vector<std::uint64_t> surfaceIds;
    std::vector<std::uint64_t> shellIds;
    std::vector<std::uint64_t> solidIds;
    // Solid candidates: the faces carrying the side geometry (freeform, extrusion and
    // revolution-type faces) and the planar faces.
    std::vector<std::uint64_t> supportFaceIds;
    std::vector<std::uint64_t> capFaceIds;
    std::vector<std::uint64_t> trimmedFaceIds;
};

class OVRA_CORE_GEOMETRY_EXPORT StepFeatureRecognizer
{
public:
    // Face candidates, then region, shell and solid candidates, in summary order.
    std::vector<ReplayFeatureCandidate> RecognizeSummaryCandidates(const ReplayIRSummary& summary) const;
};

// One line of JSON: an array of candidate objects, confidences with six significant digits.
OVRA_CORE_GEOMETRY_EXPORT std::string ToJson(const std::vector<ReplayFeatureCandidate>& candidates);

} // namespace Ovra
