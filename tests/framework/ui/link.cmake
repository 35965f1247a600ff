# zlib's crc32 rebuilds the checksums of hand-altered PNG headers.
find_package(ZLIB REQUIRED)
target_link_libraries(${name} PRIVATE ZLIB::ZLIB)
