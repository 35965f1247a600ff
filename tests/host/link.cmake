# GEOS is the oracle of the regularisation tests.
lantova_geos_oracle(${name} "the regularisation comparison tests")
