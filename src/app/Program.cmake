# The reader program: its start (a library, so that benchmarks start it the same way) and
# the executable build/src/app/zorvik-reader.
add_library(zorvik_app STATIC ${CMAKE_CURRENT_SOURCE_DIR}/Program.cpp)
target_include_directories(zorvik_app PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(zorvik_app PUBLIC zorvik_program zorvik_ui_qt PRIVATE zorvik_net zorvik_text)
# The subsystems whose installers the start calls.
target_link_libraries(zorvik_app PRIVATE zorvik_catalog zorvik_history zorvik_library zorvik_look
  zorvik_member zorvik_reader zorvik_service)

add_executable(zorvik-reader ${CMAKE_CURRENT_SOURCE_DIR}/main.cpp)
target_link_libraries(zorvik-reader PRIVATE zorvik_app)
# No test of a build of the sanitized tests alone runs the program: made there only when asked.
if(ZORVIK_TEST_SET STREQUAL "sanitized")
  set_target_properties(zorvik-reader PROPERTIES EXCLUDE_FROM_ALL ON)
endif()
