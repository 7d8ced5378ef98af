# The project files vlpack reads: game.json with the key paths of its messages, and the checks.
fuzz_target(fuzz_project ${CMAKE_CURRENT_LIST_DIR}/Fuzz_Project.cpp vl_writer)
