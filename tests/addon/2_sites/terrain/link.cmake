# The terrain's analysis stand-ins, registered directly by the tests that
# read what the contour and slope parts draw.
target_sources(${name} PRIVATE ${CMAKE_SOURCE_DIR}/standins/TerrainStandIns.cpp
                               ${CMAKE_SOURCE_DIR}/standins/ContourTrace.cpp)
