include(GoogleTest)
include(${CMAKE_CURRENT_LIST_DIR}/LibraryLevels.cmake)

# tavrin_test(<name> SOURCES <files...> LIBS <libraries...>)
# One GoogleTest binary on the shared test main; tests are listed when CTest runs,
# so building never needs a display. Table cases keep their short names (the case name or
# its index): a printed parameter value would make names long, and unstable between runs.
function(tavrin_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE test_support ${ARG_LIBS})
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    NO_PRETTY_VALUES
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300)
endfunction()

# tavrin_library(<name> SOURCES <files...> LIBS <public libraries...>)
# The library's level in cmake/LibraryLevels.cmake decides what it may link.
function(tavrin_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  tavrin_register_library(${name})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
endfunction()
