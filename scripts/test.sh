#!/usr/bin/env bash
# Installs what is missing, configures, builds and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

BUILD_DIR=${OVRA_BUILD_DIR:-build}
JOBS=${OVRA_JOBS:-$(nproc)}
# Test cases spend most of their time in the kernel, mapping the libraries they load (and a
# case under an X server runs two processes): with a case on every core at once each of them
# takes a good third more processor time on a virtual machine, for little gain in wall time.
TEST_JOBS=${OVRA_TEST_JOBS:-$(( JOBS > 3 ? JOBS / 2 : 2 ))}

cmake -S . -B "$BUILD_DIR" -G Ninja \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DPython3_EXECUTABLE=/usr/bin/python3
cmake --build "$BUILD_DIR" -j "$JOBS"
ctest --test-dir "$BUILD_DIR" --no-tests=error --output-on-failure -j "$TEST_JOBS"
