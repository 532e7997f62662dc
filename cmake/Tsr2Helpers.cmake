# SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
# SPDX-License-Identifier: GPL-3.0-or-later
# tsr2_library(NAME <target> [LIBS ...])
# Builds every .cpp of the calling folder (not its subfolders) into one static
# library; the folder's libraries are its layer's dependencies (scripts/check_layers.py
# holds the same table for the includes). Headers are listed too, so that moc sees
# every Q_OBJECT class even in an incremental build that only re-globbed, and the
# folder's .qrc files are compiled in. A folder with no sources yet gives an
# INTERFACE library so that the rest of the tree can already link against it.
function(tsr2_library)
  cmake_parse_arguments(ARG "" "NAME" "LIBS" ${ARGN})
  file(GLOB _src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(_src)
    file(GLOB _more CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
    add_library(${ARG_NAME} STATIC ${_src} ${_more})
    set_target_properties(${ARG_NAME} PROPERTIES AUTORCC ON)
    target_include_directories(${ARG_NAME} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${ARG_NAME} PUBLIC ${ARG_LIBS})
  else()
    add_library(${ARG_NAME} INTERFACE)
    target_include_directories(${ARG_NAME} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${ARG_NAME} INTERFACE ${ARG_LIBS})
  endif()
endfunction()

# tsr2_gtest(NAME <target> SOURCES ... LIBS ...): one GoogleTest executable,
# its cases registered with CTest one by one.
function(tsr2_gtest)
  cmake_parse_arguments(ARG "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${ARG_NAME} ${ARG_SOURCES})
  target_link_libraries(${ARG_NAME} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(${ARG_NAME} PRIVATE
    TSR2_SOURCE_DIR="${PROJECT_SOURCE_DIR}" TSR2_SHARE_DIR="${TSR2_SHARE_DIR}"
    TSR2_BINARY="$<TARGET_FILE:tsr2>")
  gtest_discover_tests(${ARG_NAME} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT
    "QT_QPA_PLATFORM=offscreen;TSR2_DATA_DIR=${TSR2_SHARE_DIR};TSR2_CONFIG=${CMAKE_BINARY_DIR}/test-settings.ini")
endfunction()

# tsr2_qtest(NAME <target> SOURCES ... LIBS ...): one Qt Test executable, run offscreen.
function(tsr2_qtest)
  cmake_parse_arguments(ARG "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${ARG_NAME} ${ARG_SOURCES})
  target_link_libraries(${ARG_NAME} PRIVATE ${ARG_LIBS} Qt6::Test)
  target_compile_definitions(${ARG_NAME} PRIVATE
    TSR2_SOURCE_DIR="${PROJECT_SOURCE_DIR}" TSR2_SHARE_DIR="${TSR2_SHARE_DIR}")
  add_test(NAME ${ARG_NAME} COMMAND ${ARG_NAME})
  set_tests_properties(${ARG_NAME} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TSR2_DATA_DIR=${TSR2_SHARE_DIR};TSR2_CONFIG=${CMAKE_BINARY_DIR}/test-settings.ini")
endfunction()

# Adds every direct subfolder that has a CMakeLists.txt, in name order.
function(tsr2_add_subfolders)
  file(GLOB _dirs LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT _dirs)
  foreach(_d ${_dirs})
    if(IS_DIRECTORY ${_d} AND EXISTS ${_d}/CMakeLists.txt)
      add_subdirectory(${_d})
    endif()
  endforeach()
endfunction()
