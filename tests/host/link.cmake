# GEOS (C API) is the oracle of the regularisation tests; without it they skip.
find_library(LANTOVA_GEOS_C_LIB geos_c)
find_path(LANTOVA_GEOS_C_INCLUDE geos_c.h)
if(LANTOVA_GEOS_C_LIB AND LANTOVA_GEOS_C_INCLUDE)
  target_link_libraries(${name} PRIVATE ${LANTOVA_GEOS_C_LIB})
  target_include_directories(${name} PRIVATE ${LANTOVA_GEOS_C_INCLUDE})
  target_compile_definitions(${name} PRIVATE LANTOVA_HAVE_GEOS=1)
endif()
