# The site-work benchmark runs the add-on's commands on a simulated host, with
# the terrain's contour object drawn by its stand-in.
target_link_libraries(${bench_name} PRIVATE lantova_addon)
target_sources(${bench_name} PRIVATE ${CMAKE_SOURCE_DIR}/standins/TerrainStandIns.cpp
                                     ${CMAKE_SOURCE_DIR}/standins/ContourTrace.cpp)
target_include_directories(${bench_name} PRIVATE ${CMAKE_SOURCE_DIR})
target_compile_definitions(${bench_name} PRIVATE LANTOVA_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
