# Built-in functions have one way to be written: no argument-list macro (VL_..._ARGS) and no per-file
# reader of arguments (Flag, Num, Int, Bool, Real, Whole taking an RValue) outside the shared ones.
# -DEXTRA=TEXT checks that text too, as if it were a source (the self-test).
file(GLOB_RECURSE sources ${SOURCE_DIR}/*/*.cpp ${SOURCE_DIR}/*/*.h)
list(FILTER sources EXCLUDE REGEX "/(build|tests|bench|examples)/")
set(found "")
foreach(source ${sources})
  file(STRINGS ${source} lines REGEX "#define VL_[A-Z_]*ARGS|^(bool|double|int32_t|int64_t) (Flag|Num|Int|Bool|Real|Whole)\\(const RValue")
  foreach(line ${lines})
    string(APPEND found "${source}: ${line}\n")
  endforeach()
endforeach()
if(EXTRA MATCHES "#define VL_[A-Z_]*ARGS|(bool|double|int32_t|int64_t) (Flag|Num|Int|Bool|Real|Whole)\\(const RValue")
  string(APPEND found "EXTRA: ${EXTRA}\n")
endif()
if(found)
  message(FATAL_ERROR "built-in functions take RCall and read their arguments through it (script/Builtin.h):\n${found}")
endif()
