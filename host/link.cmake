# The resource registry reads the project's resources/ unless told otherwise.
target_compile_definitions(host PRIVATE LANTOVA_RESOURCE_DIR="${CMAKE_SOURCE_DIR}/resources")

# CGAL (header-only over GMP and MPFR) serves the 3D model: mesh triangulation,
# solid operations and exact measures. Only host/model3d includes its headers.
# This file is read inside a CMake function: the switch must reach the top
# level, where CGAL checks it at the end of configuration.
set(CGAL_DO_NOT_WARN_ABOUT_CMAKE_BUILD_TYPE TRUE)
set(CGAL_DO_NOT_WARN_ABOUT_CMAKE_BUILD_TYPE TRUE PARENT_SCOPE)
find_package(CGAL REQUIRED)
target_link_libraries(host PRIVATE CGAL::CGAL)

# libpng decodes and encodes the host's PNG pictures (one translation unit of host/dg).
find_package(PNG REQUIRED)
target_link_libraries(host PRIVATE PNG::PNG)

# libcurl carries the host's HTTP read stream (one translation unit of host/os).
find_package(CURL REQUIRED)
target_link_libraries(host PRIVATE CURL::libcurl)

# The library manager loads stand-in modules (dlopen; part of the C library on
# current systems, a library of its own on older ones).
target_link_libraries(host PRIVATE ${CMAKE_DL_LIBS})

# The memory layer clears large pages ahead on a thread of its own.
find_package(Threads REQUIRED)
target_link_libraries(host PRIVATE Threads::Threads)
