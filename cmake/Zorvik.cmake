# Shared helpers of the build.

# Adds every subfolder of the current folder that has a CMakeLists.txt, in the
# given order first, so that subsystems can land one by one.
function(zorvik_add_subdirectories)
  foreach(dir IN LISTS ARGN)
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
      add_subdirectory(${dir})
    endif()
  endforeach()
endfunction()

# zorvik_add_test(<name> SOURCES <files...> LIBS <targets...> [ENV <VAR=value...>])
# One GoogleTest executable per module, discovered by CTest.
function(zorvik_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;ENV" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
  if(ARG_ENV)
    # gtest_discover_tests would split a list of variables into separate properties: set the
    # whole list on the discovered tests from a file that CTest reads after them.
    set(fix ${CMAKE_CURRENT_BINARY_DIR}/${name}_env.cmake)
    file(WRITE ${fix}
      "if(DEFINED ${name}_TESTS)\n"
      "  set_tests_properties(\${${name}_TESTS} PROPERTIES ENVIRONMENT \"${ARG_ENV}\")\n"
      "endif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${fix})
  endif()
endfunction()

# The environment of tests that open real Qt windows: the offscreen platform, and the browser
# engine's sandbox off when the tests run as root (the engine refuses it then).
set(ZORVIK_QT_TEST_ENV QT_QPA_PLATFORM=offscreen)
execute_process(COMMAND id -u OUTPUT_VARIABLE zorvik_uid OUTPUT_STRIP_TRAILING_WHITESPACE)
if(zorvik_uid STREQUAL "0")
  list(APPEND ZORVIK_QT_TEST_ENV QTWEBENGINE_DISABLE_SANDBOX=1)
endif()

# zorvik_add_bench(<name> SOURCES <files...> LIBS <targets...>)
function(zorvik_add_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark)
endfunction()
