# Recorded input: the text files --replay reads and --record writes.
fuzz_target(fuzz_input_file ${CMAKE_CURRENT_LIST_DIR}/Fuzz_Input_File.cpp vl_runner)
