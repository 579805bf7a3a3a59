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

# Which tests a build makes, by ZORVIK_TEST_SET:
#   all        every test;
#   sanitized  those that run under AddressSanitizer and UndefinedBehaviorSanitizer: everything
#              without Qt, and the Qt window layer's own tests;
#   plain      the rest: those on the browser engine (Chromium does not run under the
#              sanitizers), on the installed program and its package, and the format check.
# zorvik_test_wanted(<var> [PLAIN]) sets <var> to whether a test of the given kind (PLAIN: one
# of the last group) belongs to this build.
function(zorvik_test_wanted var)
  cmake_parse_arguments(ARG "PLAIN" "" "" ${ARGN})
  if(ZORVIK_TEST_SET STREQUAL "all")
    set(wanted TRUE)
  elseif(ARG_PLAIN)
    string(COMPARE EQUAL "${ZORVIK_TEST_SET}" plain wanted)
  else()
    string(COMPARE EQUAL "${ZORVIK_TEST_SET}" sanitized wanted)
  endif()
  set(${var} ${wanted} PARENT_SCOPE)
endfunction()

# zorvik_add_test(<name> SOURCES <files...> LIBS <targets...> [INCLUDES <dirs...>]
#                 [DEFINES <d...>] [DEPENDS <targets...>] [ENV <VAR=value...>] [PLAIN] [PCH qt]
#                 [FILTER <gtest filter>] [COST <seconds>])
# One GoogleTest program per library (or per library and window layer), its cases discovered
# by CTest one by one, or with ZORVIK_TEST_EACH_CASE off the program as one CTest test. PLAIN: the program cannot run under the sanitizers (see
# zorvik_test_wanted). PCH qt: the program takes the window layer's precompiled Qt headers
# instead of the test framework's (its flags are the layer's: it links Qt). FILTER: only the cases it selects are run
# (--gtest_filter). COST: about how long the whole program runs, so that CTest starts the long
# ones first when it runs programs side by side (a fresh build has no timings of its own yet).
# Nothing is made when the test does not belong to this build's
# ZORVIK_TEST_SET.
function(zorvik_add_test name)
  cmake_parse_arguments(ARG "PLAIN" "PCH;FILTER;COST" "SOURCES;LIBS;INCLUDES;DEFINES;DEPENDS;ENV"
    ${ARGN})
  if(ARG_PLAIN)
    set(kind PLAIN)
  endif()
  zorvik_test_wanted(wanted ${kind})
  if(NOT wanted)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  # The tests' shared helpers (tests/*.h) are found from every test.
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests ${ARG_INCLUDES})
  if(ARG_DEFINES)
    target_compile_definitions(${name} PRIVATE ${ARG_DEFINES})
  endif()
  if(ARG_DEPENDS)
    add_dependencies(${name} ${ARG_DEPENDS})
  endif()
  if(ARG_PCH STREQUAL "qt")
    zorvik_use_pch(${name} zorvik_ui_qt)
  else()
    zorvik_test_code_flags(${name})
    zorvik_use_pch(${name} zorvik_test_pch)
  endif()
  if(NOT ZORVIK_TEST_EACH_CASE)
    # The program runs once, all its cases in one process, labelled with its own name.
    set(args)
    if(ARG_FILTER)
      set(args --gtest_filter=${ARG_FILTER})
    endif()
    add_test(NAME ${name} COMMAND ${name} ${args})
    set_tests_properties(${name} PROPERTIES TIMEOUT 600 LABELS ${name})
    if(ARG_COST)
      set_tests_properties(${name} PROPERTIES COST ${ARG_COST})
    endif()
    if(ARG_ENV)
      set_tests_properties(${name} PROPERTIES ENVIRONMENT "${ARG_ENV}")
    endif()
    return()
  endif()
  set(filter)
  if(ARG_FILTER)
    set(filter TEST_FILTER ${ARG_FILTER})
  endif()
  # Each case is labelled with its program: ctest -L <program> runs one library's tests.
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300 LABELS ${name}
    ${filter})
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

# zorvik_test_code_flags(<target>): the flags of a test program's own code, which its
# precompiled header shares. In a sanitizer build the test code itself is checked by
# AddressSanitizer only: the code under test keeps UndefinedBehaviorSanitizer too, and the test
# sources, heavy with the test framework's templates, compile in two thirds of the time.
function(zorvik_test_code_flags target)
  if(ZORVIK_SANITIZE)
    target_compile_options(${target} PRIVATE -fno-sanitize=undefined)
  endif()
endfunction()

# zorvik_use_pch(<target> <pch target>): the target compiles with the precompiled header that
# <pch target> makes, when precompiled headers are on: zorvik_test_pch (tests/CMakeLists.txt,
# made on first use, so a build makes it only when some test takes it) or zorvik_ui_qt, the
# window layer's Qt headers (src/ui/qt), for programs that link Qt as the layer does.
function(zorvik_use_pch target pch)
  if(NOT ZORVIK_PRECOMPILE_HEADERS)
    return()
  endif()
  if(NOT TARGET ${pch})
    zorvik_make_test_pch(${pch})
  endif()
  target_precompile_headers(${target} REUSE_FROM ${pch})
endfunction()

# The environment of tests that open real Qt windows: the offscreen platform, and the browser
# engine's sandbox off when the tests run as root (the engine refuses it then).
set(ZORVIK_QT_TEST_ENV QT_QPA_PLATFORM=offscreen)
execute_process(COMMAND id -u OUTPUT_VARIABLE zorvik_uid OUTPUT_STRIP_TRAILING_WHITESPACE)
if(zorvik_uid STREQUAL "0")
  list(APPEND ZORVIK_QT_TEST_ENV QTWEBENGINE_DISABLE_SANDBOX=1)
endif()
if(ZORVIK_SANITIZE)
  list(APPEND ZORVIK_QT_TEST_ENV
    LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/LeakSuppressions.txt:print_suppressions=0)
endif()

# zorvik_add_bench(<name> SOURCES <files...> LIBS <targets...>)
function(zorvik_add_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark)
endfunction()

# Qt's test library gives the programs that link it the paths of their build and source
# folders as definitions, for a macro (QFINDTESTDATA) that this project does not use; without
# them the compilations do not depend on where the folders are, and ccache shares them between
# clones. Call after find_package(Qt6 COMPONENTS Test), in the same folder.
function(zorvik_qt_test_without_paths)
  set_property(TARGET Qt6::Test PROPERTY INTERFACE_COMPILE_DEFINITIONS QT_TESTLIB_LIB)
endfunction()
