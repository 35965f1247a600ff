# GEOS is the oracle of the regularisation tests.
lantova_geos_oracle(${name} "the regularisation comparison tests")

# Stand-in modules the library tests load from temporary library folders: each
# links no host and finds the host's calls in the test program, as the
# add-on's module finds them in the runner (so the program exports them).
foreach(variant Box Empty Throwing NoFunction)
  set(module lantova_test_standins_${variant})
  add_library(${module} MODULE ${CMAKE_SOURCE_DIR}/tests/host/library/modules/TestStandIns.cpp)
  set_target_properties(${module} PROPERTIES PREFIX "" OUTPUT_NAME "TestStandIns${variant}"
                        LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/test-modules)
  target_include_directories(${module} PRIVATE ${CMAKE_SOURCE_DIR})
  target_compile_definitions(${module} PRIVATE TEST_MODULE_${variant})
  add_dependencies(${name} ${module})
endforeach()
set_target_properties(${name} PROPERTIES ENABLE_EXPORTS ON)
target_compile_definitions(${name} PRIVATE LANTOVA_TEST_MODULES="${CMAKE_BINARY_DIR}/test-modules")
