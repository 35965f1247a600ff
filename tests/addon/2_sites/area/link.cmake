# The area stand-ins' geometry, tested directly.
target_sources(${name} PRIVATE ${CMAKE_SOURCE_DIR}/standins/TerrainAreaStandIns.cpp)
# The plateau and wall stand-ins, registered directly by the area tools' tests.
target_sources(${name} PRIVATE ${CMAKE_SOURCE_DIR}/standins/AreaStandIns.cpp)
target_sources(${name} PRIVATE ${CMAKE_SOURCE_DIR}/standins/BodyClip.cpp)
