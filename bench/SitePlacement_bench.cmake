# The placement benchmark plays the add-on's commands on a simulated host with
# every site part's stand-in registered as the stand-in module does.
file(GLOB site_placement_standins ${CMAKE_SOURCE_DIR}/standins/*.cpp)
target_link_libraries(${bench_name} PRIVATE lantova_addon)
target_sources(${bench_name} PRIVATE ${site_placement_standins})
target_include_directories(${bench_name} PRIVATE ${CMAKE_SOURCE_DIR})
target_compile_definitions(${bench_name} PRIVATE LANTOVA_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
