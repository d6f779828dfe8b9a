# Build helpers shared by every folder.
#
# A folder that builds code has its own CMakeLists.txt that calls
# kv_library / kv_test; a parent folder picks up every child folder that has
# one (kv_add_subdirs), so adding a unit never means editing a parent file.

# Adds every immediate subfolder of the current source folder that holds a
# CMakeLists.txt, in name order.
function(kv_add_subdirs)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
       ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child IN LISTS children)
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child}
       AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# The include root of the module's libraries (and of the programs and
# modules built over them): a folder of the build tree, made here at
# configure time, that holds links to the module's folders and to the host's
# API headers (host/include) and nothing else, so that a module file naming
# a host internal ("host/db/database.h") does not compile. Includes read as
# from the project root. The host, the tests and the benchmarks keep the
# project root itself; it comes first on their include path, so a header is
# always reached through one root in a compilation.
set(KV_MODULE_INCLUDE_ROOT ${PROJECT_BINARY_DIR}/module_include)
foreach(folder IN ITEMS foundation model drawing dimensions annotations constraints commands installer host/include)
  get_filename_component(parent ${KV_MODULE_INCLUDE_ROOT}/${folder} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${KV_MODULE_INCLUDE_ROOT}/${folder} SYMBOLIC)
endforeach()

# kv_library(NAME SOURCES ... DEPS ...)
# A static, position-independent library that tests link directly and that
# the shared deliverables are built from. Includes are written from the
# project root ("foundation/geometry/vectors.h") and resolve through the
# module's include root above; of the host a library sees only the API
# headers ("ads.h" through kvhost_api, or "host/include/ads.h"). The host's
# calls are resolved where a program or test links kvhost_core, or by the
# host that loads the module, so a library may not link the host itself.
# tools/check_layers.sh checks which folders a library's sources include and
# which libraries it links.
function(kv_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  foreach(dep IN ITEMS kvhost_core kvhost_resbuf)
    if(dep IN_LIST ARG_DEPS)
      message(FATAL_ERROR "${name}: a module library sees the host only through kvhost_api, not ${dep}")
    endif()
  endforeach()
  add_library(${name} STATIC ${ARG_SOURCES})
  # Position-independent code would otherwise keep every exported function
  # open to replacement, so none is inlined into its callers in its own file
  # (the registry's and tables' small accessors above all).
  target_compile_options(${name} PRIVATE -fno-semantic-interposition)
  target_include_directories(${name} PUBLIC ${KV_MODULE_INCLUDE_ROOT})
  target_link_libraries(${name} PUBLIC kvhost_api ${ARG_DEPS})
endfunction()

# kv_test_pch()
# The precompiled header every test program is compiled against: GoogleTest
# and the standard headers the tests include most, parsed once per build
# instead of once per test source. It belongs to a small program of its own
# (kv_test_pch), so that the tests wait for nothing else to start compiling;
# the tests reuse it, which needs the same code generation flags, so a test
# must not add compile options that change them (definitions and warning
# options are fine). Building with -DCMAKE_DISABLE_PRECOMPILE_HEADERS=ON
# turns it off, e.g. to see whether a test includes every header it uses.
# The test programs themselves compile at -O1 with line tables only (-g1):
# they drive the code under test, which keeps the build's own flags, and at
# -O2 with full debug information their many small cases cost the build
# close to twice the time. Failures still show file and line. Under the
# sanitizers they compile at -O0: still instrumented, and a third quicker to
# build than at -O1, while the code under test keeps -O1.
if(KV_SANITIZE)
  set(KV_TEST_CODE_FLAGS -O0 -g1)
else()
  set(KV_TEST_CODE_FLAGS -O1 -g1)
endif()

function(kv_test_pch)
  set(main ${CMAKE_CURRENT_BINARY_DIR}/kv_test_pch_main.cpp)
  if(NOT EXISTS ${main})
    file(WRITE ${main} "int main() { return 0; }\n")
  endif()
  add_executable(kv_test_pch ${main})
  target_link_libraries(kv_test_pch PRIVATE GTest::gtest)
  target_compile_options(kv_test_pch PRIVATE ${KV_TEST_CODE_FLAGS})
  target_precompile_headers(kv_test_pch PRIVATE
    <gtest/gtest.h> <algorithm> <cmath> <cstdio> <cstdlib> <cstring> <filesystem> <fstream> <map>
    <memory> <set> <sstream> <string> <string_view> <vector>)
endfunction()

# kv_test(NAME SOURCES ... DEPS ... [WORKING_DIRECTORY dir])
# One GoogleTest executable; its cases are registered with CTest one by one.
# Every test links the host and the shared test kit (tests/support, namespace
# kvtest), and the guard that gives its in-process host no default root.
# Tests find the shared corpus and the project's samples through
# KV_SOURCE_DIR and KV_SHARED_DIR; a test that writes files does so in a
# kvtest::TempDir of its own, since the cases run in parallel.
function(kv_test name)
  cmake_parse_arguments(ARG "" "WORKING_DIRECTORY" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} kvhost_core kv_test_support kv_test_root_guard
                        GTest::gtest GTest::gmock GTest::gtest_main)
  # Module libraries see only the host's API headers, so the host library a
  # test links must stay on its link line even though it comes before the
  # module libraries that need it.
  if(kvhost_core IN_LIST ARG_DEPS)
    target_link_options(${name} PRIVATE "LINKER:--no-as-needed")
  endif()
  target_compile_definitions(${name} PRIVATE
    KV_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    KV_SHARED_DIR="${PROJECT_SOURCE_DIR}/../shared"
    KV_BINARY_DIR="${PROJECT_BINARY_DIR}")
  # Compiled against the one precompiled header of the test programs
  # (kv_test_pch, tests/CMakeLists.txt).
  target_compile_options(${name} PRIVATE ${KV_TEST_CODE_FLAGS})
  target_precompile_headers(${name} REUSE_FROM kv_test_pch)
  # GCC 12 no longer treats the standard headers as system headers once they
  # come precompiled, and reports its false -Warray-bounds,
  # -Wstringop-overflow and -Wstringop-overread inside the string code it
  # inlines into a test (e.g. std::string(KV_SOURCE_DIR) + "..."). The
  # libraries keep these warnings.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${name} PRIVATE -Wno-array-bounds -Wno-stringop-overflow -Wno-stringop-overread)
  endif()
  if(NOT ARG_WORKING_DIRECTORY)
    set(ARG_WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  endif()
  gtest_discover_tests(${name} WORKING_DIRECTORY ${ARG_WORKING_DIRECTORY}
                       DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60)
endfunction()
