cmake_minimum_required(VERSION 3.25)
# Fails when a source includes a header from a folder that is not below its own.
# cmake -DROOT=<tree> -P check_layers.cmake
#
# The floors, bottom first. Each entry: a folder, then the folders it may include
# directly; what those may include is allowed too. A file belongs to the longest
# folder that contains it; tests/ and bench/ may include anything.
set(FLOORS
  "cmdline"
  "decimal"
  "contract"
  "cachefile"
  "sqlite"
  "cardlogic"
  "analysis:cardlogic cachefile"
  "server:contract sqlite cardlogic cmdline"
  "coach:analysis sqlite decimal"
  "platform:decimal contract cachefile"
  "platform/services:platform"
  "platform/embedded:platform/services server"
  "platform/script:platform/services"
  "platform/fakes:platform/script"
  "platform/sdl:platform/script"
  "backend:platform"
  "player:backend cardlogic contract"
  "screens:player"
  "store:screens"
  "table:store coach"
  "review:table"
  "app/analyze:coach platform cmdline"
  "app/server:server"
  "app/game:review platform/sdl platform/fakes platform/embedded"
)

if(NOT ROOT)
  message(FATAL_ERROR "usage: cmake -DROOT=<tree> -P check_layers.cmake")
endif()

function(floor_key folder out)
  string(REPLACE "/" "__" key "${folder}")
  set(${out} "${key}" PARENT_SCOPE)
endfunction()

set(folders "")
foreach(entry IN LISTS FLOORS)
  string(REPLACE ":" ";" parts "${entry}")
  list(GET parts 0 folder)
  list(LENGTH parts n)
  set(direct "")
  if(n GREATER 1)
    list(GET parts 1 deps)
    string(REPLACE " " ";" direct "${deps}")
  endif()
  floor_key("${folder}" key)
  # A folder's allowed set is its direct floors plus everything they allow;
  # the list is bottom first, so theirs are already known.
  set(allowed "${folder}")
  foreach(dep IN LISTS direct)
    if(NOT dep IN_LIST folders)
      message(FATAL_ERROR "floor '${folder}' names '${dep}', which is not listed below it")
    endif()
    floor_key("${dep}" dkey)
    list(APPEND allowed ${ALLOWED_${dkey}})
  endforeach()
  list(REMOVE_DUPLICATES allowed)
  set(ALLOWED_${key} "${allowed}")
  list(APPEND folders "${folder}")
endforeach()

# The floor a path belongs to: the longest listed folder that holds it.
function(floor_of path out)
  set(best "")
  string(LENGTH "${best}" bestlen)
  foreach(folder IN LISTS folders)
    string(LENGTH "${folder}" len)
    string(FIND "${path}" "${folder}/" at)
    if(at EQUAL 0 AND len GREATER bestlen)
      set(best "${folder}")
      set(bestlen ${len})
    endif()
  endforeach()
  set(${out} "${best}" PARENT_SCOPE)
endfunction()

set(globs "")
foreach(folder IN LISTS folders)
  list(APPEND globs "${ROOT}/${folder}/*.h" "${ROOT}/${folder}/*.cpp")
endforeach()
file(GLOB_RECURSE sources RELATIVE "${ROOT}" ${globs})
list(REMOVE_DUPLICATES sources)
list(SORT sources)

set(faults 0)
foreach(source IN LISTS sources)
  floor_of("${source}" from)
  floor_key("${from}" fkey)
  file(STRINGS "${ROOT}/${source}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*" "\\1" header "${line}")
    floor_of("${header}" to)
    if(to STREQUAL "")
      continue()  # a header beside the file, or not one of ours
    endif()
    if(NOT to IN_LIST ALLOWED_${fkey})
      message("${source}: includes \"${header}\" (${to}), which is not below ${from}")
      math(EXPR faults "${faults} + 1")
    endif()
  endforeach()
endforeach()

list(LENGTH sources count)
if(faults GREATER 0)
  message(FATAL_ERROR "${faults} include(s) run up or across a floor")
endif()
message("floors hold: ${count} files checked")
