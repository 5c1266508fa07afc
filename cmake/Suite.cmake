# Helpers shared by every deliverable's CMakeLists.txt.

# Flags every target of the suite compiles with: narrow literals become
# code page 932 bytes, as on a Japanese Windows system.
function(suite_target_options target)
  target_compile_options(${target} PRIVATE
    $<$<COMPILE_LANGUAGE:CXX>:-finput-charset=UTF-8 -fexec-charset=CP932>
    -Wall -Wextra -Wno-unused-parameter -Wno-missing-field-initializers
    $<$<COMPILE_LANGUAGE:CXX>:-Werror=conditionally-supported>)
endfunction()

# suite_library(NAME <target> [SHARED|STATIC] SOURCES ... [PUBLIC_INCLUDE dir] [LIBS ...] [PRIVATE_LIBS ...] [QT])
function(suite_library)
  cmake_parse_arguments(A "STATIC;QT" "NAME;PUBLIC_INCLUDE" "SOURCES;LIBS;PRIVATE_LIBS;PCH" ${ARGN})
  if(A_STATIC)
    add_library(${A_NAME} STATIC ${A_SOURCES})
  else()
    add_library(${A_NAME} SHARED ${A_SOURCES})
  endif()
  suite_target_options(${A_NAME})
  if(A_PUBLIC_INCLUDE)
    target_include_directories(${A_NAME} PUBLIC ${A_PUBLIC_INCLUDE})
  endif()
  if(A_LIBS)
    target_link_libraries(${A_NAME} PUBLIC ${A_LIBS})
  endif()
  if(A_PRIVATE_LIBS)
    target_link_libraries(${A_NAME} PRIVATE ${A_PRIVATE_LIBS})
  endif()
  if(A_QT)
    suite_qt(${A_NAME})
  endif()
  if(A_PCH)
    target_precompile_headers(${A_NAME} PRIVATE ${A_PCH})
    suite_pch_cacheable(${A_NAME})
  endif()
endfunction()

# suite_program(NAME <target> SOURCES ... [LIBS ...] [QT])
function(suite_program)
  cmake_parse_arguments(A "QT" "NAME" "SOURCES;LIBS;PCH" ${ARGN})
  add_executable(${A_NAME} ${A_SOURCES})
  suite_target_options(${A_NAME})
  if(A_LIBS)
    target_link_libraries(${A_NAME} PRIVATE ${A_LIBS})
  endif()
  if(A_QT)
    suite_qt(${A_NAME})
  endif()
  if(A_PCH)
    target_precompile_headers(${A_NAME} PRIVATE ${A_PCH})
    suite_pch_cacheable(${A_NAME})
  endif()
endfunction()

# Qt users get Qt Widgets and a precompiled header of the Qt headers, since
# parsing QtWidgets dominates a translation unit's compile time.
set(SUITE_QT_PCH <QtCore/QString> <QtCore/QObject> <QtGui/QPainter> <QtGui/QImage> <QtWidgets/QWidget>
                 <QtWidgets/QApplication>)
function(suite_qt target)
  cmake_parse_arguments(A "NO_PCH" "" "" ${ARGN})
  find_package(Qt6 REQUIRED COMPONENTS Core Gui Widgets PrintSupport)
  target_link_libraries(${target} PRIVATE Qt6::Core Qt6::Gui Qt6::Widgets Qt6::PrintSupport)
  if(NOT A_NO_PCH)
    target_precompile_headers(${target} PRIVATE ${SUITE_QT_PCH})
    suite_pch_cacheable(${target})
  endif()
endfunction()

# A precompiled header in the compiler cache: ccache needs the header's
# pragma in the preprocessed text to hash the header it stands for (and the
# sloppiness set with the launcher in the top CMakeLists.txt).
function(suite_pch_cacheable target)
  target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-fpch-preprocess>)
endfunction()

# The Qt test programs share one precompiled header of the Qt headers, built
# once by a program of the same flags (a library's position-independent code
# would not match) that does nothing. (GoogleTest's headers in it saved no
# compile time: a test source's time goes to generating its code.)
function(suite_test_pch holder)
  if(TARGET ${holder})
    return()
  endif()
  set(src ${CMAKE_BINARY_DIR}/${holder}.cpp)
  if(NOT EXISTS ${src})
    file(WRITE ${src} "int main() { return 0; }\n")
  endif()
  add_executable(${holder} EXCLUDE_FROM_ALL ${src})
  set_target_properties(${holder} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/pch)
  suite_target_options(${holder})
  suite_qt(${holder})
endfunction()

# The program every test process runs under (folders of its own), built
# once; SUITE_TEST_RUN names it for commands that start tests themselves.
set(SUITE_TEST_RUN_SOURCE ${CMAKE_CURRENT_LIST_DIR}/test-run.cpp)
function(suite_test_runner)
  if(TARGET suite_test_run)
    return()
  endif()
  add_executable(suite_test_run ${SUITE_TEST_RUN_SOURCE})
  set_target_properties(suite_test_run PROPERTIES OUTPUT_NAME test-run RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
endfunction()
set(SUITE_TEST_RUN ${CMAKE_BINARY_DIR}/tests/test-run)

# suite_test(NAME <target> LABEL unit|gui|pg SOURCES ... [LIBS ...] [QT])
# One GoogleTest executable per deliverable, registered with CTest.
function(suite_test)
  cmake_parse_arguments(A "QT" "NAME;LABEL" "SOURCES;LIBS" ${ARGN})
  if(NOT A_LABEL)
    set(A_LABEL unit)
  endif()
  add_executable(${A_NAME} ${A_SOURCES})
  suite_target_options(${A_NAME})
  set_target_properties(${A_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  set_target_properties(${A_NAME} PROPERTIES BUILD_RPATH "${SUITE_BIN_DIR}")
  target_link_libraries(${A_NAME} PRIVATE GTest::gtest GTest::gmock GTest::gtest_main ${A_LIBS})
  # In every test program of windows, a Qt warning about painting fails the
  # test that was running.
  if((A_QT OR A_LABEL STREQUAL "gui") AND NOT "mfc_paintcheck" IN_LIST A_LIBS)
    target_link_libraries(${A_NAME} PRIVATE mfc_paintcheck)
  endif()
  if(A_QT)
    suite_qt(${A_NAME} NO_PCH)
    suite_test_pch(suite_test_pch_qt)
    target_precompile_headers(${A_NAME} REUSE_FROM suite_test_pch_qt)
    suite_pch_cacheable(${A_NAME})
  endif()
  # Tests keep their settings (registry hives, runtime files) inside the build tree.
  set(env "SUITE_TEST_DATA=${CMAKE_CURRENT_SOURCE_DIR}"
          "SUITE_BIN_DIR=${SUITE_BIN_DIR}"
          "XDG_CONFIG_HOME=${CMAKE_BINARY_DIR}/tests/home/config"
          "XDG_DATA_HOME=${CMAKE_BINARY_DIR}/tests/home/data"
          "XDG_RUNTIME_DIR=${CMAKE_BINARY_DIR}/tests/home/run"
          "NX_SYSTEM_CONFIG_DIR=${CMAKE_BINARY_DIR}/tests/home/system")
  if(A_LABEL STREQUAL "gui")
    list(APPEND env "QT_QPA_PLATFORM=offscreen")
  endif()
  # The environment reaches both the discovery run and every test through
  # env(1) (a list-valued ENVIRONMENT property does not survive discovery);
  # test-run gives each test process settings and runtime folders of its own.
  suite_test_runner()
  add_dependencies(${A_NAME} suite_test_run)
  set_target_properties(${A_NAME} PROPERTIES CROSSCOMPILING_EMULATOR "/usr/bin/env;${env};${SUITE_TEST_RUN}")
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/tests/home/config ${CMAKE_BINARY_DIR}/tests/home/data
                      ${CMAKE_BINARY_DIR}/tests/home/system)
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/tests/home/run)
  file(CHMOD ${CMAKE_BINARY_DIR}/tests/home/run DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
  gtest_discover_tests(${A_NAME}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 120
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/tests
    PROPERTIES LABELS ${A_LABEL} TIMEOUT 600)
endfunction()
