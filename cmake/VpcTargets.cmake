# Helpers that give every subsystem the same shape: one static library built
# from the .cpp files under its folder, the project's warnings, and tests that
# are one executable per test file so that each file links only what it needs.

set(VPC_WARNINGS -Wall -Wextra)
if(VPC_WERROR)
  list(APPEND VPC_WARNINGS -Werror)
endif()

if(VPC_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined -fno-sanitize-recover=all)
endif()
if(VPC_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all)
  add_link_options(-fsanitize=address,undefined)
endif()

# vpc_subsystem(<target> [EXCLUDE <regex>]): static library from every .cpp
# below the current folder. A subsystem without sources yet is an interface
# library so that dependants link the same way before and after.
function(vpc_subsystem target)
  cmake_parse_arguments(ARG "" "EXCLUDE" "" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.c")
  if(ARG_EXCLUDE)
    list(FILTER srcs EXCLUDE REGEX "${ARG_EXCLUDE}")
  endif()
  if(srcs)
    add_library(${target} STATIC ${srcs})
    target_compile_options(${target} PRIVATE ${VPC_WARNINGS})
    set(scope PUBLIC)
  else()
    add_library(${target} INTERFACE)
    set(scope INTERFACE)
  endif()
  # Headers are included by their path from the project root
  # ("compression/crypto/...", "imagelib/..."), so names never collide.
  target_include_directories(${target} ${scope} "${CMAKE_SOURCE_DIR}")
  set(VPC_SUBSYSTEM_SCOPE ${scope} PARENT_SCOPE)
endfunction()

# vpc_tests(<libs...>): one GoogleTest executable per test_*.cpp in the
# current folder (and below), linked with the given libraries and the shared
# test support library.
function(vpc_tests)
  file(GLOB_RECURSE tests CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/test_*.cpp")
  foreach(src ${tests})
    get_filename_component(name "${src}" NAME_WE)
    file(RELATIVE_PATH rel "${CMAKE_SOURCE_DIR}/tests" "${CMAKE_CURRENT_SOURCE_DIR}")
    string(REPLACE "/" "_" prefix "${rel}")
    set(exe "${prefix}_${name}")
    add_executable(${exe} "${src}")
    target_compile_options(${exe} PRIVATE ${VPC_WARNINGS})
    target_link_libraries(${exe} PRIVATE ${ARGN} vpc_test_support GTest::gtest GTest::gmock GTest::gtest_main)
    gtest_discover_tests(${exe} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300
      ENVIRONMENT "VPC_TEST_DATA=${CMAKE_SOURCE_DIR}/tests/data;VPC_TOOLS=${VPC_JPEG_ROOT}/bin")
  endforeach()
endfunction()
