# Compiles a file that includes gameplay/game_state.h with the project's flags, which must pass,
# and with each kind of arithmetic that plays differently, which must stop at the guard there
# with its message (not at some other error).
#   cmake -DCOMPILER=CXX -DINCLUDE_DIR=SRC "-DPLAY_FLAGS=FLAGS" -DX87_FLAGS=FLAGS -DWORK_DIR=DIR
#     -P arithmetic_guard.cmake
# PLAY_FLAGS are the flags the project builds play with; X87_FLAGS is empty where the processor
# has no x87.
foreach(name COMPILER INCLUDE_DIR PLAY_FLAGS WORK_DIR)
  if(NOT DEFINED ${name})
    message(FATAL_ERROR "arithmetic_guard.cmake needs -D${name}=")
  endif()
endforeach()

file(MAKE_DIRECTORY ${WORK_DIR})
set(source ${WORK_DIR}/includes_game_state.cpp)
file(WRITE ${source} "#include \"gameplay/game_state.h\"\n")
set(message "play needs SSE arithmetic (-msse2 -mfpmath=sse), no -ffast-math, and -ffp-contract=off")

# name|flags|whether it must build
set(cases "project's flags|${PLAY_FLAGS}|yes" "-ffast-math|${PLAY_FLAGS} -ffast-math|no"
  "-Ofast|${PLAY_FLAGS} -Ofast|no")
if(X87_FLAGS)
  list(APPEND cases "x87 (${X87_FLAGS})|${PLAY_FLAGS} ${X87_FLAGS}|no")
endif()

set(failures 0)
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 name)
  list(GET parts 1 flags)
  list(GET parts 2 builds)
  separate_arguments(flags UNIX_COMMAND "${flags}")
  execute_process(
    COMMAND ${COMPILER} -std=c++17 -fsyntax-only ${flags} -I${INCLUDE_DIR} ${source}
    RESULT_VARIABLE code OUTPUT_VARIABLE output ERROR_VARIABLE output)
  string(FIND "${output}" "${message}" at)
  if(builds STREQUAL "yes" AND NOT code EQUAL 0)
    message(SEND_ERROR "${name}: did not build:\n${output}")
    math(EXPR failures "${failures} + 1")
  elseif(builds STREQUAL "no" AND (code EQUAL 0 OR at EQUAL -1))
    message(SEND_ERROR "${name}: expected the guard's message, got exit ${code}:\n${output}")
    math(EXPR failures "${failures} + 1")
  elseif(builds STREQUAL "yes")
    message(STATUS "${name}: builds")
  else()
    message(STATUS "${name}: stops at the guard")
  endif()
endforeach()
if(failures GREATER 0)
  message(FATAL_ERROR "${failures} case(s) failed")
endif()
