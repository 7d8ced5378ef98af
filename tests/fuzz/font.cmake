# Font records of the game data, measured once they load.
fuzz_target(fuzz_font_record ${CMAKE_CURRENT_LIST_DIR}/Fuzz_Font_Record.cpp vl_data)
