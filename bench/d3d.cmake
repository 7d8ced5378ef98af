# A lit, fogged 3D scene drawn from recorded models against the same geometry sent every frame.
vl_bench(vl_d3d_bench ${CMAKE_CURRENT_LIST_DIR}/D3D_Bench.cpp vl_graphics vl_platform_gl)
