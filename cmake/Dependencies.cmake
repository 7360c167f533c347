# Every outside dependency of the system is looked up here, once. Targets link the
# variables and imported targets defined below and never call find_package themselves.

# --- Qt 6 -------------------------------------------------------------------------
find_package(Qt6 6.4 REQUIRED COMPONENTS Core Gui Widgets OpenGLWidgets Network)
# The system keychain, where the assistant keeps the API keys it remembers.
find_package(Qt6Keychain REQUIRED CONFIG)

# --- OpenCASCADE ------------------------------------------------------------------
# The package's own library list names DRAW toolkits that Debian does not install, so
# the toolkits are listed here by family.
find_package(OpenCASCADE REQUIRED CONFIG)
if(OpenCASCADE_VERSION VERSION_LESS 7.6)
  message(FATAL_ERROR "OpenCASCADE 7.6 or later is needed, found ${OpenCASCADE_VERSION}")
endif()
include_directories(SYSTEM ${OpenCASCADE_INCLUDE_DIR})
set(OVRA_OCC_FOUNDATION TKernel TKMath)
set(OVRA_OCC_MODELING
    TKG2d TKG3d TKGeomBase TKBRep TKGeomAlgo TKTopAlgo TKPrim TKBO TKBool
    TKShHealing TKFillet TKOffset TKFeat TKMesh TKHLR)
set(OVRA_OCC_OCAF
    TKCDF TKLCAF TKCAF TKStdL TKStd TKBinL TKBin TKXmlL TKXml
    TKVCAF TKXCAF TKBinXCAF TKXmlXCAF TKService TKV3d)
set(OVRA_OCC_EXCHANGE
    TKXSBase TKSTEPBase TKSTEPAttr TKSTEP209 TKSTEP TKIGES TKXDESTEP TKXDEIGES
    TKSTL TKRWMesh)

# --- VTK (its MPI-enabled build needs MPI's C interface found first) ---------------
# The modules are named one by one: Debian's GUISupportQt (and with it Qt 5) must never
# enter a link, so nobody links VTK_LIBRARIES; the viewer links OVRA_VTK_LIBS.
find_package(MPI COMPONENTS C)
set(_ovra_vtk_modules
    CommonCore CommonDataModel CommonExecutionModel CommonSystem CommonTransforms
    FiltersCore FiltersGeneral FiltersGeometry FiltersSources
    IOLegacy
    InteractionStyle InteractionWidgets
    RenderingCore RenderingOpenGL2 RenderingAnnotation RenderingFreeType RenderingUI)
find_package(VTK 9.1 REQUIRED COMPONENTS ${_ovra_vtk_modules})
set(OVRA_VTK_LIBS)
foreach(_module ${_ovra_vtk_modules})
  list(APPEND OVRA_VTK_LIBS VTK::${_module})
endforeach()

# --- Python 3.11 embedded through pybind11 ------------------------------------------
# The interpreter is pinned to Debian's, or pybind11 would take whichever python is on PATH.
if(NOT Python3_EXECUTABLE)
  set(Python3_EXECUTABLE /usr/bin/python3 CACHE FILEPATH "Python used for the embedded interpreter")
endif()
find_package(Python3 3.11 REQUIRED COMPONENTS Interpreter Development.Embed)
set(PYBIND11_FINDPYTHON ON)
find_package(pybind11 2.10 REQUIRED CONFIG)

# --- Header-only and small C++ libraries -------------------------------------------
find_package(RapidJSON REQUIRED CONFIG)
if(NOT TARGET Ovra::RapidJSON)
  add_library(Ovra::RapidJSON INTERFACE IMPORTED)
  set_target_properties(Ovra::RapidJSON PROPERTIES
      INTERFACE_INCLUDE_DIRECTORIES "${RAPIDJSON_INCLUDE_DIRS}")
endif()

find_path(FPARSER_INCLUDE_DIR fparser.hh REQUIRED)
find_library(FPARSER_LIBRARY fparser REQUIRED)
if(NOT TARGET Ovra::fparser)
  add_library(Ovra::fparser UNKNOWN IMPORTED)
  set_target_properties(Ovra::fparser PROPERTIES
      IMPORTED_LOCATION "${FPARSER_LIBRARY}"
      INTERFACE_INCLUDE_DIRECTORIES "${FPARSER_INCLUDE_DIR}")
endif()

set(CGAL_DO_NOT_WARN_ABOUT_CMAKE_BUILD_TYPE TRUE)
find_package(CGAL 5.5 REQUIRED)

# --- Threads ---------------------------------------------------------------------------
set(THREADS_PREFER_PTHREAD_FLAG ON)
find_package(Threads REQUIRED)
# OpenMP (GCC's libgomp): the parallel loops of the collision engine.
find_package(OpenMP REQUIRED COMPONENTS CXX)
# Archer, the tool through which clang's OpenMP runtime tells ThreadSanitizer about its barriers
# (loaded by the runtime when OMP_TOOL_LIBRARIES names it: scripts/tsan.sh sets it from here).
if(OVRA_SANITIZE STREQUAL "thread" AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  get_filename_component(_ovra_clang_bin "${CMAKE_CXX_COMPILER}" REALPATH)
  get_filename_component(_ovra_clang_bin "${_ovra_clang_bin}" DIRECTORY)
  find_library(OVRA_ARCHER_LIBRARY archer HINTS "${_ovra_clang_bin}/../lib")
  if(NOT OVRA_ARCHER_LIBRARY)
    message(WARNING "libarcher not found: the OpenMP loops will be reported as races under ThreadSanitizer")
  endif()
endif()

# --- Outside programs --------------------------------------------------------------
find_program(OVRA_GMSH_EXECUTABLE gmsh)
# The rendering and program tests run each case under an X server of its own, started by
# tests/support/run_under_xvfb.sh (Xvfb picks a free display itself, so parallel cases never
# share one, as "xvfb-run -a" lets them).
find_program(OVRA_XVFB Xvfb)
find_program(OVRA_XAUTH xauth)
if(OVRA_XVFB AND OVRA_XAUTH)
  set(OVRA_XVFB_RUN ${PROJECT_SOURCE_DIR}/tests/support/run_under_xvfb.sh)
else()
  set(OVRA_XVFB_RUN "")
endif()
find_program(OVRA_VALGRIND valgrind)

# --- Tests and benchmarks ------------------------------------------------------------
if(OVRA_BUILD_TESTS)
  find_package(GTest 1.12 REQUIRED)
  include(GoogleTest)
  # QTest and QSignalSpy for the widget tests.
  find_package(Qt6 6.4 REQUIRED COMPONENTS Test)
endif()
if(OVRA_BUILD_BENCH)
  find_package(benchmark REQUIRED)
  # TetGen's library, a peer of the tetrahedral quality benchmark (scripts/install-deps.sh
  # --bench); without it that benchmark runs ours alone.
  find_path(OVRA_TETGEN_INCLUDE_DIR tetgen.h)
  find_library(OVRA_TETGEN_LIBRARY tet)
  if(OVRA_TETGEN_INCLUDE_DIR AND OVRA_TETGEN_LIBRARY)
    add_library(ovra_tetgen INTERFACE)
    target_include_directories(ovra_tetgen INTERFACE ${OVRA_TETGEN_INCLUDE_DIR})
    target_link_libraries(ovra_tetgen INTERFACE ${OVRA_TETGEN_LIBRARY})
    target_compile_definitions(ovra_tetgen INTERFACE TETLIBRARY OVRA_HAVE_TETGEN)
  else()
    message(WARNING "TetGen library not found: the tetrahedral quality benchmark runs without its peer")
  endif()
  # gmsh's library, whose HXT mesher is a peer of the generator's tetrahedral benchmark
  # (scripts/install-deps.sh --bench); without it that benchmark runs without HXT.
  find_path(OVRA_GMSH_INCLUDE_DIR gmsh.h)
  find_library(OVRA_GMSH_LIBRARY gmsh)
  if(OVRA_GMSH_INCLUDE_DIR AND OVRA_GMSH_LIBRARY)
    add_library(ovra_gmsh INTERFACE)
    target_include_directories(ovra_gmsh INTERFACE ${OVRA_GMSH_INCLUDE_DIR})
    target_link_libraries(ovra_gmsh INTERFACE ${OVRA_GMSH_LIBRARY})
    target_compile_definitions(ovra_gmsh INTERFACE OVRA_HAVE_GMSH)
  else()
    message(WARNING "gmsh library not found: the tetrahedral generator benchmark runs without HXT")
  endif()
  # FCL 0.7, the peer of the collision benchmark (scripts/install-deps.sh --bench); without it
  # that benchmark is not built.
  # An Eigen found earlier through a find module leaves no Eigen3::Eigen for FCL's targets.
  find_path(OVRA_EIGEN3_INCLUDE_DIR Eigen/Core PATH_SUFFIXES eigen3)
  if(NOT TARGET Eigen3::Eigen AND OVRA_EIGEN3_INCLUDE_DIR)
    add_library(Eigen3::Eigen INTERFACE IMPORTED)
    set_target_properties(Eigen3::Eigen PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${OVRA_EIGEN3_INCLUDE_DIR})
  endif()
  find_package(fcl 0.7 QUIET)
  if(TARGET fcl)
    add_library(ovra_fcl INTERFACE)
    target_link_libraries(ovra_fcl INTERFACE fcl)
  else()
    message(WARNING "FCL not found: the collision benchmark is not built")
  endif()
endif()
