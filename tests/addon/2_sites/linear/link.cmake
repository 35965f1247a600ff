# The linear parts' stand-ins, registered directly by the tests of their bodies.
target_sources(${name} PRIVATE ${CMAKE_SOURCE_DIR}/standins/LinearStandIns.cpp)
