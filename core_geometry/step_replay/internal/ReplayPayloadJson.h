#pragma once
// JSON objects of the replay payload records: compact, members in a fixed order and always
// present, numbers exact (they read back to the same doubles). The replay codec reads these
// objects back into kernel geometry, so keys and value forms are binding.

#include "ReplayPayloadTypes.h"

#include <string>
#include <vector>

namespace ovra_step_replay {

std::string CurvePayloadToJson(const Ovra::ReplayCurvePayload& curve);
std::string PcurvePayloadToJson(const Ovra::ReplayPcurvePayload& curve);
std::string SurfacePayloadToJson(const Ovra::ReplaySurfacePayload& surface);
std::string FaceTrimPayloadToJson(const Ovra::ReplayFaceTrimPayload& trim);
std::string FacePayloadToJson(const Ovra::ReplayFacePayload& face);
std::string ShellPayloadToJson(const Ovra::ReplayShellPayload& shell);
std::string SolidPayloadToJson(const Ovra::ReplaySolidPayload& solid);

// [{"x":..,"y":..,"z":..},...] appended to `out`.
void PointListToJson(std::string& out, const std::vector<Ovra::ReplayPoint3d>& points);

} // namespace ovra_step_replay
