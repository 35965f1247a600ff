# Build helpers shared by every layer.

# One static library per layer folder; host/app and test folders are built apart.
function(lantova_library name dir deps)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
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
  if(EXISTS ${CMAKE_SOURCE_DIR}/${dir}/link.cmake)
    include(${CMAKE_SOURCE_DIR}/${dir}/link.cmake)
  endif()
endfunction()

# One GoogleTest program per test folder; every *_test.cpp below it is part of it.
function(lantova_tests name dir libs)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*_test.cpp)
  if(NOT srcs)
    return()
  endif()
  file(GLOB_RECURSE support CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*_support.cpp)
  add_executable(${name} ${srcs} ${support})
  target_link_libraries(${name} PRIVATE ${libs} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    LANTOVA_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    LANTOVA_SHARED_DIR="${CMAKE_SOURCE_DIR}/../shared")
  if(EXISTS ${CMAKE_SOURCE_DIR}/${dir}/link.cmake)
    include(${CMAKE_SOURCE_DIR}/${dir}/link.cmake)
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
                       WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
endfunction()
