# The grid, drawing, shapefile and SOSI import commands on a simulated host beside GDAL's read-all.
find_package(PkgConfig REQUIRED)
pkg_check_modules(GDAL REQUIRED IMPORTED_TARGET gdal)
target_link_libraries(ImportCommands_bench PRIVATE lantova_addon PkgConfig::GDAL)
target_compile_definitions(ImportCommands_bench PRIVATE LANTOVA_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
