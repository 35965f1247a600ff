# The import benchmarks read the same files with GDAL's C API for comparison.
find_library(LANTOVA_GDAL_LIB gdal REQUIRED)
find_path(LANTOVA_GDAL_INCLUDE gdal.h PATH_SUFFIXES gdal REQUIRED)
target_link_libraries(${bench_name} PRIVATE lantova_addon ${LANTOVA_GDAL_LIB})
target_include_directories(${bench_name} PRIVATE ${LANTOVA_GDAL_INCLUDE})
