# Helpers shared by every folder of the build.

# Tests never see the real home folder: HOME and the XDG folders point into
# the build tree, and windows use the offscreen platform.
set(BF_TEST_HOME "${CMAKE_BINARY_DIR}/testhome")
set(BF_TEST_ENV
  "HOME=${BF_TEST_HOME}"
  "XDG_CONFIG_HOME=${BF_TEST_HOME}/.config"
  "XDG_DATA_HOME=${BF_TEST_HOME}/.local/share"
  "XDG_CACHE_HOME=${BF_TEST_HOME}/.cache"
  "XDG_RUNTIME_DIR=${BF_TEST_HOME}/runtime"
  "XDG_DOCUMENTS_DIR=${BF_TEST_HOME}/Documents"
  "TMPDIR=${BF_TEST_HOME}/tmp"
  "QT_QPA_PLATFORM=offscreen"
  "BFTULO_BIN=$<TARGET_FILE_DIR:bftulo>/bftulo"
)
file(MAKE_DIRECTORY "${BF_TEST_HOME}/runtime" "${BF_TEST_HOME}/tmp" "${BF_TEST_HOME}/Documents")
# Qt insists that the runtime folder belongs to the user alone.
file(CHMOD "${BF_TEST_HOME}/runtime" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)

# bf_add_gtest(NAME name SOURCES ... LIBS ...)
# A GoogleTest program whose tests are registered one by one with ctest.
function(bf_add_gtest)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  target_include_directories(${T_NAME} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  # The discovered tests receive their properties as one flat list, so a list
  # value would keep only its first element: name ENVIRONMENT once per variable.
  string(REPLACE ";" ";ENVIRONMENT;" _env "${BF_TEST_ENV}")
  gtest_discover_tests(${T_NAME}
    PROPERTIES ENVIRONMENT "${_env}"
    DISCOVERY_TIMEOUT 60)
endfunction()

# bf_add_qtest(NAME name SOURCES ... LIBS ...)
# A Qt Test program (one ctest entry) for windows and dialogs.
function(bf_add_qtest)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} Qt6::Test)
  target_include_directories(${T_NAME} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  add_test(NAME ${T_NAME} COMMAND ${T_NAME})
  set_tests_properties(${T_NAME} PROPERTIES ENVIRONMENT "${BF_TEST_ENV}")
endfunction()

# bf_layer_library(NAME bf_x DEPS ...)
# A library of every .cpp file in the calling folder (not its subfolders).
# Before the folder has sources it is an interface library, so that the
# layers above can already name it.
function(bf_layer_library)
  cmake_parse_arguments(L "" "NAME" "DEPS" ${ARGN})
  file(GLOB _sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  if(_sources)
    add_library(${L_NAME} STATIC ${_sources})
    target_include_directories(${L_NAME} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${L_NAME} PUBLIC ${L_DEPS})
  else()
    add_library(${L_NAME} INTERFACE)
    target_include_directories(${L_NAME} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${L_NAME} INTERFACE ${L_DEPS})
  endif()
endfunction()
