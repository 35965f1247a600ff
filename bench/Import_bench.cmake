# The importers beside GDAL's own readers and its XYZ writer, in the same run.
find_package(PkgConfig REQUIRED)
pkg_check_modules(GDAL REQUIRED IMPORTED_TARGET gdal)
target_link_libraries(Import_bench PRIVATE lantova_addon PkgConfig::GDAL)
