# Checks the one-way direction of the core: every #include "X/…" in
# src/<module> must name the module itself or one it depends on, directly or
# through others, as src/CMakeLists.txt declares with kestrine_add_module.
#
#   cmake -DKESTRINE_SRC=<path to src> -P CheckCoreIncludes.cmake
#
# The interface library in src/ui sits on the whole core and on nothing
# else: its includes name ui/… or a core module, never the shell, the
# command line, the tests or a header beside them.
#
# Fails with one line per include that goes the wrong way.

cmake_minimum_required(VERSION 3.25)

if(NOT KESTRINE_SRC)
  message(FATAL_ERROR "CheckCoreIncludes: set KESTRINE_SRC to the source folder")
endif()

file(READ "${KESTRINE_SRC}/CMakeLists.txt" _lists)
string(REGEX MATCHALL "kestrine_add_module\\([^)]*\\)" _calls "${_lists}")

set(_modules "")
foreach(_call IN LISTS _calls)
  string(REGEX REPLACE "^kestrine_add_module\\(|\\)$" "" _args "${_call}")
  string(REGEX REPLACE "[ \t\r\n]+" ";" _args "${_args}")
  list(FILTER _args EXCLUDE REGEX "^$")
  list(POP_FRONT _args _name)
  list(APPEND _modules ${_name})
  set(_deps_${_name} "")
  set(_in_depends OFF)
  foreach(_arg IN LISTS _args)
    if(_arg STREQUAL "DEPENDS")
      set(_in_depends ON)
    elseif(_arg STREQUAL "LIBS")
      set(_in_depends OFF)
    elseif(_in_depends)
      list(APPEND _deps_${_name} ${_arg})
    endif()
  endforeach()
endforeach()

if(NOT _modules)
  message(FATAL_ERROR "CheckCoreIncludes: no kestrine_add_module calls in ${KESTRINE_SRC}/CMakeLists.txt")
endif()

# Each module's allowed folders: itself and everything it reaches.
foreach(_name IN LISTS _modules)
  set(_reach ${_name})
  set(_todo ${_deps_${_name}})
  while(_todo)
    list(POP_FRONT _todo _next)
    if(NOT _next IN_LIST _reach)
      list(APPEND _reach ${_next})
      list(APPEND _todo ${_deps_${_next}})
    endif()
  endwhile()
  set(_allowed_${_name} ${_reach})
endforeach()

# Every folder under src is a place an include could wrongly reach (ui too).
file(GLOB _entries RELATIVE "${KESTRINE_SRC}" "${KESTRINE_SRC}/*")
set(_folders "")
foreach(_entry IN LISTS _entries)
  if(IS_DIRECTORY "${KESTRINE_SRC}/${_entry}")
    list(APPEND _folders ${_entry})
  endif()
endforeach()

set(_faults "")
foreach(_name IN LISTS _modules)
  file(GLOB _files "${KESTRINE_SRC}/${_name}/*.h" "${KESTRINE_SRC}/${_name}/*.cpp")
  foreach(_file IN LISTS _files)
    file(STRINGS "${_file}" _includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"/]+/")
    foreach(_line IN LISTS _includes)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"/]+)/.*$" "\\1" _target "${_line}")
      if(_target IN_LIST _folders AND NOT _target IN_LIST _allowed_${_name})
        file(RELATIVE_PATH _where "${KESTRINE_SRC}" "${_file}")
        string(STRIP "${_line}" _line)
        list(JOIN _allowed_${_name} ", " _allowed_text)
        list(APPEND _faults "src/${_where}: ${_line} (${_name} may include ${_allowed_text})")
      endif()
    endforeach()
  endforeach()
endforeach()

if(IS_DIRECTORY "${KESTRINE_SRC}/ui")
  file(GLOB_RECURSE _ui_files "${KESTRINE_SRC}/ui/*.h" "${KESTRINE_SRC}/ui/*.cpp")
  set(_ui_allowed ui ${_modules})
  foreach(_file IN LISTS _ui_files)
    file(STRINGS "${_file}" _includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(_line IN LISTS _includes)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*$" "\\1" _path "${_line}")
      string(FIND "${_path}" "/" _slash)
      if(_slash EQUAL -1)
        set(_target "")
      else()
        string(SUBSTRING "${_path}" 0 ${_slash} _target)
      endif()
      if(NOT _target IN_LIST _ui_allowed)
        file(RELATIVE_PATH _where "${KESTRINE_SRC}" "${_file}")
        string(STRIP "${_line}" _line)
        list(APPEND _faults "src/${_where}: ${_line} (the interface includes ui/… and the core only)")
      endif()
    endforeach()
  endforeach()
endif()

if(_faults)
  list(JOIN _faults "\n" _report)
  message(FATAL_ERROR "Includes against the module dependencies:\n${_report}")
endif()
list(LENGTH _modules _count)
message(STATUS "Core includes follow the dependencies of ${_count} modules.")
