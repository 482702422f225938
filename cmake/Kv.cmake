# Build helpers shared by every folder.

macro(kv_setup_flags)
  add_compile_options(-Wall -Wextra -Wpedantic -Wno-unused-parameter)
  if(KV_WERROR)
    add_compile_options(-Werror)
  endif()
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # g++ 12 reports std::string copies as overlapping at -O2 and above (a known false
    # positive inside libstdc++).
    add_compile_options(-Wno-restrict)
  endif()
  # The fuzz build carries ASan and UBSan itself, so the sanitizer tests and the fuzz targets
  # can share one compile of the code.
  if(KV_SANITIZE STREQUAL "address" AND NOT KV_FUZZ)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
  elseif(KV_SANITIZE STREQUAL "thread")
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
  endif()
  if(KV_FUZZ)
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
  endif()
  # Some eighty programs (tests, fuzz replays, benchmarks) carry most of the libraries:
  # compressed debug information, packed relative relocations (the sanitizers' data is
  # mostly pointers) and thin archives, which refer to the objects instead of copying
  # them, keep a build within a small disk.
  add_compile_options(-gz)
  add_link_options(-gz)
  # lld links them in a third of GNU ld's time; lld 15 and later pack the relocations too (14
  # lacks the version mark the C library needs with them).
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    find_program(KV_LLD ld.lld)
  endif()
  if(KV_LLD)
    add_link_options(-fuse-ld=lld)
    execute_process(COMMAND ${KV_LLD} --version OUTPUT_VARIABLE lld_version ERROR_QUIET)
    if(lld_version MATCHES "LLD ([0-9]+)" AND CMAKE_MATCH_1 GREATER_EQUAL 15)
      add_link_options(-Wl,-z,pack-relative-relocs)
    endif()
  else()
    add_link_options(-Wl,-z,pack-relative-relocs)
  endif()
  set(CMAKE_CXX_ARCHIVE_CREATE "<CMAKE_AR> qcT <TARGET> <LINK_FLAGS> <OBJECTS>")
  set(CMAKE_CXX_ARCHIVE_APPEND "<CMAKE_AR> qT <TARGET> <LINK_FLAGS> <OBJECTS>")
  find_package(Threads REQUIRED)
endmacro()

# Test programs are never fuzzed: their own code needs no coverage counters (the libraries they
# link keep theirs for the fuzz targets), and the counters and comparison hooks cost a quarter to
# a third of the tests' compile time.
macro(kv_without_fuzz_coverage)
  if(KV_FUZZ)
    get_directory_property(_kv_opts COMPILE_OPTIONS)
    list(TRANSFORM _kv_opts REPLACE "^-fsanitize=fuzzer-no-link," "-fsanitize=")
    set_directory_properties(PROPERTIES COMPILE_OPTIONS "${_kv_opts}")
  endif()
endmacro()

# kv_test_pch(<target> [QT]): the test program reuses the shared precompiled header of
# GoogleTest (QT: the one built with Qt's flags, which a Qt program's compile needs).
function(kv_test_pch target)
  cmake_parse_arguments(A "QT" "" "" ${ARGN})
  if(NOT KV_TEST_PCH)
    return()
  endif()
  if(A_QT)
    target_precompile_headers(${target} REUSE_FROM test_pch_qt)
  else()
    target_precompile_headers(${target} REUSE_FROM test_pch)
  endif()
endfunction()

# kv_gtest(<target> [SHARDS n] [ALONE tests...] [ENVIRONMENT vars...] [PROPERTIES props...]): the
# program's tests run as n CTest tests "<target>.<k>of<n>", each one process running its share
# (GoogleTest's sharding). A process per test paid a sanitizer build's start (about a second,
# most of it the shared libraries' relocations) three thousand times over; a few processes a
# program keep the cores busy without it. A failing shard's output names the failed tests; run
# one with the program itself and --gtest_filter.
# ALONE names tests (Suite.Test) that check what the program does once a run (a process): each
# runs as "<target>.<Suite.Test>" in a process of its own, and the shards leave it out; one that
# no longer matches a test fails.
function(kv_gtest target)
  cmake_parse_arguments(A "" "SHARDS" "ALONE;ENVIRONMENT;PROPERTIES" ${ARGN})
  if(NOT A_SHARDS)
    set(A_SHARDS 1)
  endif()
  set(args "")
  if(A_ALONE)
    list(JOIN A_ALONE ":" others)
    set(args "--gtest_filter=-${others}")
  endif()
  math(EXPR last "${A_SHARDS} - 1")
  foreach(i RANGE ${last})
    math(EXPR k "${i} + 1")
    set(name ${target}.${k}of${A_SHARDS})
    add_test(NAME ${name} COMMAND ${target} ${args} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    set(env ${A_ENVIRONMENT} GTEST_TOTAL_SHARDS=${A_SHARDS} GTEST_SHARD_INDEX=${i})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}" ${A_PROPERTIES})
  endforeach()
  foreach(test IN LISTS A_ALONE)
    set(name ${target}.${test})
    add_test(NAME ${name} COMMAND ${target} --gtest_filter=${test} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    set_tests_properties(${name} PROPERTIES FAIL_REGULAR_EXPRESSION "\\[  PASSED  \\] 0 tests"
                         ${A_PROPERTIES})
    if(A_ENVIRONMENT)
      set_tests_properties(${name} PROPERTIES ENVIRONMENT "${A_ENVIRONMENT}")
    endif()
  endforeach()
endfunction()

# Parsing the standard library's headers was a third or more of a library file's compile in the
# sanitizer build (half of a cold build of the libraries went with it): one precompiled header of
# them serves every library. Its flags are the libraries' own (position-independent code when
# they are shared; no per-library export macro, which nothing uses). A library built with Qt's
# flags compiles without it. The fuzz targets, programs, share one of their own.
set(KV_STD_PCH_HEADERS
  <algorithm> <array> <atomic> <chrono> <cmath> <condition_variable> <cstdint> <cstdio>
  <cstdlib> <cstring> <deque> <functional> <map> <memory> <mutex> <optional> <set> <span>
  <string> <string_view> <thread> <unordered_map> <utility> <vector>)

function(kv_std_pch_object name pic)
  file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/${name}.cpp CONTENT "")
  add_library(${name} OBJECT ${PROJECT_BINARY_DIR}/${name}.cpp)
  set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ${pic})
  target_precompile_headers(${name} PRIVATE ${KV_STD_PCH_HEADERS})
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    # Without its timestamp, the header compiled again from the same text is the same file, so
    # ccache serves a rebuild in the same folder (another folder's path is in the header).
    target_compile_options(${name} PRIVATE "SHELL:-Xclang -fno-pch-timestamp")
  endif()
endfunction()

function(kv_lib_pch name deps)
  if(NOT KV_LIB_PCH OR "${deps}" MATCHES "Qt6::")
    return()
  endif()
  if(NOT TARGET kv_std_pch)
    kv_std_pch_object(kv_std_pch ${KV_SHARED_LIBS})
  endif()
  set_target_properties(${name} PROPERTIES DEFINE_SYMBOL "")
  target_precompile_headers(${name} REUSE_FROM kv_std_pch)
endfunction()

# kv_library(<target> [DEPS libs...])
# One static library per folder, from the folder's own .cpp files (sub-folders are
# libraries of their own). Target names are the folder path with '/' -> '_'.
function(kv_library name)
  cmake_parse_arguments(A "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(srcs)
    if(KV_SHARED_LIBS)
      add_library(${name} SHARED ${srcs})
    else()
      add_library(${name} STATIC ${srcs})
    endif()
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${A_DEPS})
    kv_lib_pch(${name} "${A_DEPS}")
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${A_DEPS})
  endif()
  set_property(GLOBAL APPEND PROPERTY KV_LIBS ${name})
endfunction()

# A source may name the libraries it needs in a line "// link: lib1 lib2"; without one it
# links every library (so one half-built folder does not hold back the others' targets).
function(kv_source_libs src out)
  file(STRINGS ${src} lines REGEX "^// link: ")
  if(lines)
    string(REGEX REPLACE "^// link: " "" libs "${lines}")
    string(REPLACE " " ";" libs "${libs}")
  else()
    get_property(libs GLOBAL PROPERTY KV_LIBS)
  endif()
  set(${out} ${libs} PARENT_SCOPE)
endfunction()

# The targets' files compiled in unity batches (KV_UNITY): cmake/unity_groups.py puts together
# only files that share no name, since in one unit a call may silently go to another file's
# function of the same name. It reads the files' text, so a changed file configures again.
function(kv_unity_batches)
  if(NOT KV_UNITY OR NOT ARGN)
    return()
  endif()
  find_program(KV_PYTHON3 python3 HINTS /usr/bin)
  if(NOT KV_PYTHON3)
    return()
  endif()
  set(list "")
  set(deps ${PROJECT_SOURCE_DIR}/cmake/unity_groups.py)
  foreach(target IN LISTS ARGN)
    get_target_property(srcs ${target} SOURCES)
    get_target_property(dir ${target} SOURCE_DIR)
    foreach(s IN LISTS srcs)
      if(s MATCHES "\\.cpp$" AND NOT s MATCHES "^\\$<")
        cmake_path(ABSOLUTE_PATH s BASE_DIRECTORY ${dir} NORMALIZE OUTPUT_VARIABLE a)
        string(APPEND list "${target}|${a}\n")
        list(APPEND deps ${a})
      endif()
    endforeach()
    file(GLOB incs ${dir}/*.inc)
    list(APPEND deps ${incs})
  endforeach()
  list(GET ARGN 0 first)
  file(WRITE ${CMAKE_BINARY_DIR}/unity_files_${first}.txt "${list}")
  execute_process(COMMAND ${KV_PYTHON3} ${PROJECT_SOURCE_DIR}/cmake/unity_groups.py ${KV_UNITY_BATCH}
                          ${CMAKE_BINARY_DIR}/unity_files_${first}.txt
                  OUTPUT_VARIABLE out RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(WARNING "The files of ${first} and the rest compile one by one (cmake/unity_groups.py failed)")
    return()
  endif()
  string(REPLACE "\n" ";" lines "${out}")
  foreach(line IN LISTS lines)
    if(line MATCHES "^([^|]+)\\|([0-9]+)\\|(.+)$")
      set_source_files_properties(${CMAKE_MATCH_3} TARGET_DIRECTORY ${CMAKE_MATCH_1}
                                  PROPERTIES UNITY_GROUP ${CMAKE_MATCH_1}_${CMAKE_MATCH_2})
    endif()
  endforeach()
  set_target_properties(${ARGN} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
  list(REMOVE_DUPLICATES deps)
  set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${deps})
endfunction()
