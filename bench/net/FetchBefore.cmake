# The site-access library as it stood before answers were bounded (commit 7b26627), taken from
# the repository's history and built under the namespace zorvik_before, so that one run of the
# fetch benchmark times the catalogue fetch before and after side by side. Without that
# history (a shallow clone) the benchmark times the current routine alone.
set(ZORVIK_FETCH_BEFORE_COMMIT 7b2662763bff6cb44b9896c90d671b81703f0cdb)
find_package(CURL REQUIRED)
find_program(GIT git)
set(fetch_before ${CMAKE_CURRENT_BINARY_DIR}/fetch-before)
set(fetch_before_rc 1)
if(GIT)
  execute_process(
    COMMAND ${GIT} -C ${PROJECT_SOURCE_DIR} archive --format=tar -o ${fetch_before}.tar
            ${ZORVIK_FETCH_BEFORE_COMMIT} src/net
    RESULT_VARIABLE fetch_before_rc OUTPUT_QUIET ERROR_QUIET)
endif()
if(fetch_before_rc EQUAL 0)
  file(ARCHIVE_EXTRACT INPUT ${fetch_before}.tar DESTINATION ${fetch_before})
  set(dir ${fetch_before}/src/net)
  add_library(zorvik_net_before STATIC
    ${dir}/CookieJar.cpp ${dir}/CurlLibrary.cpp ${dir}/Fetch.cpp ${dir}/Gbk.cpp ${dir}/Text.cpp)
  target_include_directories(zorvik_net_before PRIVATE ${fetch_before}/src ${CURL_INCLUDE_DIRS})
  target_compile_definitions(zorvik_net_before PRIVATE zorvik=zorvik_before)
  target_compile_options(zorvik_net_before PRIVATE -w)
  target_link_libraries(zorvik_net_before PUBLIC Threads::Threads ${CMAKE_DL_LIBS})
else()
  message(STATUS "Fetch benchmark: commit ${ZORVIK_FETCH_BEFORE_COMMIT} not at hand, no before figures")
endif()
