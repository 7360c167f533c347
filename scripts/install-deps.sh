#!/usr/bin/env bash
# Installs every Debian package the project builds, tests and runs with.
# Idempotent: when every package is already installed it touches no registry.
set -euo pipefail

PACKAGES=(
  # toolchain
  build-essential cmake ninja-build ccache pkg-config git
  # the linker: a fraction of GNU ld's time on the test programs
  lld
  # geometry kernel and document (OpenCASCADE 7.6)
  libocct-foundation-dev libocct-modeling-data-dev libocct-modeling-algorithms-dev
  libocct-ocaf-dev libocct-data-exchange-dev libocct-visualization-dev occt-misc
  # viewer (VTK 9.1; MPI comes with it and is looked up for its C interface)
  libvtk9-dev
  # Qt 6
  qt6-base-dev libqt6opengl6-dev qt6-qpa-plugins libgl-dev
  # Qt's SVG icon engine and image plugin: without it every SVG icon of the program is empty
  libqt6svg6
  # the system keychain, where the assistant keeps remembered API keys
  qtkeychain-qt6-dev
  # Qt's own Chinese catalogue, beneath our table when the interface is in Chinese
  qt6-translations-l10n
  # a font with Chinese glyphs, so the Chinese interface shows characters, not boxes
  fonts-noto-cjk
  # embedded Python and its bridge
  python3 python3-dev pybind11-dev
  # JSON, expressions, planar triangulation
  rapidjson-dev libfparser-dev libcgal-dev libgmp-dev libmpfr-dev
  # the outside mesher run as a program
  gmsh
  # tests and benchmarks
  googletest libgtest-dev libgmock-dev libbenchmark-dev valgrind
  # headless rendering tests
  xvfb xauth libgl1-mesa-dri libglx-mesa0 mesa-utils
)

# Peers that only the benchmarks run beside our code; nothing the libraries or tests link.
# Installed with --bench.
BENCH_PACKAGES=(
  # TetGen's library: tetrahedral mesh reconstruction and optimisation beside ours, and the
  # peer of the constrained tetrahedral mesher
  libtet1.5-dev
  # FCL: the collision engine's peer
  libfcl-dev
  # gmsh's library: its HXT mesher is a peer of the generator's tetrahedral meshing
  libgmsh-dev
)

if [ "${1:-}" = "--bench" ]; then
  PACKAGES+=("${BENCH_PACKAGES[@]}")
fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
