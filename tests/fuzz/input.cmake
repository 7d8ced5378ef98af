# Recorded input: the text files --replay reads and --record writes. The reader needs nothing of the
# runner around it but the state it lives in, so it is built alone.
fuzz_target(fuzz_input_file ${CMAKE_CURRENT_LIST_DIR}/Fuzz_Input_File.cpp)
target_sources(fuzz_input_file PRIVATE ${PROJECT_SOURCE_DIR}/runner/IO_Replay.cpp ${PROJECT_SOURCE_DIR}/runner/Runner_State.cpp)
target_include_directories(fuzz_input_file PRIVATE ${PROJECT_SOURCE_DIR})
