# GoogleTest's header parsed once per build, not once per test source, where that pays:
# in the unoptimised sanitizer build (CMakePresets.json's asan-ubsan) it saves a second or
# two of each test source's compile. Not in the optimised builds: there GCC 12 takes the
# inlined standard library from a precompiled header as the test's own code and warns
# about it (-Warray-bounds in std::string's operator+), and the header saves less.
# Every executable or static library under tests/ that links GoogleTest gets it, found here
# after the groups are added, so a new test target needs nothing of its own. Every test
# source includes <gtest/gtest.h> itself, so the forced include hides no missing one; a
# header included before it could lean on it, which the build without it still checks.
option(KOLVEX_TEST_PCH "Precompile GoogleTest's header for the test targets" OFF)

# The targets of a folder and of every folder below it.
function(kolvexTargetsBelow dir out)
  get_property(found DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    kolvexTargetsBelow(${sub} below)
    list(APPEND found ${below})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

function(kolvexPrecompileGtest dir)
  if(NOT KOLVEX_TEST_PCH)
    return()
  endif()
  kolvexTargetsBelow(${dir} targets)
  set(users "")
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    get_target_property(libs ${target} LINK_LIBRARIES)
    # A module or shared library is compiled position-independent: a header precompiled
    # for the executables would not fit it.
    if(type MATCHES "^(EXECUTABLE|STATIC_LIBRARY)$" AND libs MATCHES "(^|;)GTest::gtest(_main)?(;|$)")
      list(APPEND users ${target})
    endif()
  endforeach()
  if(NOT users)
    return()
  endif()
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # One header for all: GCC takes it wherever the macros it uses are the same, which the
    # targets' own definitions (paths of programs and data) are not among. One it refuses is
    # a warning (CMake's -Winvalid-pch), so an error under -Werror, not a quiet slow build.
    add_library(kolvex_gtest_pch STATIC ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/gtest_pch.cpp)
    target_link_libraries(kolvex_gtest_pch PRIVATE GTest::gtest)
    target_precompile_headers(kolvex_gtest_pch PRIVATE <gtest/gtest.h>)
    foreach(target IN LISTS users)
      target_precompile_headers(${target} REUSE_FROM kolvex_gtest_pch)
    endforeach()
  else()
    # Clang wants the command line's macros to match the header's exactly: one each.
    foreach(target IN LISTS users)
      target_precompile_headers(${target} PRIVATE <gtest/gtest.h>)
    endforeach()
  endif()
endfunction()
