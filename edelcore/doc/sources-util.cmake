# The document core's node-tree, option, item and file helpers.
set(EDELCORE_UTIL_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/src/TreeUtil.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/NoSortNode.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/FileUtil.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/Option.cpp)
# The document's item members (they need the document class itself).
set(EDELCORE_ITEM_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/src/ItemFiles.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/DocDraw.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/DocDelete.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/DocOrgFile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/DocFileItems.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/DocHyodai.cpp)
set(EDELCORE_UTIL_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/treeutil_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/fileutil_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/option_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/docitems_test.cpp)

# The one-file zip archives are written with minizip.
function(edelcore_util_link target)
  if(NOT TARGET PkgConfig::EDELCORE_MINIZIP)
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(EDELCORE_MINIZIP REQUIRED IMPORTED_TARGET minizip)
  endif()
  target_link_libraries(${target} PRIVATE PkgConfig::EDELCORE_MINIZIP)
endfunction()

# Their tests, one executable beside the document's own.
function(edelcore_util_tests)
  if(COMMAND suite_test)
    suite_test(NAME EdelCore_util_tests LABEL gui QT SOURCES ${EDELCORE_UTIL_TEST_SOURCES} LIBS EdelCore)
  endif()
endfunction()
