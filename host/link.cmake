# The resource registry reads the project's resources/ unless told otherwise.
target_compile_definitions(host PRIVATE LANTOVA_RESOURCE_DIR="${CMAKE_SOURCE_DIR}/resources")
