# The band's level-across runs beside GEOS's projection on the same edges.
find_library(LANTOVA_GEOS_C_LIB geos_c REQUIRED)
find_path(LANTOVA_GEOS_C_INCLUDE geos_c.h REQUIRED)
target_link_libraries(${bench_name} PRIVATE lantova_addon ${LANTOVA_GEOS_C_LIB})
target_include_directories(${bench_name} PRIVATE ${LANTOVA_GEOS_C_INCLUDE})
