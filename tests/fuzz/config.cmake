# The player's config file, read at every start.
fuzz_target(fuzz_config ${CMAKE_CURRENT_LIST_DIR}/Fuzz_Config.cpp vl_runner)
