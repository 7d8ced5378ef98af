# The mixer: 64 playing instances with fades, as a share of one core in real time (the test
# header that writes WAV files is header-only).
vl_bench(vl_sound_bench ${CMAKE_CURRENT_LIST_DIR}/Sound_Bench.cpp vl_sound)
# Effects and 3D sound, and the same chain in libsox's own effects chain beside ours.
pkg_check_modules(SOX_CHAIN REQUIRED IMPORTED_TARGET sox)
vl_bench(vl_sound_effect_bench ${CMAKE_CURRENT_LIST_DIR}/Sound_Effect_Bench.cpp vl_sound PkgConfig::SOX_CHAIN)
