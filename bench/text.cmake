# 1000 draw_text calls of 40 characters per frame with the default font on llvmpipe through EGL.
vl_bench(vl_text_bench ${CMAKE_CURRENT_LIST_DIR}/Text_Bench.cpp vl_graphics vl_platform_gl)
