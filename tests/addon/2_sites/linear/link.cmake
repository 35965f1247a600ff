# The stand-ins of the road and of the other linear parts, registered
# directly by the tests of their bodies.
target_sources(${name} PRIVATE ${CMAKE_SOURCE_DIR}/standins/RoadStandIns.cpp
                               ${CMAKE_SOURCE_DIR}/standins/LinearStandIns.cpp)
