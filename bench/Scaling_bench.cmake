# The importers timed at two sizes.
target_link_libraries(${bench_name} PRIVATE lantova_addon)
