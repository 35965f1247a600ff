# The road benchmark places roads from the add-on's own library folder with
# the road part's stand-in.
target_link_libraries(${bench_name} PRIVATE lantova_addon)
target_sources(${bench_name} PRIVATE ${CMAKE_SOURCE_DIR}/standins/RoadStandIns.cpp
                                     ${CMAKE_SOURCE_DIR}/standins/BodyClip.cpp
                                     ${CMAKE_SOURCE_DIR}/standins/PlanMarks.cpp)
target_include_directories(${bench_name} PRIVATE ${CMAKE_SOURCE_DIR})
target_compile_definitions(${bench_name} PRIVATE LANTOVA_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
