# The contour tracer of the terrain's contour object beside GDAL's contour
# generator (its C API, linked directly), in the same run.
find_package(PkgConfig REQUIRED)
pkg_check_modules(GDAL REQUIRED IMPORTED_TARGET gdal)
target_sources(${bench_name} PRIVATE ${CMAKE_SOURCE_DIR}/standins/ContourTrace.cpp
                                      ${CMAKE_SOURCE_DIR}/standins/TerrainStandIns.cpp)
target_link_libraries(${bench_name} PRIVATE lantova_addon PkgConfig::GDAL)
target_compile_definitions(${bench_name} PRIVATE LANTOVA_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
