# The area stand-ins' geometry, tested directly.
target_sources(${name} PRIVATE ${CMAKE_SOURCE_DIR}/standins/TerrainAreaStandIns.cpp)
