# GEOS is the oracle of the polygon clipping tests.
lantova_geos_oracle(${name} "the clipping comparison tests")
