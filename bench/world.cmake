# Motion of 10000 instances per step: friction, gravity and paths.
vl_bench(vl_world_bench ${CMAKE_CURRENT_LIST_DIR}/World_Bench.cpp vl_world vl_library)
# The collision pass of one step for 5000 moving instances: the grid against every pair.
vl_bench(vl_collision_bench ${CMAKE_CURRENT_LIST_DIR}/Collision_Bench.cpp vl_world vl_library)
# instance_nearest, place_free and collision_rectangle over 10000 instances, ns per call.
vl_bench(vl_interaction_bench ${CMAKE_CURRENT_LIST_DIR}/Interaction_Bench.cpp vl_world vl_library)
# 30000 path points added one by one: linear in the number of points.
vl_bench(vl_path_bench ${CMAKE_CURRENT_LIST_DIR}/Path_Bench.cpp vl_library)
# mp_potential_step for 1000 instances, and mp_grid_path on 512 x 512 grids beside a plain
# breadth-first search and A*, ms per search.
vl_bench(vl_motion_grid_bench ${CMAKE_CURRENT_LIST_DIR}/Motion_Grid_Bench.cpp vl_world vl_library)
