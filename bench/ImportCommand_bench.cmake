# The text import command on a simulated host beside GDAL's CSV read-all.
find_package(PkgConfig REQUIRED)
pkg_check_modules(GDAL REQUIRED IMPORTED_TARGET gdal)
target_link_libraries(ImportCommand_bench PRIVATE lantova_addon PkgConfig::GDAL)
target_compile_definitions(ImportCommand_bench PRIVATE LANTOVA_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
