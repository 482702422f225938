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
  add_link_options(-gz -Wl,-z,pack-relative-relocs)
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
  if(A_QT)
    target_precompile_headers(${target} REUSE_FROM test_pch_qt)
  else()
    target_precompile_headers(${target} REUSE_FROM test_pch)
  endif()
endfunction()

# kv_gtest(<target> [SHARDS n] [ENVIRONMENT vars...] [PROPERTIES props...]): the program's
# tests run as n CTest tests "<target>.<k>of<n>", each one process running its share
# (GoogleTest's sharding). A process per test paid a sanitizer build's start (about a second,
# most of it the shared libraries' relocations) three thousand times over; a few processes a
# program keep the cores busy without it. A failing shard's output names the failed tests; run
# one with the program itself and --gtest_filter.
function(kv_gtest target)
  cmake_parse_arguments(A "" "SHARDS" "ENVIRONMENT;PROPERTIES" ${ARGN})
  if(NOT A_SHARDS)
    set(A_SHARDS 1)
  endif()
  math(EXPR last "${A_SHARDS} - 1")
  foreach(i RANGE ${last})
    math(EXPR k "${i} + 1")
    set(name ${target}.${k}of${A_SHARDS})
    add_test(NAME ${name} COMMAND ${target} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    set(env ${A_ENVIRONMENT} GTEST_TOTAL_SHARDS=${A_SHARDS} GTEST_SHARD_INDEX=${i})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}" ${A_PROPERTIES})
  endforeach()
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
