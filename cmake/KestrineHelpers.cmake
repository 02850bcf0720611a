# Shared CMake helpers: warnings, sanitizers, core modules and test suites.

function(kestrine_set_warnings target)
  # Aggregates with default member initializers are meant to be brace-built
  # from their leading fields, so missing trailing initializers are not a fault.
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-missing-field-initializers)
endfunction()

macro(kestrine_apply_sanitizers)
  if(KESTRINE_SANITIZERS)
    set(_kestrine_known address undefined leak thread)
    foreach(_s IN LISTS KESTRINE_SANITIZERS)
      if(NOT _s IN_LIST _kestrine_known)
        message(FATAL_ERROR "KESTRINE_SANITIZERS: unknown sanitizer '${_s}'")
      endif()
    endforeach()
    list(JOIN KESTRINE_SANITIZERS "," _kestrine_san)
    add_compile_options(-fsanitize=${_kestrine_san} -fno-omit-frame-pointer -fno-sanitize-recover=all)
    add_link_options(-fsanitize=${_kestrine_san})
  endif()
endmacro()

# kestrine_add_module(NAME [DEPENDS modules...] [LIBS link targets...] [SUBDIRS folders...])
# Builds src/NAME/*.cpp, and src/NAME/FOLDER/*.cpp for each folder named in
# SUBDIRS, into the static library kestrine_NAME. New files in those folders
# are picked up without editing any CMake file.
function(kestrine_add_module name)
  cmake_parse_arguments(ARG "" "" "DEPENDS;LIBS;SUBDIRS" ${ARGN})
  file(GLOB _sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.cpp")
  file(GLOB _headers CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.h")
  foreach(_sub IN LISTS ARG_SUBDIRS)
    file(GLOB _sub_sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${name}/${_sub}/*.cpp")
    file(GLOB _sub_headers CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${name}/${_sub}/*.h")
    list(APPEND _sources ${_sub_sources})
    list(APPEND _headers ${_sub_headers})
  endforeach()
  set(_target kestrine_${name})
  if(_sources)
    add_library(${_target} STATIC ${_sources} ${_headers})
    target_include_directories(${_target} PUBLIC "${PROJECT_SOURCE_DIR}/src")
    kestrine_set_warnings(${_target})
    set(_scope PUBLIC)
  else()
    add_library(${_target} INTERFACE)
    target_include_directories(${_target} INTERFACE "${PROJECT_SOURCE_DIR}/src")
    set(_scope INTERFACE)
  endif()
  foreach(_dep IN LISTS ARG_DEPENDS)
    target_link_libraries(${_target} ${_scope} kestrine_${_dep})
  endforeach()
  if(ARG_LIBS)
    target_link_libraries(${_target} ${_scope} ${ARG_LIBS})
  endif()
  add_library(kestrine::${name} ALIAS ${_target})
endfunction()

# kestrine_add_test_suite(NAME [DEPENDS targets...] [ENVIRONMENT vars...])
# Builds tests/NAME/*.cpp into kestrine_tests_NAME and registers every
# GoogleTest case with CTest.
function(kestrine_add_test_suite name)
  cmake_parse_arguments(ARG "" "" "DEPENDS;ENVIRONMENT" ${ARGN})
  file(GLOB _sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.cpp")
  if(NOT _sources)
    return()
  endif()
  set(_target kestrine_tests_${name})
  add_executable(${_target} ${_sources})
  target_link_libraries(${_target} PRIVATE kestrine_test_support ${ARG_DEPENDS})
  kestrine_set_warnings(${_target})
  gtest_discover_tests(${_target}
    DISCOVERY_MODE PRE_TEST
    TEST_PREFIX "${name}."
    PROPERTIES ENVIRONMENT "${ARG_ENVIRONMENT}")
  add_dependencies(kestrine_tests ${_target})
endfunction()
