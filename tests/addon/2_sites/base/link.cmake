# GEOS is the oracle of the site-object base's cut polygons.
lantova_geos_oracle(${name} "the cut polygon tiling test")
