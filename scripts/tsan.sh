#!/usr/bin/env bash
# Builds our libraries and the test programs of the threaded code under ThreadSanitizer, runs
# the cases of the STEP import (reader threads, the import command and the automation's import
# job), the collision check (its OpenMP loops and its job), the agent session folder server and
# the application log, and counts the races found.
#
#   scripts/tsan.sh [extra ctest arguments]
#
# The folder (build-tsan, or OVRA_TSAN_BUILD_DIR) is configured with clang and
# -DOVRA_SANITIZE=thread; OVRA_JOBS (default 2) sets the build and test jobs. Every report goes
# to <folder>/tsan-logs/; the script ends with 1 when a case failed or any race was reported.
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD_DIR=${OVRA_TSAN_BUILD_DIR:-build-tsan}
JOBS=${OVRA_JOBS:-2}

if [ ! -f "$BUILD_DIR/CMakeCache.txt" ]; then
  # clang: its OpenMP runtime tells the sanitizer about its barriers (cmake/OvraSanitize.cmake).
  CC=clang CXX=clang++ cmake -S . -B "$BUILD_DIR" -G Ninja \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DPython3_EXECUTABLE=/usr/bin/python3 \
    -DOVRA_SANITIZE=thread
else
  cmake -S . -B "$BUILD_DIR" -DOVRA_SANITIZE=thread >/dev/null
fi
cmake --build "$BUILD_DIR" -j "$JOBS" \
  --target foundation_tests core_geometry_tests gui_platform_tests app_tests

# The suites that start threads, or run code that a worker thread also runs.
suites=(
  # application log, written from the reader's thread and the GUI thread
  AppLog MessageLog
  # STEP reads: several readers at once, the threaded read, the XCAF tree
  StepReadThreads StepXcafRead StepPlainRead StepCafReader StepAssemblyItems StepReplayDocuments
  # the collision engine and its caches (OpenMP loops)
  'Collision[A-Za-z]*Test' InterferenceCheckerTest SolidPointTest
  # background jobs: import and collision on worker threads, the registry, the import command
  'BackgroundJob[A-Za-z]*' JobActions JobRegistry JobArguments ImportCommand
  CollisionCheck CollisionSettings AutomationCollisionSettingsTest 'MainWindowCollision[A-Za-z]*'
  # the message panel, fed from any thread
  MessagePanel
  # the agent session folder server
  'AgentSession[A-Za-z]*'
)
regex="^($(IFS='|'; echo "${suites[*]}"))\\."
# Left out: the collision slots' cases paint a progress and a result dialog, and Qt's raster
# engine hands that painting to Qt's own thread pool, whose queue (behind Qt's futex mutex, in
# frames without symbols) is reported racing with itself. The engine and the command those slots
# call are run above.
exclude='^MainWindowCollisionSlots(DeathTest)?\.'

# Archer tells the sanitizer about the OpenMP runtime's barriers (cmake/Dependencies.cmake finds it).
archer=$(sed -n 's/^OVRA_ARCHER_LIBRARY:FILEPATH=//p' "$BUILD_DIR/CMakeCache.txt")
if [ -n "$archer" ] && [ -f "$archer" ]; then
  export OMP_TOOL_LIBRARIES="$archer"
else
  echo "tsan.sh: no Archer library: the OpenMP loops will be reported as races" >&2
fi

logs="$PWD/$BUILD_DIR/tsan-logs"
rm -rf "$logs"
mkdir -p "$logs"
# halt_on_error=0: every race of a case is reported, not only the first. die_after_fork=0: the
# cases that start a child process (death tests, the crash handler) go on after their fork.
export TSAN_OPTIONS="halt_on_error=0 die_after_fork=0 second_deadlock_stack=1 \
suppressions=$PWD/tests/support/tsan.supp log_path=$logs/tsan ${TSAN_OPTIONS:-}"

status=0
ctest --test-dir "$BUILD_DIR" -R "$regex" -E "$exclude" -j "$JOBS" --no-tests=error --output-on-failure "$@" \
  | tee "$logs/ctest.txt" || status=1

reports=$(cat "$logs"/tsan.* 2>/dev/null | grep -c '^WARNING: ThreadSanitizer' || true)
echo "== ThreadSanitizer: $reports report(s) in $logs"
if [ "$reports" -gt 0 ]; then
  # The first frame of our own code in each report, with how often it came.
  cat "$logs"/tsan.* | awk '
    /^WARNING: ThreadSanitizer/ { kind = $0; sub(/ \(pid=.*/, "", kind); want = 1; next }
    want && /^    #[0-9]+ / && $0 !~ /\/usr\/(include|lib)\// { print kind " | " $3 " " $4; want = 0 }
  ' | sort | uniq -c | sort -rn
  status=1
fi
exit $status
