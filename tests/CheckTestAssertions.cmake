# Checks that no test asserts with QtTest's macros. Every suite here is a
# GoogleTest program (the interface ones over a QApplication), and QtTest's
# verify/compare/try macros report to QtTest's own log and return from the
# function: a failed one records nothing, and the test passes. Wait with
# kestrine::test::waitFor (support/WaitFor.h) and assert with GoogleTest.
#
#   cmake -DKESTRINE_TESTS=<path to tests> -P CheckTestAssertions.cmake
#
# Fails with one line per use.

cmake_minimum_required(VERSION 3.25)

if(NOT KESTRINE_TESTS)
  message(FATAL_ERROR "CheckTestAssertions: set KESTRINE_TESTS to the tests folder")
endif()

set(_macro "(QTRY_[A-Z_]+|QVERIFY[A-Z0-9_]*|QCOMPARE[A-Z_]*|QFAIL|QSKIP|QEXPECT_FAIL"
           "|QTest::q(Verify|Compare|Fail|Skip))")
string(JOIN "" _macro ${_macro})
set(_use "(^|[^A-Za-z0-9_])${_macro}[ \t]*\\(")
# The pattern itself must still see a use and pass over a GoogleTest one.
if(NOT "    QTRY_COMPARE_WITH_TIMEOUT (a, b, 100);" MATCHES "${_use}" OR "EXPECT_QVERIFY(x)" MATCHES "${_use}")
  message(FATAL_ERROR "CheckTestAssertions: the pattern no longer tells a QtTest assertion apart")
endif()

file(GLOB_RECURSE _files RELATIVE "${KESTRINE_TESTS}"
  "${KESTRINE_TESTS}/*.cpp" "${KESTRINE_TESTS}/*.h" "${KESTRINE_TESTS}/*.hpp")
if(NOT _files)
  message(FATAL_ERROR "CheckTestAssertions: no test sources under ${KESTRINE_TESTS}")
endif()

set(_faults "")
foreach(_file IN LISTS _files)
  file(READ "${KESTRINE_TESTS}/${_file}" _text)
  if(NOT _text MATCHES "${_macro}")
    continue()
  endif()
  # One list entry per line: first take out what a CMake list would read as
  # separators, escapes or brackets.
  string(REGEX REPLACE "[][;\\]" " " _text "${_text}")
  string(REPLACE "\n" ";" _lines "${_text}")
  set(_number 0)
  foreach(_line IN LISTS _lines)
    math(EXPR _number "${_number} + 1")
    if(_line MATCHES "${_use}")
      string(APPEND _faults "  ${_file}:${_number}: ${CMAKE_MATCH_2}\n")
    endif()
  endforeach()
endforeach()

if(_faults)
  message(FATAL_ERROR "QtTest assertions in GoogleTest tests record no failure; "
    "use ASSERT_TRUE(kestrine::test::waitFor(...)) and the GoogleTest macros:\n${_faults}")
endif()
