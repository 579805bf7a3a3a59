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

# A unity build of our own (ZORVIK_UNITY_BUILD): each target's C++ sources are compiled
# ZORVIK_UNITY_BATCH to a compilation, so the headers they share are read once for them all.
# CMake's own unity build names the sources by absolute path in the files it generates, which
# makes every clone's compilations different to ccache; these files name them by their path
# relative to the file itself, the same in every clone that keeps its build folder at the same
# place. The sources stay in their targets, marked as not compiled on their own. A source with
# compile settings of its own (definitions, options, include folders) or marked
# SKIP_UNITY_BUILD_INCLUSION is compiled on its own, as a generated source is. Call once, after
# every target is made.
function(zorvik_unity_build)
  zorvik_targets_under(${PROJECT_SOURCE_DIR} targets)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
      zorvik_unity_target(${target})
    endif()
  endforeach()
endfunction()

# Every target made in <dir> and the folders under it.
function(zorvik_targets_under dir var)
  get_property(found DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    zorvik_targets_under(${sub} more)
    list(APPEND found ${more})
  endforeach()
  set(${var} ${found} PARENT_SCOPE)
endfunction()

function(zorvik_unity_target target)
  get_target_property(sources ${target} SOURCES)
  get_target_property(dir ${target} SOURCE_DIR)
  get_target_property(binary_dir ${target} BINARY_DIR)
  set(batched)
  foreach(source IN LISTS sources)
    if(source MATCHES "\\$<" OR NOT source MATCHES "\\.cpp$")
      continue()
    endif()
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${dir} NORMALIZE OUTPUT_VARIABLE path)
    set(own FALSE)
    foreach(property GENERATED SKIP_UNITY_BUILD_INCLUSION HEADER_FILE_ONLY COMPILE_DEFINITIONS
                     COMPILE_OPTIONS COMPILE_FLAGS INCLUDE_DIRECTORIES)
      get_source_file_property(value ${path} DIRECTORY ${dir} ${property})
      if(value)
        set(own TRUE)
      endif()
    endforeach()
    string(FIND "${path}" "${CMAKE_BINARY_DIR}/" in_build_folder)
    if(NOT own AND NOT in_build_folder EQUAL 0)
      list(APPEND batched ${path})
    endif()
  endforeach()
  list(LENGTH batched count)
  if(count LESS 2)
    return()
  endif()
  set(unity_dir ${binary_dir}/CMakeFiles/${target}.unity)
  set(index 0)
  set(content)
  set(in_batch 0)
  set(unity_files)
  foreach(path IN LISTS batched)
    file(RELATIVE_PATH relative ${unity_dir} ${path})
    string(APPEND content "#include \"${relative}\"\n")
    math(EXPR in_batch "${in_batch} + 1")
    set_source_files_properties(${path} DIRECTORY ${dir} PROPERTIES HEADER_FILE_ONLY ON)
    if(in_batch EQUAL ZORVIK_UNITY_BATCH)
      zorvik_write_unity_file(${unity_dir}/unity_${index}.cpp "${content}")
      list(APPEND unity_files ${unity_dir}/unity_${index}.cpp)
      math(EXPR index "${index} + 1")
      set(content)
      set(in_batch 0)
    endif()
  endforeach()
  if(in_batch GREATER 0)
    zorvik_write_unity_file(${unity_dir}/unity_${index}.cpp "${content}")
    list(APPEND unity_files ${unity_dir}/unity_${index}.cpp)
  endif()
  target_sources(${target} PRIVATE ${unity_files})
endfunction()

# Writes the file only when its text changes, so that a new configure rebuilds nothing.
function(zorvik_write_unity_file file content)
  set(text "// Made by the build (zorvik_unity_build): sources compiled together.\n${content}")
  if(EXISTS ${file})
    file(READ ${file} old)
    if(old STREQUAL text)
      return()
    endif()
  endif()
  file(WRITE ${file} "${text}")
endfunction()
