# ccache with the settings that let a fresh clone in another folder reuse the cache:
# paths are made relative to the source tree, the working folder is not hashed, and
# precompiled headers and time macros do not defeat it.
get_filename_component(_ovra_source_root "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
find_program(OVRA_CCACHE_PROGRAM ccache)
if(OVRA_CCACHE_PROGRAM AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  set(_ovra_ccache_launcher
      ${CMAKE_COMMAND} -E env
      CCACHE_BASEDIR=${_ovra_source_root}
      CCACHE_NOHASHDIR=1
      "CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime"
      ${OVRA_CCACHE_PROGRAM})
  set(CMAKE_C_COMPILER_LAUNCHER ${_ovra_ccache_launcher} CACHE STRING "" FORCE)
  set(CMAKE_CXX_COMPILER_LAUNCHER ${_ovra_ccache_launcher} CACHE STRING "" FORCE)
endif()
