#!/usr/bin/env bash
# Installs what is missing, builds and starts the program with the given options.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

BUILD_DIR=${OVRA_BUILD_DIR:-build}
cmake -S . -B "$BUILD_DIR" -G Ninja \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DPython3_EXECUTABLE=/usr/bin/python3
# Only the program and what it links, never the tests or benchmarks: a user who wants the
# window waits for nothing else.
cmake --build "$BUILD_DIR" -j "$(nproc)" --target Tirvel

if [ ! -x "$BUILD_DIR/bin/Tirvel" ]; then
  echo "run.sh: the program is not part of the build yet" >&2
  exit 1
fi
exec "$BUILD_DIR/bin/Tirvel" "$@"
