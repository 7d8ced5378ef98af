# A million calls of a two-real function of a library through the library table, against direct
# calls of it from C++.
add_library(vl_bench_dll MODULE ${PROJECT_SOURCE_DIR}/tests/library/dll/Test_Library.c)
target_compile_definitions(vl_bench_dll PRIVATE VL_WHICH=0)
target_compile_options(vl_bench_dll PRIVATE -fvisibility=hidden)
vl_bench(vl_dll_bench ${CMAKE_CURRENT_LIST_DIR}/Dll_Bench.cpp vl_script)
add_dependencies(vl_dll_bench vl_bench_dll)
target_compile_definitions(vl_dll_bench PRIVATE VL_BENCH_DLL="$<TARGET_FILE:vl_bench_dll>")
