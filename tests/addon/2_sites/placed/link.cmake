# The tree stand-in, registered directly by the tests of the tree part's symbol and body.
target_sources(${name} PRIVATE ${CMAKE_SOURCE_DIR}/standins/TreeStandIns.cpp)
