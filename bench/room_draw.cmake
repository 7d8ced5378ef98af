# A room of 2000 instances with sprites and 5000 tiles drawn through the room drawing: whole frames
# on llvmpipe through EGL, the same on the null device (sorting, merging and building quads), and
# sorting alone.
vl_bench(vl_room_draw_bench ${CMAKE_CURRENT_LIST_DIR}/Room_Draw_Bench.cpp vl_graphics vl_platform_gl)
