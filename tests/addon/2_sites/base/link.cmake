# GEOS is the oracle of the site-object base's cut polygons.
lantova_geos_oracle(${name} "the cut polygon tiling test")
# The band stand-ins, registered directly by the tests of the site parts' bodies.
target_sources(${name} PRIVATE ${CMAKE_SOURCE_DIR}/standins/BandStandIns.cpp)
# The plan marks (slope ticks, level texts) the area and linear stand-ins draw with.
target_sources(${name} PRIVATE ${CMAKE_SOURCE_DIR}/standins/PlanMarks.cpp)
