# Writes ${WORK}/src/CMakeLists.txt of a check's small project: the suite's
# functions and GoogleTest, then the check's own lines (BODY).
function(write_check_project name body)
  file(WRITE ${WORK}/src/CMakeLists.txt "
cmake_minimum_required(VERSION 3.25)
project(${name} CXX)
set(CMAKE_CXX_STANDARD 17)
set(SUITE_BIN_DIR \${CMAKE_BINARY_DIR}/bin)
set(SUITE_TEST_NO_PCH ON)
include(\"${SOURCE}/cmake/Suite.cmake\")
enable_testing()
find_package(GTest REQUIRED)
include(GoogleTest)
${body}")
endfunction()
