# The text files of 3D models that games load.
fuzz_target(fuzz_model_file ${CMAKE_CURRENT_LIST_DIR}/Fuzz_Model_File.cpp vl_graphics)
