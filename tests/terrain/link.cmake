# GEOS (C API) is the oracle of the real-data terrain area check; without it those
# tests skip with a message.
find_library(LANTOVA_GEOS_C_LIB geos_c)
find_path(LANTOVA_GEOS_C_INCLUDE geos_c.h)
if(LANTOVA_GEOS_C_LIB AND LANTOVA_GEOS_C_INCLUDE)
  target_link_libraries(${name} PRIVATE ${LANTOVA_GEOS_C_LIB})
  target_include_directories(${name} PRIVATE ${LANTOVA_GEOS_C_INCLUDE})
  target_compile_definitions(${name} PRIVATE LANTOVA_HAVE_GEOS=1)
else()
  message(STATUS "GEOS C library not found: the real-data terrain area check will skip (apt install libgeos-dev)")
endif()
