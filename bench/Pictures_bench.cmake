# The picture and download benchmarks run libpng and libcurl directly for comparison.
find_package(PNG REQUIRED)
find_package(CURL REQUIRED)
target_link_libraries(${bench_name} PRIVATE PNG::PNG CURL::libcurl)
