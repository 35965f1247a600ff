# The site shapes benchmark builds band outlines and bodies through the add-on
# and runs GEOS on the same rings for comparison.
target_link_libraries(${bench_name} PRIVATE lantova_addon)
find_library(LANTOVA_GEOS_C_LIB geos_c REQUIRED)
find_path(LANTOVA_GEOS_C_INCLUDE geos_c.h REQUIRED)
target_link_libraries(${bench_name} PRIVATE ${LANTOVA_GEOS_C_LIB})
target_include_directories(${bench_name} PRIVATE ${LANTOVA_GEOS_C_INCLUDE} ${CMAKE_SOURCE_DIR})
