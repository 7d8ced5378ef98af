# Sprites and backgrounds added from files while a game runs, through their built-in functions,
# then merged, masked, saved and deleted.
fuzz_target(fuzz_resource_files ${CMAKE_CURRENT_LIST_DIR}/Fuzz_Resource_Files.cpp vl_library)
