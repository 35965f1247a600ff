# The part-cut benchmark runs the same corefinement on bare CGAL surface meshes
# for comparison.
set(CGAL_DO_NOT_WARN_ABOUT_CMAKE_BUILD_TYPE TRUE)
find_package(CGAL REQUIRED)
target_link_libraries(${bench_name} PRIVATE CGAL::CGAL)
