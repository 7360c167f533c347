#pragma once
// JSON members that plan steps, contract commands and command requests share, and the header
// that contracts and request bundles share.

#include "ReplayJsonText.h"

#include <string>

namespace ovra_step_replay {

// From "kind" to "resultKey": what a step and the request made from it both carry after their
// own id.
template <typename Step>
void AppendStepCommandMembers(std::string& out, const Step& s)
{
    AppendKey(out, "kind");
    AppendJsonString(out, s.kind);
    AppendKey(out, "scope");
    AppendJsonString(out, s.scope);
    AppendKey(out, "entityId");
    AppendUnsigned(out, s.entityId);
    AppendKey(out, "contractName");
    AppendJsonString(out, s.contractName);
    AppendKey(out, "commandName");
    AppendJsonString(out, s.commandName);
    AppendKey(out, "targetKind");
    AppendJsonString(out, s.targetKind);
    AppendKey(out, "resultKey");
    AppendJsonString(out, s.resultKey);
}

// From "dependsOn" to "apiCandidates": the step's waits, its six id lists and its operations.
template <typename Step>
void AppendStepInputMembers(std::string& out, const Step& s)
{
    AppendKey(out, "dependsOn");
    AppendIdList(out, s.dependsOn);
    AppendKey(out, "faceIds");
    AppendIdList(out, s.faceIds);
    AppendKey(out, "shellIds");
    AppendIdList(out, s.shellIds);
    AppendKey(out, "solidIds");
    AppendIdList(out, s.solidIds);
    AppendKey(out, "supportFaceIds");
    AppendIdList(out, s.supportFaceIds);
    AppendKey(out, "capFaceIds");
    AppendIdList(out, s.capFaceIds);
    AppendKey(out, "trimmedFaceIds");
    AppendIdList(out, s.trimmedFaceIds);
    AppendKey(out, "apiCandidates");
    AppendStringList(out, s.apiCandidates);
}

// Scope, entity id, contract name and both strategies, opening the object.
template <typename Bundle>
void AppendBundleHeader(std::string& out, const Bundle& b)
{
    out += '{';
    AppendKey(out, "scope", true);
    AppendJsonString(out, b.scope);
    AppendKey(out, "entityId");
    AppendUnsigned(out, b.entityId);
    AppendKey(out, "contractName");
    AppendJsonString(out, b.contractName);
    AppendKey(out, "primaryStrategy");
    AppendJsonString(out, b.primaryStrategy);
    AppendKey(out, "semanticStrategy");
    AppendJsonString(out, b.semanticStrategy);
}

} // namespace ovra_step_replay
