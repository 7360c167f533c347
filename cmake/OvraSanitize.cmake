# OVRA_SANITIZE=thread builds every library and program of the tree under ThreadSanitizer
# (scripts/tsan.sh configures such a folder and runs the threaded tests in it).
#
# Clang is the compiler to use: its OpenMP runtime (libomp) reports its own barriers and tasks
# to the sanitizer through its Archer tool, where GCC's libgomp synchronises behind its back and
# every parallel loop of the collision engine would be reported as racing.
set(OVRA_SANITIZE "" CACHE STRING "Sanitizer every target is built with: empty or 'thread'")
set_property(CACHE OVRA_SANITIZE PROPERTY STRINGS "" thread)

if(OVRA_SANITIZE STREQUAL "")
  return()
endif()
if(NOT OVRA_SANITIZE STREQUAL "thread")
  message(FATAL_ERROR "OVRA_SANITIZE: unknown sanitizer '${OVRA_SANITIZE}' (known: thread)")
endif()
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(WARNING "OVRA_SANITIZE=thread with ${CMAKE_CXX_COMPILER_ID}: the OpenMP loops will be "
                  "reported as races (libgomp is not instrumented); configure with clang")
endif()

# Frame pointers give the reports whole stacks at -O2; the link option pulls the runtime into
# every shared library and program, and so into the test programs that load them.
add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
add_link_options(-fsanitize=thread)
