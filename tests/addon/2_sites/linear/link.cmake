# The road part's stand-in, registered directly by the road tests.
target_sources(${name} PRIVATE ${CMAKE_SOURCE_DIR}/standins/RoadStandIns.cpp)
