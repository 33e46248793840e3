# The folders of src/ in dependency order: a folder may use only folders before it.
set(ZORVAT_FOLDERS common platform imaging settings fusion panels camera stacking measure calibration page app)

# zorvat_include_dir(<folder> <out-var>)
# A directory in the build tree that holds only a link <folder> -> src/<folder>.
# Each library exports its own such directory, so "measure/mainscene.h" resolves
# only in targets that link measure: an include against the order does not compile.
function(zorvat_include_dir folder out)
  set(dir ${PROJECT_BINARY_DIR}/include/${folder})
  file(MAKE_DIRECTORY ${dir})
  file(REMOVE ${dir}/${folder})
  file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${folder} ${dir}/${folder} SYMBOLIC)
  set(${out} ${dir} PARENT_SCOPE)
endfunction()

# zorvat_library(<name> [DEPS <libs>...] [FOLDER <folder>] [EXCLUDE <files>...])
# One static library per source folder; every .cpp/.h/.ui of the folder belongs to it
# (but the EXCLUDEd file names). DEPS are what the folder's code includes or calls,
# nothing more: they give its include path. Headers are included relative to src/
# ("measure/mainscene.h") so the folder a dependency comes from stays visible at the
# include.
function(zorvat_library name)
  cmake_parse_arguments(A "" "FOLDER" "DEPS;EXCLUDE" ${ARGN})
  if(NOT A_FOLDER)
    set(A_FOLDER ${name})
  endif()
  file(GLOB srcs CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/*.h
    ${CMAKE_CURRENT_SOURCE_DIR}/*.ui)
  foreach(f ${A_EXCLUDE})
    list(REMOVE_ITEM srcs ${CMAKE_CURRENT_SOURCE_DIR}/${f})
  endforeach()
  zorvat_include_dir(${A_FOLDER} inc)
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${inc})
  target_link_libraries(${name} PUBLIC ${A_DEPS})
  target_compile_options(${name} PRIVATE ${ZORVAT_WARNINGS})
  set_target_properties(${name} PROPERTIES AUTOUIC_SEARCH_PATHS ${CMAKE_CURRENT_SOURCE_DIR})
  set_property(GLOBAL APPEND PROPERTY ZORVAT_LIBRARIES ${name})
  set_property(GLOBAL PROPERTY ZORVAT_FOLDER_OF_${name} ${A_FOLDER})
endfunction()

# zorvat_test(<folder> [DEPS <libs>...])
# One Qt Test executable per folder; every .cpp in tests/<folder>/ is part of it and
# registers its test classes with ZORVAT_TEST (tests/support/testregistry.h). The
# shared main comes from tests/support (testmain); DEPS name the libraries under
# test and the support libraries the tests use.
function(zorvat_test folder)
  cmake_parse_arguments(A "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(NOT srcs)
    return()
  endif()
  set(exe tst_${folder})
  add_executable(${exe} ${srcs})
  target_link_libraries(${exe} PRIVATE testmain ${A_DEPS})
  target_compile_definitions(${exe} PRIVATE ZORVAT_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data")
  target_compile_options(${exe} PRIVATE ${ZORVAT_WARNINGS})
  add_test(NAME ${folder} COMMAND ${exe})
  set_tests_properties(${folder} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_LOGGING_RULES=*.debug=false"
    TIMEOUT 600)
endfunction()
