# Fails the build when source code breaks the layering:
# - engine code (everything under src/ but the host backends and src/app) includes a platform header:
#   SDL, OpenGL, ImGui or an operating-system interface;
# - engine code reads the environment, the wall clock or sleeps by itself (getenv, std::chrono,
#   std::this_thread, time(), clock_gettime …): it asks the host, and src/app passes the environment in;
# - a folder includes a header of a folder on its own floor or above it (the floors below, lowest first;
#   a folder imports only folders on lower floors, so no two folders import each other).
# Run as: cmake -DROOT=<tree holding src/> -P check_layers.cmake
set(floors
  "base platform/files"
  "platform resources persist"
  "script"
  "audio graphics"
  "text"
  "authoring extras tools"
  "shell"
  "platform/fonts platform/movie"
  "platform/headless platform/sdl"
  "app")
set(floor 0)
foreach(row IN LISTS floors)
  string(REPLACE " " ";" names "${row}")
  foreach(name IN LISTS names)
    set("floor_${name}" ${floor})
  endforeach()
  math(EXPR floor "${floor} + 1")
endforeach()

file(GLOB_RECURSE files ${ROOT}/src/*.h ${ROOT}/src/*.cpp)
set(bad "")
set(clock "")
set(upward "")
foreach(f IN LISTS files)
  file(RELATIVE_PATH rel ${ROOT}/src ${f})
  get_filename_component(folder ${rel} DIRECTORY)
  if(NOT DEFINED "floor_${folder}")
    list(APPEND upward "${rel}: folder src/${folder} has no floor in cmake/check_layers.cmake")
    continue()
  endif()
  set(own ${floor_${folder}})
  file(STRINGS ${f} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[a-z_/0-9]+\\.h\"")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([a-z_/0-9]+)/[a-z_0-9]+\\.h\".*" "\\1" target "${line}")
    if(target STREQUAL line OR target STREQUAL folder OR NOT DEFINED "floor_${target}")
      continue()
    endif()
    if(NOT floor_${target} LESS own)
      list(APPEND upward "${rel}: ${line} (src/${target} is not below src/${folder})")
    endif()
  endforeach()
  if(rel MATCHES "^(platform|app)/")
    continue()
  endif()
  file(STRINGS ${f} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"](SDL|GL/|GLES|imgui|windows\\.h|unistd\\.h|fcntl\\.h|sys/|pthread\\.h|dlfcn\\.h|X11/)")
  if(lines)
    list(APPEND bad "${f}: ${lines}")
  endif()
  file(STRINGS ${f} lines REGEX "(getenv|std::chrono|std::this_thread|(system|steady|high_resolution)_clock|gettimeofday|clock_gettime|localtime|gmtime|std::time\\(|(^|[^a-zA-Z_0-9.>:])time\\((nullptr|NULL|0)\\)|#[ \t]*include[ \t]*<(chrono|thread|ctime|time\\.h)>)")
  if(lines)
    list(APPEND clock "${f}: ${lines}")
  endif()
endforeach()
if(bad)
  list(JOIN bad "\n" msg)
  message(FATAL_ERROR "Engine code includes platform headers:\n${msg}")
endif()
if(clock)
  list(JOIN clock "\n" msg)
  message(FATAL_ERROR "Engine code reads the environment or the wall clock, or sleeps (ask the host, or take it from the engine's options):\n${msg}")
endif()
if(upward)
  list(JOIN upward "\n" msg)
  message(FATAL_ERROR "Includes against the layering (see the floors in cmake/check_layers.cmake):\n${msg}")
endif()
