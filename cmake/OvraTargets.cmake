include(GenerateExportHeader)

# ovra_add_library(<name>
#     EXPORT_MACRO <MACRO> EXPORT_HEADER <file.h>
#     SOURCES ...            implementation files
#     PUBLIC_INCLUDE ...     folders whose headers other targets may include
#     PRIVATE_INCLUDE ...    folders only the library (and its tests) include
#     PUBLIC_LIBS ... PRIVATE_LIBS ...
#     PCH ...)               heavy third-party headers to precompile
#
# Builds the library from an object library <name>_obj. The shared library exports only
# what its headers mark with the export macro; tests may link <name>_obj to reach internal
# helpers without those being exported.
function(ovra_add_library NAME)
  cmake_parse_arguments(ARG ""
      "EXPORT_MACRO;EXPORT_HEADER"
      "SOURCES;PUBLIC_INCLUDE;PRIVATE_INCLUDE;PUBLIC_LIBS;PRIVATE_LIBS;PCH;PUBLIC_DEFINES" ${ARGN})

  set(_export_dir ${CMAKE_CURRENT_BINARY_DIR}/export)

  add_library(${NAME}_obj OBJECT ${ARG_SOURCES})
  set_target_properties(${NAME}_obj PROPERTIES
      POSITION_INDEPENDENT_CODE ON
      CXX_VISIBILITY_PRESET hidden
      VISIBILITY_INLINES_HIDDEN ON
      DEFINE_SYMBOL ${NAME}_EXPORTS)
  generate_export_header(${NAME}_obj
      BASE_NAME ${NAME}
      EXPORT_MACRO_NAME ${ARG_EXPORT_MACRO}
      EXPORT_FILE_NAME ${_export_dir}/${ARG_EXPORT_HEADER})
  # The object library compiles as the library itself, so the export macro marks symbols
  # for export (and tests that link the objects see them as local definitions).
  target_compile_definitions(${NAME}_obj PRIVATE ${NAME}_EXPORTS PUBLIC ${ARG_PUBLIC_DEFINES})
  target_include_directories(${NAME}_obj
      PUBLIC ${ARG_PUBLIC_INCLUDE} ${_export_dir}
      PRIVATE ${ARG_PRIVATE_INCLUDE})
  target_link_libraries(${NAME}_obj PUBLIC ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
  if(ARG_PCH)
    target_precompile_headers(${NAME}_obj PRIVATE ${ARG_PCH})
  endif()

  add_library(${NAME} SHARED $<TARGET_OBJECTS:${NAME}_obj>)
  target_include_directories(${NAME} PUBLIC ${ARG_PUBLIC_INCLUDE} ${_export_dir})
  target_compile_definitions(${NAME} PUBLIC ${ARG_PUBLIC_DEFINES})
  target_link_libraries(${NAME} PUBLIC ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
  set_target_properties(${NAME} PROPERTIES
      CXX_VISIBILITY_PRESET hidden
      VISIBILITY_INLINES_HIDDEN ON
      VERSION ${PROJECT_VERSION}
      SOVERSION ${PROJECT_VERSION_MAJOR})

  # Internal folders for the tests of this library.
  set_property(TARGET ${NAME}_obj PROPERTY OVRA_PRIVATE_INCLUDE "${ARG_PRIVATE_INCLUDE}")
endfunction()

# ovra_add_gtest(<name> SOURCES ... LIBS ... [ENV ...] [TIMEOUT s] [INTERNAL <lib>...]
#                [EMULATOR <command>...] [PREFIX <text>])
#
# One test executable; every case runs in its own process (discovered before the test run)
# inside a fresh temporary folder, with its own XDG_CONFIG_HOME, set up by the shared
# test main. INTERNAL names libraries whose private include folders the test may use.
# Qt runs on its offscreen platform unless ENV names another QT_QPA_PLATFORM. EMULATOR is a
# command put in front of the discovery run and of every case (an X server, for instance).
# PREFIX goes before every case name (a second program running the same cases).
function(ovra_add_gtest NAME)
  cmake_parse_arguments(ARG "" "TIMEOUT;PREFIX" "SOURCES;LIBS;ENV;INTERNAL;EMULATOR" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 180)
  endif()
  set(_env "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8")
  if(ARG_ENV MATCHES "QT_QPA_PLATFORM=")
    set(_env "LC_ALL=C.UTF-8")
  endif()
  add_executable(${NAME} ${ARG_SOURCES})
  target_link_libraries(${NAME} PRIVATE ${ARG_LIBS} ovra_test_main)
  if(CMAKE_UNITY_BUILD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # Each test file keeps its helpers in an anonymous namespace inside a namespace of its own;
    # included into a batch, its test classes would otherwise be warned about for deriving
    # from those helpers, which only that file can name anyway.
    target_compile_options(${NAME} PRIVATE -Wno-subobject-linkage)
  endif()
  if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    # A failing case needs its backtrace with files and lines, which line tables give. The test
    # code itself is set-up and checks around calls into the optimised libraries: -O1 runs it
    # about as fast and compiles it in two thirds of the time. Test sources that run CGAL's
    # templates themselves keep -O2 (see ovra_compile_cgal_apart).
    target_compile_options(${NAME} PRIVATE $<$<CONFIG:RelWithDebInfo>:-g1 -O1>)
  endif()
  set_target_properties(${NAME} PROPERTIES UNITY_BUILD_BATCH_SIZE ${OVRA_TEST_UNITY_BATCH_SIZE})
  foreach(_lib ${ARG_INTERNAL})
    get_target_property(_inc ${_lib}_obj OVRA_PRIVATE_INCLUDE)
    if(_inc)
      target_include_directories(${NAME} PRIVATE ${_inc})
    endif()
  endforeach()
  set_target_properties(${NAME} PROPERTIES ENABLE_EXPORTS ON)
  # The environment goes in front of the command: this CMake's gtest_discover_tests writes a
  # list-valued ENVIRONMENT property as separate words, so every case would get only the first
  # entry. The emulator is read by gtest_discover_tests when it is called, so it is set first.
  find_program(OVRA_ENV_PROGRAM env REQUIRED)
  set(_launcher ${OVRA_ENV_PROGRAM} ${_env} ${ARG_ENV} ${ARG_EMULATOR})
  set_target_properties(${NAME} PROPERTIES CROSSCOMPILING_EMULATOR "${_launcher}")
  gtest_discover_tests(${NAME}
      DISCOVERY_MODE PRE_TEST
      TEST_PREFIX "${ARG_PREFIX}"
      DISCOVERY_TIMEOUT 60
      PROPERTIES
        TIMEOUT ${ARG_TIMEOUT})
endfunction()

# ovra_enable_automoc(<library> <files>...)
#
# Runs moc over the Qt classes of <library> (an ovra_add_library target). With Ninja, moc is
# rerun only for files it has seen before, so when the list of files changes (a header
# added), the step is made to start afresh.
function(ovra_enable_automoc NAME)
  ovra_enable_target_automoc(${NAME}_obj ${ARGN})
endfunction()

# The same for any target, a test program for instance (whose test files may include their
# own .moc output).
function(ovra_enable_target_automoc TARGET)
  set_target_properties(${TARGET} PROPERTIES AUTOMOC ON)
  set(_inputs "${ARGN}")
  if(NOT "${_inputs}" STREQUAL "${OVRA_AUTOMOC_INPUTS_${TARGET}}")
    file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/${TARGET}_autogen/timestamp)
    set(OVRA_AUTOMOC_INPUTS_${TARGET} "${_inputs}" CACHE INTERNAL "Files moc last saw for ${TARGET}")
  endif()
endfunction()

# ovra_compile_cgal_apart(<source>...)
#
# Sources that include CGAL take minutes each to compile: in a unity batch they would hold up
# the whole batch, so each is compiled on its own, beside the batches.
function(ovra_compile_cgal_apart)
  foreach(_source ${ARGN})
    file(STRINGS ${_source} _cgal_includes REGEX "^#include <CGAL/" LIMIT_COUNT 1)
    if(_cgal_includes)
      # Such a source runs CGAL's exact arithmetic in its own code: it keeps full optimisation
      # even in a test program.
      set_source_files_properties(${_source} PROPERTIES
          SKIP_UNITY_BUILD_INCLUSION ON
          COMPILE_OPTIONS $<$<CONFIG:RelWithDebInfo>:-O2>)
    endif()
  endforeach()
endfunction()
