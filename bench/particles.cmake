# One update of a particle system holding 10,000 or 100,000 particles, without drawing.
vl_bench(vl_particle_bench ${CMAKE_CURRENT_LIST_DIR}/Particle_Bench.cpp vl_particles)
