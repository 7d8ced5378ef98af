# Sound files as games carry them and add them at run time, through libsndfile and the resampler.
fuzz_target(fuzz_sound_decode ${CMAKE_CURRENT_LIST_DIR}/Fuzz_Sound_Decode.cpp vl_sound)
# MIDI files' timing, read to play them by the media commands.
fuzz_target(fuzz_midi_timing ${CMAKE_CURRENT_LIST_DIR}/Fuzz_Midi_Timing.cpp vl_sound)
# Media command strings as games send them, one per line, to a drive with a disc.
fuzz_target(fuzz_media_command ${CMAKE_CURRENT_LIST_DIR}/Fuzz_Media_Command.cpp vl_sound)
