# The terrain benchmark runs the add-on's terrain command on a simulated host
# and compares it with a bare CGAL constrained triangulation of the same input.
set(CGAL_DO_NOT_WARN_ABOUT_CMAKE_BUILD_TYPE TRUE)
find_package(CGAL REQUIRED)
target_link_libraries(${bench_name} PRIVATE lantova_addon CGAL::CGAL)
target_compile_definitions(${bench_name} PRIVATE LANTOVA_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
target_compile_definitions(${bench_name} PRIVATE LANTOVA_DATA_DIR="${CMAKE_SOURCE_DIR}/../shared/data")
