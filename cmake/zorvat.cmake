# zorvat_library(<name> [DEPS <libs>...])
# One static library per source folder; every .cpp/.h/.ui of the folder belongs to it.
# Headers are included relative to src/ ("measure/mainscene.h") so the folder a
# dependency comes from stays visible at the include.
function(zorvat_library name)
  cmake_parse_arguments(A "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/*.h
    ${CMAKE_CURRENT_SOURCE_DIR}/*.ui)
  list(FILTER srcs INCLUDE REGEX ".*\\.cpp$")
  if(srcs)
    file(GLOB extra CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h ${CMAKE_CURRENT_SOURCE_DIR}/*.ui)
    add_library(${name} STATIC ${srcs} ${extra})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${A_DEPS})
    target_compile_options(${name} PRIVATE -Wall -Wextra)
    set_target_properties(${name} PROPERTIES AUTOUIC_SEARCH_PATHS ${CMAKE_CURRENT_SOURCE_DIR})
  else()
    # Folder not written yet: an interface target keeps the dependants linking.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${A_DEPS})
  endif()
endfunction()

# zorvat_test(<folder> [DEPS <libs>...])
# One Qt Test executable per folder; every .cpp in tests/<folder>/ is part of it and
# registers its test classes with ZORVAT_TEST (tests/support/testregistry.h).
function(zorvat_test folder)
  cmake_parse_arguments(A "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(NOT srcs)
    return()
  endif()
  set(exe tst_${folder})
  add_executable(${exe} ${srcs} ${PROJECT_SOURCE_DIR}/tests/support/testmain.cpp
    ${PROJECT_SOURCE_DIR}/tests/support/tsansupport.cpp)
  target_include_directories(${exe} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support ${PROJECT_SOURCE_DIR}/src
    ${PROJECT_BINARY_DIR}/tests)
  target_link_libraries(${exe} PRIVATE ${A_DEPS} Qt5::Test Qt5::Widgets)
  if(ZORVAT_SANITIZE MATCHES "thread")
    # OpenCV's worker pool synchronises inside libtbb, which the race checker
    # cannot see into: the tests run OpenCV serially instead (testmain.cpp).
    target_compile_definitions(${exe} PRIVATE ZORVAT_TSAN)
    target_link_libraries(${exe} PRIVATE opencv_core)
  endif()
  target_compile_definitions(${exe} PRIVATE ZORVAT_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data")
  target_compile_options(${exe} PRIVATE -Wall -Wextra)
  add_test(NAME ${folder} COMMAND ${exe})
  set_tests_properties(${folder} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_LOGGING_RULES=*.debug=false"
    TIMEOUT 600)
endfunction()
