#include "ReplayScriptTemplate.h"

namespace ovra_step_replay {

// Every read of the bundle goes through get() with a default, so a bundle without a plan,
// payload, features or requests replays nothing of the missing part. Every call on the
// scripting object goes through _safe_call, so one failing method does not end the replay.
const char* const ReplayScriptBody = R"PY(def get_primary_strategy():
    bundle = get_bundle()
    plan = bundle.get("plan", {}) if isinstance(bundle, dict) else {}
    if not isinstance(plan, dict):
        return "generic_brep"
    return plan.get("primaryStrategy", "generic_brep")

def get_semantic_strategy():
    bundle = get_bundle()
    plan = bundle.get("plan", {}) if isinstance(bundle, dict) else {}
    if not isinstance(plan, dict):
        return "generic_brep"
    return plan.get("semanticStrategy") or plan.get("primaryStrategy") or "generic_brep"

def get_bundle():
    return REPLAY_BUNDLE

def debug_intermediates_enabled():
    return bool(globals().get("REPLAY_DEBUG_INTERMEDIATES", False))

def experimental_strategy_build_enabled():
    return bool(globals().get("REPLAY_EXPERIMENTAL_STRATEGY_BUILD", False))

def _collect_faces_from_payload(payload):
    faces = []
    if not isinstance(payload, dict):
        return faces
    if "faceId" in payload:
        faces.append(payload)
    for shell in payload.get("shells", []) or []:
        if isinstance(shell, dict):
            faces.extend(shell.get("faces", []) or [])
    faces.extend(payload.get("faces", []) or [])
    return faces

def _index_face_payloads(bundle):
    face_map = {}
    payload = bundle.get("payload", {}) if isinstance(bundle, dict) else {}
    for face in _collect_faces_from_payload(payload):
        if isinstance(face, dict) and face.get("faceId") is not None:
            face_map[face.get("faceId")] = face
    return face_map

def _collect_shells_from_payload(payload):
    if not isinstance(payload, dict):
        return []
    return payload.get("shells", []) or []

def _index_shell_payloads(bundle):
    shell_map = {}
    payload = bundle.get("payload", {}) if isinstance(bundle, dict) else {}
    for shell in _collect_shells_from_payload(payload):
        if isinstance(shell, dict) and shell.get("shellId") is not None:
            shell_map[shell.get("shellId")] = shell
    return shell_map

def _step_by_kind(bundle, kind):
    plan = bundle.get("plan", {}) if isinstance(bundle, dict) else {}
    if not isinstance(plan, dict):
        return {}
    for step in plan.get("steps", []) or []:
        if isinstance(step, dict) and step.get("kind") == kind:
            return step
    return {}

def _request_by_step_id(bundle, step_id):
    requests = bundle.get("commandRequests", {}) if isinstance(bundle, dict) else {}
    if not isinstance(requests, dict):
        return {}
    for request in requests.get("requests", []) or []:
        if isinstance(request, dict) and request.get("stepId") == step_id:
            return request
    return {}

def _request_or_step_value(request, step, key):
    if request and key in request:
        return request.get(key)
    if step:
        return step.get(key)
    return None

def _request_input_group_ids(request, name):
    for group in (request or {}).get("inputGroups", []) or []:
        if isinstance(group, dict) and group.get("name") == name:
            return group.get("ids", []) or []
    return []

def _lookup_faces(face_map, face_ids):
    return [face_map[face_id] for face_id in face_ids or [] if face_id in face_map]

def _lookup_shells(shell_map, shell_ids):
    return [shell_map[shell_id] for shell_id in shell_ids or [] if shell_id in shell_map]

def _collect_faces_from_shells(shells):
    faces = []
    for shell in shells or []:
        if isinstance(shell, dict):
            faces.extend(shell.get("faces", []) or [])
    return faces

def _safe_call(func, *args, **kwargs):
    try:
        return True, func(*args, **kwargs)
    except Exception as error:
        return False, error

def _default_replay_name(strategy, entity_id):
    names = {
        "sweep": "ReplaySweep",
        "loft": "ReplayLoft",
        "revolve": "ReplayRevolve",
        "boolean": "ReplayBoolean",
        "trimmed_freeform": "ReplayTrimmedFreeform",
    }
    name = names.get(strategy, "ReplaySolid")
    if entity_id is None or entity_id == 0:
        return name
    return "%s_%s" % (name, entity_id)

def _exact_brep_request(step, request):
    exact = dict(request) if request else {}
    bundle = get_bundle()
    plan = bundle.get("plan", {}) if isinstance(bundle, dict) else {}
    contract_name = (request or {}).get("contractName") or (step or {}).get("contractName")
    if not contract_name and isinstance(plan, dict):
        contract_name = plan.get("contractName")
    exact["contractName"] = contract_name
    exact["commandName"] = "BuildSolid"
    exact["apiCandidates"] = ["buildSolidFromReplay"]
    exact["bindings"] = [
        {"parameterName": "faces", "sourceKey": "faces", "fallbackSourceKeys": []},
        {"parameterName": "supportFaces", "sourceKey": "supportFaces", "fallbackSourceKeys": ["faces"]},
        {"parameterName": "capFaces", "sourceKey": "capFaces", "fallbackSourceKeys": ["faces"]},
        {"parameterName": "trimmedFaces", "sourceKey": "trimmedFaces", "fallbackSourceKeys": ["faces"]},
    ]
    exact["parameterKeys"] = ["faces", "supportFaces", "capFaces", "trimmedFaces"]
    return exact

def _build_exact_brep_solid(CAD, bundle, build_step, request, payload, strategy):
    exact_request = _exact_brep_request(build_step, request)
    command_payload = _command_payload_for_step(payload, build_step, exact_request)
    bundle_payload = bundle.get("payload", {}) if isinstance(bundle, dict) else {}
    exact_brep = bundle_payload.get("exactBrep") if isinstance(bundle_payload, dict) else None
    if exact_brep:
        command_payload["exactBrep"] = exact_brep
    command_payload["name"] = _default_replay_name(strategy, command_payload.get("entityId"))
    api_result = _call_step_plan(CAD, build_step, command_payload, exact_request)
    return exact_request, command_payload, api_result

def _call_strategy_api(CAD, api_name, payload):
    if not isinstance(api_name, str) or not api_name:
        return None
    method = getattr(CAD, api_name, None)
    if callable(method):
        ok, value = _safe_call(method, payload)
        result = {"api": api_name, "ok": ok}
        if ok:
            result["result"] = value
        else:
            result["error"] = str(value)
        return result
    execute = getattr(CAD, "executeCommand", None)
    if callable(execute):
        ok, value = _safe_call(execute, api_name, payload)
        result = {"api": "executeCommand", "command": api_name, "ok": ok}
        if ok:
            result["result"] = value
        else:
            result["error"] = str(value)
        return result
    return None

def _call_step_plan(CAD, step, payload, request=None):
    request = request or {}
    step = step or {}
    candidates = request.get("apiCandidates") or step.get("apiCandidates") or []
    for api_name in candidates:
        result = _call_strategy_api(CAD, api_name, payload)
        if result is not None:
            return result
    command_name = request.get("commandName") or step.get("commandName")
    if not command_name:
        return None
    return _call_strategy_api(CAD, command_name, payload)

def _command_payload_for_step(step_payload, step, request=None):
    request = request or {}
    step = step or {}
    step_payload = step_payload or {}
    bundle = get_bundle()
    plan = bundle.get("plan", {}) if isinstance(bundle, dict) else {}
    contract_name = _request_or_step_value(request, step, "contractName")
    if contract_name is None and isinstance(plan, dict):
        contract_name = plan.get("contractName")
    command_payload = {
        "schemaVersion": 1,
        "contractName": contract_name,
        "kind": request.get("kind", step_payload.get("kind")),
        "scope": request.get("scope", step_payload.get("scope")),
        "entityId": request.get("entityId", step_payload.get("entityId")),
        "targetKind": _request_or_step_value(request, step, "targetKind"),
        "resultKey": _request_or_step_value(request, step, "resultKey"),
        "groups": {
            "faces": step_payload.get("faces", []),
            "supportFaces": step_payload.get("supportFaces", []),
            "capFaces": step_payload.get("capFaces", []),
            "trimmedFaces": step_payload.get("trimmedFaces", []),
        },
        "inputGroups": request.get("inputGroups", []),
    }
    bindings = request.get("bindings") or []
    if bindings:
        for binding in bindings:
            if not isinstance(binding, dict):
                continue
            parameter_name = binding.get("parameterName")
            source_key = binding.get("sourceKey")
            value = None
            if parameter_name and source_key:
                candidate = step_payload.get(source_key)
                if candidate is not None and candidate != [] and candidate != {}:
                    value = candidate
                if value is None:
                    for fallback_key in binding.get("fallbackSourceKeys", []) or []:
                        candidate = step_payload.get(fallback_key)
                        if candidate is not None and candidate != [] and candidate != {}:
                            value = candidate
                            break
            if parameter_name and value is not None:
                command_payload[parameter_name] = value
        command_payload["bindings"] = bindings
        command_payload["apiCandidates"] = request.get("apiCandidates") or step.get("apiCandidates", [])
        return command_payload
    parameter_keys = step.get("parameterKeys") or []
    if not parameter_keys:
        merged = dict(command_payload)
        merged.update(step_payload)
        return merged
    for key in parameter_keys:
        if key in step_payload:
            command_payload[key] = step_payload[key]
    command_payload["parameterKeys"] = parameter_keys
    return command_payload

def _materialize_step_payload(bundle, step, request=None):
    request = request or {}
    step = step or {}
    face_map = _index_face_payloads(bundle)
    shell_map = _index_shell_payloads(bundle)
    payload = {}
    for key in ("scope", "entityId", "kind"):
        payload[key] = request.get(key) if key in request else step.get(key)
    for key in ("faceIds", "shellIds", "solidIds", "supportFaceIds", "capFaceIds", "trimmedFaceIds"):
        payload[key] = (request.get(key) if key in request else step.get(key, [])) or []
    payload["tags"] = request.get("tags") if "tags" in request else step.get("tags", [])
    payload["faces"] = _lookup_faces(face_map, payload["faceIds"])
    payload["shells"] = _lookup_shells(shell_map, payload["shellIds"])
    payload["supportFaces"] = _lookup_faces(face_map, payload["supportFaceIds"])
    payload["capFaces"] = _lookup_faces(face_map, payload["capFaceIds"])
    payload["trimmedFaces"] = _lookup_faces(face_map, payload["trimmedFaceIds"])
    for group in request.get("inputGroups", []) or []:
        if not isinstance(group, dict):
            continue
        name = group.get("name")
        if not name:
            continue
        ids = group.get("ids", []) or []
        payload[name + "Ids"] = ids
        payload[name] = _lookup_faces(face_map, ids)
    kind = payload.get("kind")
    if kind in ("extract_sweep_profiles", "extract_loft_sections"):
        payload["sections"] = payload["capFaces"]
    elif kind in ("extract_sweep_guides", "extract_loft_rails", "extract_revolve_axis"):
        payload["guides"] = payload["supportFaces"]
    elif kind == "extract_revolve_profile":
        payload["profileFaces"] = payload["faces"]
    elif kind == "partition_boolean_operands":
        payload["operands"] = payload["faces"]
    elif kind == "classify_boolean_roles":
        payload["cuts"] = payload["trimmedFaces"]
    elif kind == "extract_freeform_surface_sets":
        payload["surfaceSets"] = payload["supportFaces"] or payload["faces"]
    elif kind == "extract_trimmed_boundaries":
        payload["trimBoundaries"] = payload["trimmedFaces"]
    elif kind in ("sew_shell", "validate_shell"):
        if not payload["faces"]:
            payload["faces"] = _collect_faces_from_shells(payload["shells"])
    elif kind == "build_solid":
        if not payload["faces"]:
            payload["faces"] = _collect_faces_from_shells(payload["shells"])
        payload["sections"] = payload["capFaces"]
        payload["guides"] = payload["supportFaces"]
        payload["operands"] = payload["faces"]
        payload["cuts"] = payload["trimmedFaces"]
        payload["profileFaces"] = payload["capFaces"] or payload["faces"]
        payload["axisFaces"] = payload["supportFaces"]
    return payload

def _execute_plan_step(CAD, bundle, step):
    request = _request_by_step_id(bundle, step.get("id"))
    step_payload = _materialize_step_payload(bundle, step, request)
    command_payload = _command_payload_for_step(step_payload, step, request)
    api_result = _call_step_plan(CAD, step, command_payload, request)
    return {
        "kind": step.get("kind"),
        "entityId": step.get("entityId"),
        "request": request,
        "payload": step_payload,
        "commandPayload": command_payload,
        "apiResult": api_result,
    }

def replay_sweep(CAD, bundle):
    profile_step = _step_by_kind(bundle, "extract_sweep_profiles")
    guide_step = _step_by_kind(bundle, "extract_sweep_guides")
    build_step = _step_by_kind(bundle, "build_solid")
    request = _request_by_step_id(bundle, build_step.get("id"))
    payload = _materialize_step_payload(bundle, build_step, request)
    profile_payload = _materialize_step_payload(bundle, profile_step, _request_by_step_id(bundle, profile_step.get("id")))
    guide_payload = _materialize_step_payload(bundle, guide_step, _request_by_step_id(bundle, guide_step.get("id")))
    payload["profileFaceIds"] = payload.get("sectionsIds") or profile_payload.get("capFaceIds", [])
    payload["guideFaceIds"] = payload.get("guidesIds") or guide_payload.get("supportFaceIds", [])
    payload["guideFaces"] = payload.get("guides") or guide_payload.get("guides", [])
    payload["steps"] = [profile_payload, guide_payload]
    if experimental_strategy_build_enabled():
        used_request = request
        command_payload = _command_payload_for_step(payload, build_step, request)
        api_result = _call_step_plan(CAD, build_step, command_payload, request)
    else:
        used_request, command_payload, api_result = _build_exact_brep_solid(CAD, bundle, build_step, request, payload, "sweep")
    payload["request"] = used_request
    payload["commandPayload"] = command_payload
    payload["apiResult"] = api_result
    payload["strategy"] = "sweep"
    payload["executedStepIds"] = [step_id for step_id in (profile_step.get("id"), guide_step.get("id"), build_step.get("id")) if step_id is not None]
    return payload

def replay_loft(CAD, bundle):
    section_step = _step_by_kind(bundle, "extract_loft_sections")
    rail_step = _step_by_kind(bundle, "extract_loft_rails")
    build_step = _step_by_kind(bundle, "build_solid")
    request = _request_by_step_id(bundle, build_step.get("id"))
    payload = _materialize_step_payload(bundle, build_step, request)
    section_payload = _materialize_step_payload(bundle, section_step, _request_by_step_id(bundle, section_step.get("id")))
    rail_payload = _materialize_step_payload(bundle, rail_step, _request_by_step_id(bundle, rail_step.get("id")))
    payload["sectionFaceIds"] = payload.get("sectionsIds") or section_payload.get("capFaceIds", [])
    payload["railFaceIds"] = payload.get("guidesIds") or rail_payload.get("supportFaceIds", [])
    payload["sectionFaces"] = payload.get("sections") or section_payload.get("sections", [])
    payload["railFaces"] = payload.get("guides") or rail_payload.get("guides", [])
    payload["steps"] = [section_payload, rail_payload]
    if experimental_strategy_build_enabled():
        used_request = request
        command_payload = _command_payload_for_step(payload, build_step, request)
        api_result = _call_step_plan(CAD, build_step, command_payload, request)
    else:
        used_request, command_payload, api_result = _build_exact_brep_solid(CAD, bundle, build_step, request, payload, "loft")
    payload["request"] = used_request
    payload["commandPayload"] = command_payload
    payload["apiResult"] = api_result
    payload["strategy"] = "loft"
    payload["executedStepIds"] = [step_id for step_id in (section_step.get("id"), rail_step.get("id"), build_step.get("id")) if step_id is not None]
    return payload

def replay_revolve(CAD, bundle):
    axis_step = _step_by_kind(bundle, "extract_revolve_axis")
    profile_step = _step_by_kind(bundle, "extract_revolve_profile")
    build_step = _step_by_kind(bundle, "build_solid")
    request = _request_by_step_id(bundle, build_step.get("id"))
    payload = _materialize_step_payload(bundle, build_step, request)
    axis_payload = _materialize_step_payload(bundle, axis_step, _request_by_step_id(bundle, axis_step.get("id")))
    profile_payload = _materialize_step_payload(bundle, profile_step, _request_by_step_id(bundle, profile_step.get("id")))
    payload["axisFaceIds"] = payload.get("axisFacesIds") or axis_payload.get("supportFaceIds", [])
    payload["profileFaceIds"] = payload.get("profileFacesIds") or profile_payload.get("faceIds", [])
    payload["axisGuides"] = payload.get("guides") or axis_payload.get("guides", [])
    payload["profileSet"] = payload.get("profileFaces") or profile_payload.get("profileFaces", [])
    payload["steps"] = [axis_payload, profile_payload]
    if experimental_strategy_build_enabled():
        used_request = request
        command_payload = _command_payload_for_step(payload, build_step, request)
        api_result = _call_step_plan(CAD, build_step, command_payload, request)
    else:
        used_request, command_payload, api_result = _build_exact_brep_solid(CAD, bundle, build_step, request, payload, "revolve")
    payload["request"] = used_request
    payload["commandPayload"] = command_payload
    payload["apiResult"] = api_result
    payload["strategy"] = "revolve"
    payload["executedStepIds"] = [step_id for step_id in (axis_step.get("id"), profile_step.get("id"), build_step.get("id")) if step_id is not None]
    return payload

def replay_boolean(CAD, bundle):
    operand_step = _step_by_kind(bundle, "partition_boolean_operands")
    role_step = _step_by_kind(bundle, "classify_boolean_roles")
    build_step = _step_by_kind(bundle, "build_solid")
    request = _request_by_step_id(bundle, build_step.get("id"))
    payload = _materialize_step_payload(bundle, build_step, request)
    operand_payload = _materialize_step_payload(bundle, operand_step, _request_by_step_id(bundle, operand_step.get("id")))
    role_payload = _materialize_step_payload(bundle, role_step, _request_by_step_id(bundle, role_step.get("id")))
    payload["operandFaceIds"] = payload.get("operandsIds") or operand_payload.get("faceIds", [])
    payload["cutFaceIds"] = payload.get("cutsIds") or role_payload.get("trimmedFaceIds", [])
    payload["cutFaces"] = payload.get("cuts") or role_payload.get("cuts", [])
    payload["steps"] = [operand_payload, role_payload]
    if experimental_strategy_build_enabled():
        used_request = request
        command_payload = _command_payload_for_step(payload, build_step, request)
        api_result = _call_step_plan(CAD, build_step, command_payload, request)
    else:
        used_request, command_payload, api_result = _build_exact_brep_solid(CAD, bundle, build_step, request, payload, "boolean")
    payload["request"] = used_request
    payload["commandPayload"] = command_payload
    payload["apiResult"] = api_result
    payload["strategy"] = "boolean"
    payload["executedStepIds"] = [step_id for step_id in (operand_step.get("id"), role_step.get("id"), build_step.get("id")) if step_id is not None]
    return payload

def replay_trimmed_freeform(CAD, bundle):
    surface_step = _step_by_kind(bundle, "extract_freeform_surface_sets")
    trim_step = _step_by_kind(bundle, "extract_trimmed_boundaries")
    build_step = _step_by_kind(bundle, "build_solid")
    request = _request_by_step_id(bundle, build_step.get("id"))
    payload = _materialize_step_payload(bundle, build_step, request)
    surface_payload = _materialize_step_payload(bundle, surface_step, _request_by_step_id(bundle, surface_step.get("id")))
    trim_payload = _materialize_step_payload(bundle, trim_step, _request_by_step_id(bundle, trim_step.get("id")))
    payload["surfaceFaceIds"] = payload.get("surfaceSetsIds") or surface_payload.get("supportFaceIds") or surface_payload.get("faceIds", [])
    payload["trimmedFaceIds"] = payload.get("trimBoundariesIds") or trim_payload.get("trimmedFaceIds", [])
    payload["surfaceFaces"] = payload.get("surfaceSets") or surface_payload.get("surfaceSets", [])
    payload["steps"] = [surface_payload, trim_payload]
    command_payload = _command_payload_for_step(payload, build_step, request)
    api_result = _call_step_plan(CAD, build_step, command_payload, request)
    payload["request"] = request
    payload["commandPayload"] = command_payload
    payload["apiResult"] = api_result
    payload["strategy"] = "trimmed_freeform"
    payload["executedStepIds"] = [step_id for step_id in (surface_step.get("id"), trim_step.get("id"), build_step.get("id")) if step_id is not None]
    return payload

def replay_primitive(CAD, bundle, strategy):
    build_step = _step_by_kind(bundle, "build_solid")
    request = _request_by_step_id(bundle, build_step.get("id"))
    payload = _materialize_step_payload(bundle, build_step, request)
    payload["primitiveStrategy"] = strategy
    command_payload = _command_payload_for_step(payload, build_step, request)
    command_payload["primitiveStrategy"] = strategy
    api_result = _call_step_plan(CAD, build_step, command_payload, request)
    payload["request"] = request
    payload["commandPayload"] = command_payload
    payload["apiResult"] = api_result
    payload["strategy"] = strategy
    payload["executedStepIds"] = [step_id for step_id in (build_step.get("id"),) if step_id is not None]
    return payload

def replay(CAD):
    bundle = get_bundle()
    if not isinstance(bundle, dict):
        bundle = {}
    plan = bundle.get("plan", {})
    if not isinstance(plan, dict):
        plan = {}
    payload = bundle.get("payload", {})
    features = bundle.get("features", [])
    strategy = plan.get("primaryStrategy", "generic_brep")
    semantic_strategy = plan.get("semanticStrategy") or strategy
    strategy_result = None
    if strategy == "sweep":
        strategy_result = replay_sweep(CAD, bundle)
    elif strategy == "loft":
        strategy_result = replay_loft(CAD, bundle)
    elif strategy == "revolve":
        strategy_result = replay_revolve(CAD, bundle)
    elif strategy == "boolean":
        strategy_result = replay_boolean(CAD, bundle)
    elif strategy == "trimmed_freeform":
        strategy_result = replay_trimmed_freeform(CAD, bundle)
    elif strategy in ("primitive_box", "primitive_cylinder", "primitive_cone", "primitive_sphere", "primitive_torus"):
        strategy_result = replay_primitive(CAD, bundle, strategy)
    executed_ids = strategy_result.get("executedStepIds", []) if strategy_result else []
    intermediate_kinds = ("define_surface", "define_trim_loops", "build_trimmed_face", "sew_shell")
    executed_kinds = (
        "build_solid",
        "validate_shell",
        "validate_solid",
        "infer_primary_rebuild_strategy",
        "extract_sweep_profiles",
        "extract_sweep_guides",
        "extract_loft_sections",
        "extract_loft_rails",
        "extract_revolve_axis",
        "extract_revolve_profile",
        "partition_boolean_operands",
        "classify_boolean_roles",
        "extract_freeform_surface_sets",
        "extract_trimmed_boundaries",
    )
    created = []
    pending = []
    for step in plan.get("steps", []) or []:
        if not isinstance(step, dict) or step.get("id") in executed_ids:
            continue
        kind = step.get("kind")
        if kind in intermediate_kinds:
            if debug_intermediates_enabled():
                created.append(_execute_plan_step(CAD, bundle, step))
        elif kind in executed_kinds:
            created.append(_execute_plan_step(CAD, bundle, step))
        else:
            pending.append(step)
    return {
        "scope": REPLAY_SCOPE,
        "entityId": REPLAY_ENTITY_ID,
        "strategy": strategy,
        "semanticStrategy": semantic_strategy,
        "strategyResult": strategy_result,
        "payload": payload,
        "features": features,
        "created": created,
        "pending": pending,
    }

def _run_as_main():
    global REPLAY_RESULT
    cad = globals().get("CAD")
    if cad is None:
        print("[STEP Replay] CAD module not available; replay() was not executed.")
        return None
    REPLAY_RESULT = replay(cad)
    print(REPLAY_RESULT)
    return REPLAY_RESULT

if __name__ == '__main__':
    _run_as_main()
)PY";

} // namespace ovra_step_replay
