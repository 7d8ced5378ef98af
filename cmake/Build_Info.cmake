# Writes OUTPUT, the commit and build type that --version tells, at every build; the file changes
# only when they do, so only the program's entry is compiled again.
# Usage: cmake -DSOURCE_DIR=... -DOUTPUT=... -DBUILD_TYPE=... -P Build_Info.cmake
execute_process(COMMAND git -C ${SOURCE_DIR} rev-parse --short=12 HEAD OUTPUT_VARIABLE commit
                RESULT_VARIABLE failed OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
if(failed OR commit STREQUAL "")
  set(commit "unknown")
endif()
set(text "#pragma once\n#define VL_COMMIT \"${commit}\"\n#define VL_BUILD_TYPE \"${BUILD_TYPE}\"\n")
if(EXISTS ${OUTPUT})
  file(READ ${OUTPUT} old)
endif()
if(NOT old STREQUAL text)
  file(WRITE ${OUTPUT} "${text}")
endif()
