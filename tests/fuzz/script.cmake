fuzz_target(script_compile ${CMAKE_CURRENT_LIST_DIR}/Script_Fuzz.cpp vl_script)
fuzz_target(fuzz_script_library ${CMAKE_CURRENT_LIST_DIR}/Fuzz_Script_Library.cpp vl_runner vl_testsupport
            vl_platform_heap)
