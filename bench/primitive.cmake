# 10000 filled rectangles then 10000 lines per frame on llvmpipe through EGL: batched, and one
# draw call per shape.
vl_bench(vl_primitive_bench ${CMAKE_CURRENT_LIST_DIR}/Primitive_Bench.cpp vl_graphics vl_platform_gl)
