# Build helpers shared by every layer.

# The interpreter of the oracles written in Python (and of the runner's
# checks): Debian's own, which sees the modules Debian's packages install
# (python3-gdal, python3-ezdxf, python3-pyshp, ...). A python3 met first on
# PATH may be another interpreter without them, and the oracles would skip.
set(LANTOVA_ORACLE_PYTHON /usr/bin/python3)

# One static library per layer folder; host/app and test folders are built apart.
function(lantova_library name dir deps)
  set(srcs "")
  foreach(d ${dir})
    file(GLOB_RECURSE s CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${d}/*.cpp)
    list(APPEND srcs ${s})
  endforeach()
  list(FILTER srcs EXCLUDE REGEX "/host/app/")
  if(srcs)
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
  endif()
  if(deps)
    get_target_property(kind ${name} TYPE)
    if(kind STREQUAL "INTERFACE_LIBRARY")
      target_link_libraries(${name} INTERFACE ${deps})
    else()
      target_link_libraries(${name} PUBLIC ${deps})
    endif()
  endif()
  # Extra link needs of a layer live in <dir>/link.cmake when it has any.
  foreach(d ${dir})
    if(EXISTS ${CMAKE_SOURCE_DIR}/${d}/link.cmake)
      include(${CMAKE_SOURCE_DIR}/${d}/link.cmake)
    endif()
  endforeach()
endfunction()

# One GoogleTest program per test folder; every *_test.cpp below it is part of it.
function(lantova_tests name dir libs)
  set(srcs "")
  set(support "")
  foreach(d ${dir})
    file(GLOB_RECURSE s CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${d}/*_test.cpp)
    list(APPEND srcs ${s})
    file(GLOB_RECURSE s CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${d}/*_support.cpp)
    list(APPEND support ${s})
  endforeach()
  if(NOT srcs)
    return()
  endif()
  # tests/support/ is linked into every program: the shared listener that
  # checks live handles, pointers and violations after each test.
  file(GLOB shared CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/support/*.cpp)
  add_executable(${name} ${srcs} ${support} ${shared})
  target_link_libraries(${name} PRIVATE ${libs} GTest::gtest GTest::gmock GTest::gtest_main)
  # Oracle tests read the shared sample data kept beside the repository.
  target_compile_definitions(${name} PRIVATE LANTOVA_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
                                             LANTOVA_SHARED_DIR="${CMAKE_SOURCE_DIR}/../shared"
                                             LANTOVA_ORACLE_PYTHON="${LANTOVA_ORACLE_PYTHON}")
  # Extra link needs of a test folder live in a link.cmake anywhere below it.
  foreach(d ${dir})
    file(GLOB_RECURSE links CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${d}/link.cmake)
    foreach(l ${links})
      include(${l})
    endforeach()
  endforeach()
  if(LANTOVA_TEST_EACH OR name IN_LIST LANTOVA_TESTS_EACH_PROGRAMS)
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
                         WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
    return()
  endif()
  # A sanitized test program spends a second or more of processor time only
  # to start and end (the sanitizers' tables of its checks, the leak scan of
  # its data): one process per test took most of a test run. Each program
  # runs in shards of about forty tests, a process each, side by side.
  set(count 0)
  foreach(f ${srcs})
    file(STRINGS ${f} cases REGEX "^(TEST|TEST_F|TEST_P|TYPED_TEST)\\(")
    list(LENGTH cases n)
    math(EXPR count "${count} + ${n}")
  endforeach()
  math(EXPR shards "${count} / 40 + 1")
  math(EXPR last "${shards} - 1")
  foreach(i RANGE ${last})
    add_test(NAME ${name}.shard${i} COMMAND ${name} WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
    set_tests_properties(${name}.shard${i} PROPERTIES
                         ENVIRONMENT "GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${i}")
  endforeach()
endfunction()

# Fuzz entry points: every tests/fuzz/<name>_fuzz.cpp defines LLVMFuzzerTestOneInput
# over one reader of outside input, and tests/fuzz/corpus/<name>/ holds its
# seeds; nothing else needs adding. An entry point links framework_core and
# host unless a line "// fuzz-libs: <targets separated by spaces>" names others;
# a line "// fuzz-sources: <files below the source folder>" compiles sources
# that are in no library (the runner's) into it.
# With LANTOVA_FUZZ (clang) each is a libFuzzer program, otherwise a program
# that replays the files it is given; either way the test Fuzz.<name> runs the
# corpus once.
function(lantova_fuzz_targets)
  file(GLOB entries CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/fuzz/*_fuzz.cpp)
  set(all "")
  foreach(f ${entries})
    get_filename_component(base ${f} NAME_WE)
    string(REGEX REPLACE "_fuzz$" "" name ${base})
    set(libs framework_core host)
    file(STRINGS ${f} marker REGEX "^// fuzz-libs:" LIMIT_COUNT 1)
    if(marker)
      string(REGEX REPLACE "^// fuzz-libs:[ ]*" "" libs "${marker}")
      separate_arguments(libs)
    endif()
    set(extra "")
    file(STRINGS ${f} sources REGEX "^// fuzz-sources:" LIMIT_COUNT 1)
    if(sources)
      string(REGEX REPLACE "^// fuzz-sources:[ ]*" "" sources "${sources}")
      separate_arguments(sources)
      foreach(s ${sources})
        list(APPEND extra ${CMAKE_SOURCE_DIR}/${s})
      endforeach()
    endif()
    set(corpus ${CMAKE_SOURCE_DIR}/tests/fuzz/corpus/${name})
    if(LANTOVA_FUZZ)
      add_executable(${base} ${f} ${extra})
      target_link_options(${base} PRIVATE -fsanitize=fuzzer)
      add_test(NAME Fuzz.${name} COMMAND ${base} -runs=0 ${corpus})
    else()
      add_executable(${base} ${f} ${extra} ${CMAKE_SOURCE_DIR}/tests/fuzz/replay_main.cpp)
      add_test(NAME Fuzz.${name} COMMAND ${base} ${corpus})
    endif()
    target_link_libraries(${base} PRIVATE ${libs} ${CMAKE_DL_LIBS})
    # Entry points that load the add-on find its resources and library here.
    target_compile_definitions(${base} PRIVATE LANTOVA_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
    list(APPEND all ${base})
  endforeach()
  add_custom_target(fuzz DEPENDS ${all})
endfunction()

# A loadable plug-in (no "lib" prefix) named LantovaPlus in `outdir`, linking `ARGN`.
function(lantova_plugin target source outdir)
  add_library(${target} MODULE ${source})
  set_target_properties(${target} PROPERTIES PREFIX "" OUTPUT_NAME LantovaPlus
                        LIBRARY_OUTPUT_DIRECTORY ${outdir})
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(${target} PRIVATE ${ARGN})
endfunction()

# GEOS's C API as a test oracle: linked when installed; otherwise the tests
# that need it skip, and configure says which ones (`what`) and how to get it.
function(lantova_geos_oracle target what)
  find_library(LANTOVA_GEOS_C_LIB geos_c)
  find_path(LANTOVA_GEOS_C_INCLUDE geos_c.h)
  if(LANTOVA_GEOS_C_LIB AND LANTOVA_GEOS_C_INCLUDE)
    target_link_libraries(${target} PRIVATE ${LANTOVA_GEOS_C_LIB})
    target_include_directories(${target} PRIVATE ${LANTOVA_GEOS_C_INCLUDE})
    target_compile_definitions(${target} PRIVATE LANTOVA_HAVE_GEOS=1)
  else()
    message(STATUS "GEOS C library not found: ${what} will skip (apt install libgeos-dev)")
  endif()
endfunction()
