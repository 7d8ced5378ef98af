# The rich text of game information and text splashes.
fuzz_target(fuzz_rich_text ${CMAKE_CURRENT_LIST_DIR}/Fuzz_Rich_Text.cpp vl_data)
