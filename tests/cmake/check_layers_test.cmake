# Tests cmake/check_layers.cmake on small trees written outside the source tree: each bad file must fail
# the check, the good one must pass. Run as: cmake -DCHECK=<check_layers.cmake> -DWORK=<scratch dir> -P this
# A "@" stands for the semicolon that would split the list.
set(cases
  "shell/bad.cpp|const char* home = std::getenv(\"HOME\")@|environment"
  "graphics/bad.cpp|auto now = std::chrono::steady_clock::now()@|clock"
  "audio/bad.cpp|std::this_thread::sleep_for(wait)@|sleeps"
  "script/bad.cpp|long seed = time(nullptr)@|clock"
  "text/bad.cpp|#include <chrono>|clock"
  "shell/bad.cpp|#include <SDL2/SDL.h>|platform"
  "base/bad.cpp|#include \"graphics/scene.h\"|layering"
  "script/bad.h|#include \"text/choices.h\"|layering")
set(n 0)
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 file)
  list(GET parts 1 code)
  list(GET parts 2 expected)
  string(REPLACE "@" ";" code "${code}")
  set(root ${WORK}/case${n})
  math(EXPR n "${n} + 1")
  file(REMOVE_RECURSE ${root})
  file(WRITE ${root}/src/${file} "${code}\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${root} -P ${CHECK} RESULT_VARIABLE result ERROR_VARIABLE out)
  if(result EQUAL 0)
    message(FATAL_ERROR "the layer check accepted src/${file}: ${code}")
  endif()
  if(NOT out MATCHES "${expected}")
    message(FATAL_ERROR "the layer check rejected src/${file} for another reason:\n${out}")
  endif()
endforeach()

# Names that only look like the forbidden ones, and the same calls in a host backend, pass.
set(root ${WORK}/good)
file(REMOVE_RECURSE ${root})
file(WRITE ${root}/src/shell/good.cpp "#include \"graphics/frame_clock.h\"\nint frame_time(int t) { return runtime(0) + t; }\n")
file(WRITE ${root}/src/platform/sdl/host.cpp "#include <chrono>\nauto now = std::chrono::steady_clock::now();\n")
file(WRITE ${root}/src/app/env.cpp "const char* home = std::getenv(\"HOME\");\n")
execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${root} -P ${CHECK} RESULT_VARIABLE result ERROR_VARIABLE out)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the layer check rejected a good tree:\n${out}")
endif()
file(REMOVE_RECURSE ${WORK})
message(STATUS "check_layers: ${n} bad trees rejected, the good one accepted")
