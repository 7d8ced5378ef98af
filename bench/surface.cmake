# 1000 surfaces of 32 x 32 drawn per frame against 1000 different sprites of 32 x 32, on llvmpipe
# through EGL: 1000 textures either way.
vl_bench(vl_surface_bench ${CMAKE_CURRENT_LIST_DIR}/Surface_Bench.cpp vl_graphics vl_platform_gl)
