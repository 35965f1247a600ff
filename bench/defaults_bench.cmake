target_link_libraries(defaults_bench PRIVATE lantova_addon)
target_compile_definitions(defaults_bench PRIVATE LANTOVA_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
