#!/bin/sh
# Builds the fuzz targets with clang and runs each on its seed corpus.
#   fuzz/run.sh [seconds per target] [target ...]
# Seeds stay untouched in fuzz/corpus/<target>; inputs the fuzzer finds go to
# build-fuzz/corpus/<target>; crashes are written to build-fuzz/artifacts/<target>/.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${BUILD_DIR:-$here/../build-fuzz}
seconds=${1:-60}
[ $# -gt 0 ] && shift
targets=${*:-"ply zelmesh_ply vtk_legacy medit_mesh medit_sol abaqus_inp sat step replay_codec replay_commands occ_shape_io stl_import assembly_mvp gmsh_msh chat_tool_arguments chat_provider_list automation_request example_registry example_menu session_request startup_agent_payload"}

CC=${CC:-clang} CXX=${CXX:-clang++} cmake -S "$here" -B "$build" -G Ninja >/dev/null
# Only the targets to run are built.
ninja -C "$build" -j "${JOBS:-3}" $(for target in $targets; do printf 'fuzz_%s ' "$target"; done)

status=0
for target in $targets; do
  mkdir -p "$build/corpus/$target" "$build/artifacts/$target"
  echo "== fuzz_$target: ${seconds}s"
  if ! "$build/fuzz_$target" "$build/corpus/$target" "$here/corpus/$target" \
      -dict="$here/dict/$target.dict" -max_total_time="$seconds" -max_len=16384 \
      -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$build/artifacts/$target/" 2>"$build/fuzz_$target.log"; then
    echo "fuzz_$target FAILED, see $build/fuzz_$target.log"
    status=1
  fi
  grep -E "^stat::number_of_executed_runs|^Done" "$build/fuzz_$target.log" || true
done
exit $status
