# Helpers shared by every deliverable's CMakeLists.txt.

# Flags every target of the suite compiles with: narrow literals become
# code page 932 bytes, as on a Japanese Windows system.
function(suite_target_options target)
  target_compile_options(${target} PRIVATE
    $<$<COMPILE_LANGUAGE:CXX>:-finput-charset=UTF-8 -fexec-charset=CP932>
    -Wall -Wextra -Wno-unused-parameter -Wno-missing-field-initializers
    $<$<COMPILE_LANGUAGE:CXX>:-Werror=conditionally-supported>)
  # The files of the folder's imported libraries are noted at its end, where
  # they are visible, for the order of the loaded objects (below).
  get_property(noted DIRECTORY PROPERTY _suite_imports_deferred)
  if(NOT noted)
    set_property(DIRECTORY PROPERTY _suite_imports_deferred TRUE)
    cmake_language(DEFER CALL _suite_note_imports)
  endif()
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

# Whether a target's code is of the program kind or the library kind
# (position-independent) for a shared precompiled header.
function(_suite_pch_kind target out)
  get_target_property(type ${target} TYPE)
  get_target_property(pic ${target} POSITION_INDEPENDENT_CODE)
  if(type STREQUAL "EXECUTABLE" OR (type STREQUAL "STATIC_LIBRARY" AND NOT pic))
    set(${out} program PARENT_SCOPE)
  else()
    set(${out} library PARENT_SCOPE)
  endif()
endfunction()

# Gives a target the shared precompiled header of its kind of code with the
# headers WHAT names (see suite_pch_holder).
function(_suite_pch_reuse target what)
  _suite_pch_kind(${target} kind)
  string(TOLOWER ${what} name)
  if(kind STREQUAL "program")
    suite_pch_holder(suite_pch_${name}_program EXECUTABLE ${what})
    target_precompile_headers(${target} REUSE_FROM suite_pch_${name}_program)
  else()
    suite_pch_holder(suite_pch_${name}_library SHARED ${what})
    target_precompile_headers(${target} REUSE_FROM suite_pch_${name}_library)
  endif()
  suite_pch_cacheable(${target})
endfunction()

# Qt users get Qt Widgets and a precompiled header of the Qt headers, since
# parsing QtWidgets dominates a translation unit's compile time. (A header of
# the class library's window header for code without Qt made such code
# slower in a parallel build: 8 compiles at once spent more time loading it
# than parsing the header's text.) The header
# is built once for each kind of code (see suite_pch_holder) and reused by
# every Qt user of that kind: each copy cost a core 15-20 s and 120 MB.
set(SUITE_QT_PCH <QtCore/QString> <QtCore/QObject> <QtGui/QPainter> <QtGui/QImage> <QtWidgets/QWidget>
                 <QtWidgets/QApplication>)
function(suite_qt target)
  cmake_parse_arguments(A "NO_PCH" "" "" ${ARGN})
  if(NOT TARGET Qt6::PrintSupport)
    find_package(Qt6 REQUIRED COMPONENTS Core Gui Widgets PrintSupport)
  endif()
  target_link_libraries(${target} PRIVATE Qt6::Core Qt6::Gui Qt6::Widgets Qt6::PrintSupport)
  if(NOT A_NO_PCH)
    _suite_pch_reuse(${target} QT)
  endif()
endfunction()

# A target that does nothing but build the precompiled header for the code
# of one kind: a precompiled header is only valid for code compiled with the
# same flags, and position-independent code (shared libraries, plug-ins)
# differs from a program's, as test code's optimization differs from the
# product's (suite_test_optimize). QT puts the Qt headers in it, TEST makes
# the test kind, whose header holds GoogleTest's headers too: every test
# source includes them, and parsing them cost about a second of a core.
# GoogleMock stays out: no test uses it, and every page of a precompiled
# header is touched when it is loaded (GoogleMock made it 96 MB from 74).
set(SUITE_TEST_PCH <gtest/gtest.h>)
function(suite_pch_holder holder kind)
  cmake_parse_arguments(A "TEST;QT" "" "" ${ARGN})
  if(TARGET ${holder})
    return()
  endif()
  set(src ${CMAKE_BINARY_DIR}/${holder}.cpp)
  if(kind STREQUAL "EXECUTABLE")
    set(text "int main() { return 0; }\n")
  else()
    set(text "int suite_pch_holder() { return 0; }\n")
  endif()
  if(NOT EXISTS ${src})
    file(WRITE ${src} "${text}")
  endif()
  if(kind STREQUAL "EXECUTABLE")
    add_executable(${holder} EXCLUDE_FROM_ALL ${src})
    set_target_properties(${holder} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/pch)
  else()
    # No <target>_EXPORTS define: a macro defined when the header was made
    # and missing in a user makes the header invalid for it.
    add_library(${holder} SHARED EXCLUDE_FROM_ALL ${src})
    set_target_properties(${holder} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/pch DEFINE_SYMBOL "")
  endif()
  suite_target_options(${holder})
  set(headers "")
  if(A_QT)
    suite_qt(${holder} NO_PCH)
    list(APPEND headers ${SUITE_QT_PCH})
  endif()
  if(A_TEST)
    suite_test_optimize(${holder})
    # GoogleTest's own defines, as its users have them.
    target_link_libraries(${holder} PRIVATE GTest::gtest GTest::gmock)
    list(APPEND headers ${SUITE_TEST_PCH})
  endif()
  target_precompile_headers(${holder} PRIVATE ${headers})
  suite_pch_cacheable(${holder})
endfunction()

# A precompiled header in the compiler cache: ccache needs the header's
# pragma in the preprocessed text to hash the header it stands for (and the
# sloppiness set with the launcher in the top CMakeLists.txt).
function(suite_pch_cacheable target)
  target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-fpch-preprocess>)
  suite_pch_checksum(${target})
endfunction()

# The header's users hash a checksum of what the header was made from, not
# the header's bytes, which differ each time GCC writes it (cmake/pch-sum):
# a clone whose header was compiled anew still reuses its users' compiles.
set(SUITE_PCH_SUM ${CMAKE_CURRENT_LIST_DIR}/pch-sum)
function(suite_pch_checksum target)
  if(NOT SUITE_CCACHE)
    return()
  endif()
  set(launcher ${SUITE_CCACHE})
  list(POP_BACK launcher ccache)
  set_property(TARGET ${target} PROPERTY CXX_COMPILER_LAUNCHER
               ${launcher} CCACHE_PCH_EXTSUM=1 ${SUITE_PCH_SUM} ${ccache})
endfunction()

# Test code is compiled without optimization: at -O1 the test sources cost
# a tenth more to compile in all (some half as much again), and the test
# bodies' own speed shows nowhere at run time (the code under test is in the
# libraries, built as the build type says). The shared precompiled header of
# the test programs is made the same way, so that it stays valid for them.
#
# Test code is also position-independent, as Qt asks of the code that uses
# it, whether a test program uses Qt itself or only through a library it
# links: a precompiled header made for one setting is refused by code of the
# other, and the test programs' headers are made once for all.
function(suite_test_optimize target)
  target_compile_options(${target} PRIVATE $<$<AND:$<CONFIG:Release>,$<COMPILE_LANGUAGE:CXX>>:-O0>
                                           $<$<COMPILE_LANGUAGE:CXX>:-fPIC>)
endfunction()

# The program every test process runs under (folders of its own), built
# once; SUITE_TEST_RUN names it for commands that start tests themselves.
set(SUITE_TEST_RUN_SOURCE ${CMAKE_CURRENT_LIST_DIR}/test-run.cpp)
set(SUITE_TEST_NOSYNC_SOURCE ${CMAKE_CURRENT_LIST_DIR}/test-nosync.c)
function(suite_test_runner)
  if(TARGET suite_test_run)
    return()
  endif()
  add_executable(suite_test_run ${SUITE_TEST_RUN_SOURCE})
  set_target_properties(suite_test_run PROPERTIES OUTPUT_NAME test-run RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  # The sanitizers of the fuzzing build link no static program and must come
  # first in every process: it keeps the plain launcher.
  if(SUITE_FUZZ)
    return()
  endif()
  # Linked statically: it starts before every test, and loading the C++
  # runtime cost more than all it does.
  target_link_options(suite_test_run PRIVATE -static)
  # Preloaded by test-run: calls that wait for the disk return at once. It is
  # C; a project without C (the build's own small check projects) goes
  # without it, and test-run then preloads nothing.
  get_property(languages GLOBAL PROPERTY ENABLED_LANGUAGES)
  if(NOT "C" IN_LIST languages)
    return()
  endif()
  add_library(suite_test_nosync SHARED ${SUITE_TEST_NOSYNC_SOURCE})
  set_target_properties(suite_test_nosync PROPERTIES OUTPUT_NAME test-nosync LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  add_dependencies(suite_test_run suite_test_nosync)
endfunction()
set(SUITE_TEST_RUN ${CMAKE_BINARY_DIR}/tests/test-run)

# Test support sources that many test programs compile (test environments,
# fixtures) are built once each: suite_test links the object library of such
# a source in place of compiling the source again. Objects, not an archive: a
# test environment registers itself from a static initializer that nothing
# else refers to. What a support source is compiled with is given once, here;
# it must not depend on the program it goes into (engine, the program's own
# defines). Ninja's link puts its objects before the program's own, so the
# test environments it registers are set up first, before those of the
# program's sources; the set-up of a program must not depend on the opposite.
#
# suite_test_support(<target> SOURCES ... [LIBS ...] [INCLUDES ...] [DEFINES ...])
function(suite_test_support name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS;INCLUDES;DEFINES" ${ARGN})
  set(sources "")
  foreach(src IN LISTS A_SOURCES)
    get_filename_component(path "${src}" ABSOLUTE BASE_DIR "${CMAKE_SOURCE_DIR}")
    set_property(GLOBAL PROPERTY "_suite_support_source:${path}" ${name})
    list(APPEND sources "${path}")
  endforeach()
  foreach(key SOURCES LIBS INCLUDES DEFINES)
    if(key STREQUAL "SOURCES")
      set_property(GLOBAL PROPERTY "_suite_support_${key}:${name}" "${sources}")
    else()
      set_property(GLOBAL PROPERTY "_suite_support_${key}:${name}" "${A_${key}}")
    endif()
  endforeach()
endfunction()

# The object library of a support source, made when a program first uses it
# (one that no program builds is never compiled).
function(_suite_support_target name)
  if(TARGET ${name})
    return()
  endif()
  foreach(key SOURCES LIBS INCLUDES DEFINES)
    get_property(${key} GLOBAL PROPERTY "_suite_support_${key}:${name}")
  endforeach()
  add_library(${name} OBJECT ${SOURCES})
  suite_target_options(${name})
  suite_test_optimize(${name})
  # Linked privately: a program gets the libraries in its link, not their
  # compile settings.
  target_link_libraries(${name} PRIVATE GTest::gtest GTest::gmock ${LIBS})
  if(INCLUDES)
    target_include_directories(${name} PRIVATE ${INCLUDES})
  endif()
  if(DEFINES)
    target_compile_definitions(${name} PRIVATE ${DEFINES})
  endif()
endfunction()

# suite_source_defines(SOURCES ... DEFINES ...)
# Defines that only some sources of a folder's programs use, such as the
# absolute paths of data a benchmark reads, given to those sources alone (a
# test gets such paths through suite_test_env, below). A compile whose
# command line holds a checkout's absolute path is reused by no build in
# another folder; with a precompiled header the compiler cache counts every
# define on the command line, used or not.
function(suite_source_defines)
  cmake_parse_arguments(A "" "" "SOURCES;DEFINES" ${ARGN})
  set_property(SOURCE ${A_SOURCES} APPEND PROPERTY COMPILE_DEFINITIONS ${A_DEFINES})
endfunction()

# suite_test_env(<test program | test support> NAME=value ...)
# Paths a test program gets through its environment, in place of a define:
# helper programs ($<TARGET_FILE:...> may be given), test data and other
# build products. Its compile then holds no folder of the checkout. The
# variables reach the discovery run and every test, through env(1) like the
# rest of the test environment; for a support source (suite_test_support) they
# reach every program that links it. Sources read them with TestPath() of
# test_paths.h (platform/dbms/testing), whose folder this puts on the
# program's include path.
get_filename_component(SUITE_TEST_PATHS_DIR ${CMAKE_CURRENT_LIST_DIR}/../platform/dbms/testing ABSOLUTE)
function(suite_test_env name)
  get_property(support GLOBAL PROPERTY "_suite_support_SOURCES:${name}" SET)
  if(support)
    set_property(GLOBAL APPEND PROPERTY "_suite_support_ENV:${name}" ${ARGN})
    set_property(GLOBAL APPEND PROPERTY "_suite_support_INCLUDES:${name}" ${SUITE_TEST_PATHS_DIR})
    if(TARGET ${name})
      target_include_directories(${name} PRIVATE ${SUITE_TEST_PATHS_DIR})
    endif()
  else()
    set_property(TARGET ${name} APPEND PROPERTY SUITE_TEST_ENV ${ARGN})
    target_include_directories(${name} PRIVATE ${SUITE_TEST_PATHS_DIR})
  endif()
endfunction()

# suite_test(NAME <target> LABEL unit|gui|pg SOURCES ... [LIBS ...] [QT]
#            [BOTH_ENGINES [PG_TESTS <pattern>...]])
# One GoogleTest executable per deliverable, registered with CTest.
# BOTH_ENGINES: one program runs the engine tests (test_engines.h) on SQLite
# and on PostgreSQL, each test on the engine its name ends with; the
# PostgreSQL ones are registered under the label pg, the rest under LABEL.
# PG_TESTS names (GoogleTest patterns) further tests of the pg run alone.
# SERIAL_PG_TESTS names pg tests that disturb the whole server (a restart):
# CTest runs each of them with no other test at the same time.
function(suite_test)
  cmake_parse_arguments(A "QT;BOTH_ENGINES" "NAME;LABEL" "SOURCES;LIBS;PG_TESTS;SERIAL_PG_TESTS" ${ARGN})
  if(NOT A_LABEL)
    set(A_LABEL unit)
  endif()
  set(sources "")
  set(support "")
  foreach(src IN LISTS A_SOURCES)
    get_filename_component(path "${src}" ABSOLUTE)
    get_property(lib GLOBAL PROPERTY "_suite_support_source:${path}")
    if(lib)
      _suite_support_target(${lib})
      list(APPEND support ${lib})
    else()
      list(APPEND sources "${src}")
    endif()
  endforeach()
  add_executable(${A_NAME} ${sources})
  suite_target_options(${A_NAME})
  suite_test_optimize(${A_NAME})
  set_target_properties(${A_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  set_target_properties(${A_NAME} PROPERTIES BUILD_RPATH "${SUITE_BIN_DIR}")
  target_link_libraries(${A_NAME} PRIVATE GTest::gtest GTest::gmock GTest::gtest_main ${A_LIBS})
  # The tests' shared helpers (test_paths.h, file_size_limit.h and the rest).
  target_include_directories(${A_NAME} PRIVATE ${SUITE_TEST_PATHS_DIR})
  # In every test program of windows, a Qt warning about painting fails the
  # test that was running.
  if((A_QT OR A_LABEL STREQUAL "gui") AND NOT "mfc_paintcheck" IN_LIST A_LIBS)
    target_link_libraries(${A_NAME} PRIVATE mfc_paintcheck)
  endif()
  if(support)
    list(REMOVE_DUPLICATES support)
    target_link_libraries(${A_NAME} PRIVATE ${support})
  endif()
  # The engines the program's engine tests run on.
  if(A_BOTH_ENGINES)
    _suite_test_engines(suite_test_engines_both "SQLite,PostgreSQL")
    target_link_libraries(${A_NAME} PRIVATE suite_test_engines_both)
  elseif(A_LABEL STREQUAL "pg")
    _suite_test_engines(suite_test_engines_pg "PostgreSQL")
    target_link_libraries(${A_NAME} PRIVATE suite_test_engines_pg)
  endif()
  # One header of GoogleTest's headers for every test program, with the Qt
  # headers for those that use Qt. The build's own checks (SUITE_TEST_NO_PCH)
  # build a program or two of one small source each: making the header would
  # cost them more than it saves.
  if(A_QT)
    suite_qt(${A_NAME} NO_PCH)
  endif()
  if(NOT SUITE_TEST_NO_PCH)
    if(A_QT)
      set(holder suite_test_pch_qt)
      suite_pch_holder(${holder} EXECUTABLE QT TEST)
    else()
      set(holder suite_test_pch)
      suite_pch_holder(${holder} EXECUTABLE TEST)
    endif()
    target_precompile_headers(${A_NAME} REUSE_FROM ${holder})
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
  # The paths of suite_test_env: those of the support sources it links, and
  # the program's own, read when the build files are generated (a later call
  # still counts; the generator expressions in them are evaluated then).
  foreach(lib IN LISTS support)
    get_property(more GLOBAL PROPERTY "_suite_support_ENV:${lib}")
    list(APPEND env ${more})
  endforeach()
  list(APPEND env "$<TARGET_GENEX_EVAL:${A_NAME},$<TARGET_PROPERTY:${A_NAME},SUITE_TEST_ENV>>")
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
  set(filter)
  if(A_BOTH_ENGINES)
    # Engine names end the test name or begin its last part (a parameter
    # joined to others).
    set(pg_filter "*/PostgreSQL*")
    foreach(p IN LISTS A_PG_TESTS)
      string(APPEND pg_filter ":${p}")
    endforeach()
    set(serial_filter "")
    foreach(p IN LISTS A_SERIAL_PG_TESTS)
      string(APPEND serial_filter ":${p}")
    endforeach()
    set(filter TEST_FILTER "-${pg_filter}${serial_filter}")
    set(pg_run_filter "${pg_filter}")
    if(serial_filter)
      string(SUBSTRING "${serial_filter}" 1 -1 serial_filter)
      string(APPEND pg_run_filter "-${serial_filter}")
    endif()
  endif()
  gtest_discover_tests(${A_NAME}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 120
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/tests
    ${filter}
    PROPERTIES LABELS ${A_LABEL} TIMEOUT 600)
  if(A_BOTH_ENGINES)
    gtest_discover_tests(${A_NAME}
      DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT 120
      WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/tests
      TEST_FILTER "${pg_run_filter}"
      TEST_LIST ${A_NAME}_PG_TESTS
      PROPERTIES LABELS pg TIMEOUT 600)
    if(serial_filter)
      gtest_discover_tests(${A_NAME}
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 120
        WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/tests
        TEST_FILTER "${serial_filter}"
        TEST_LIST ${A_NAME}_SERIAL_PG_TESTS
        PROPERTIES LABELS pg TIMEOUT 600 RUN_SERIAL TRUE)
    endif()
  endif()
endfunction()

# The list of engines a test program's engine tests run on, an object
# every program of that list links (see platform/dbms/testing/test_engines.h).
set(SUITE_TEST_ENGINES_SOURCE ${CMAKE_CURRENT_LIST_DIR}/test-engines.cpp)
function(_suite_test_engines name engines)
  if(TARGET ${name})
    return()
  endif()
  add_library(${name} OBJECT ${SUITE_TEST_ENGINES_SOURCE})
  suite_target_options(${name})
  target_compile_definitions(${name} PRIVATE "SUITE_TEST_ENGINES=\"${engines}\"")
endfunction()

# The linker of every program, library and plug-in. Once the compiler cache
# serves the compiles, links are most of what a build costs (the cache keeps
# no links), and LLVM's lld does them in about a sixth of GNU ld's
# processor time. SUITE_LINKER names the linker the compiler is to use
# (-fuse-ld=: lld, mold, gold, bfd) or "default" for the compiler's own; left
# empty, lld is taken when the compiler can link with it. The fuzzing build
# keeps the default. The start-up measures below hold with lld: it takes the
# same options, leaves no dynamic relocation against a library's own
# functions, and lists the needed libraries in the same order as GNU ld.
set(SUITE_LINKER "" CACHE STRING "Linker by -fuse-ld= (lld, mold, gold, bfd) or default; empty: lld when it works")
function(suite_link_choose_linker)
  set(linker "${SUITE_LINKER}")
  if(linker STREQUAL "default" OR (linker STREQUAL "" AND SUITE_FUZZ))
    return()
  endif()
  set(required TRUE)
  if(linker STREQUAL "")
    set(linker lld)
    set(required FALSE)
  endif()
  include(CheckLinkerFlag)
  check_linker_flag(CXX "-fuse-ld=${linker}" SUITE_LINKER_WORKS_${linker})
  if(NOT SUITE_LINKER_WORKS_${linker})
    if(required)
      message(FATAL_ERROR "SUITE_LINKER=${linker}: the compiler cannot link with -fuse-ld=${linker}")
    endif()
    message(STATUS "Linker: the compiler's default (lld not found; the Debian package is lld)")
    return()
  endif()
  message(STATUS "Linker: ${linker}")
  foreach(kind EXE SHARED MODULE)
    set(CMAKE_${kind}_LINKER_FLAGS "${CMAKE_${kind}_LINKER_FLAGS} -fuse-ld=${linker}" PARENT_SCOPE)
  endforeach()
endfunction()

# Start-up cost of our programs. Nearly all of a test program's start goes to
# the dynamic loader looking up symbols: each lookup walks the loaded objects
# in load order until one defines the name. Two link-time measures cut it:
#
# 1. Our shared libraries and plug-ins bind their own functions (vtable
#    entries, calls between their own functions) at link time
#    (-Bsymbolic-functions). Only functions: data (RUNTIME_CLASS objects,
#    function-local statics of inline functions, typeinfo) is still looked up,
#    so it stays one object per process. Nothing of ours overrides a function
#    of another of our libraries: a name defined in two of them comes from the
#    same static library (the same code), and the entry points every plug-in
#    exports are found through the plug-in's own handle. Executables are
#    position-independent, so a function's address is the same everywhere.
function(suite_link_bind_own_functions)
  foreach(kind SHARED MODULE)
    set(CMAKE_${kind}_LINKER_FLAGS "${CMAKE_${kind}_LINKER_FLAGS} -Wl,-Bsymbolic-functions" PARENT_SCOPE)
  endforeach()
endfunction()

# 2. The order of the loaded objects. Each lookup walks them in load order
#    until one defines the name, so the objects most looked up at a start
#    should come first. Counted with LD_DEBUG=bindings over the photo
#    program's start (about 39,000 lookups): Xerces-C and the crypto library
#    its network stack brings (curl, TLS, Kerberos, LDAP) bind mostly their own
#    symbols, Qt's libraries each other's, SQLite and exiv2 their own, the
#    frame library and the libraries of our own classes their data (type
#    information, class records). Loaded in the linker's order, SQLite, exiv2
#    and the frame came after fifty to ninety objects, and a start walked
#    about a million objects; in the order below about half as many.
#    Every program names, in front of its other libraries, those of the list
#    it loads anyway (directly or through any library it loads), in the list's
#    order; the same libraries are loaded either way. The C and C++ runtime
#    stay first: a name several objects define (the runtime's type
#    information of its own templates, the math functions libc and libm both
#    export) binds to the runtime's copy as before, and none of the other
#    listed libraries defines a name another loaded object defines (checked
#    with LD_DEBUG=bindings: every lookup of the programs' starts binds to the
#    same object in either order). A program that loads the XML layer at
#    every start through a plug-in (target property SUITE_XML_AT_START) names
#    Xerces-C and its stack as well: loaded later by the plug-in, each of their
#    lookups would walk the whole program first.
#    Called once every target exists (end of the top CMakeLists.txt).
set(SUITE_LOOKUP_ORDER
    libc libstdc++ libm libgcc_s
    libxerces-c libcrypto libQt6Core libQt6Gui libsqlite3 libmfc libexiv2 libQt6Widgets libgnutls libicuuc
    libnettle libmfc_core libunistring libSiteFields libdbus-1 libphotobase libLerc libldap libQt6DBus
    libhogweed libsystemd libharfbuzz libX11 libpng16 libodbc libsodium)
function(suite_link_lookup_order)
  find_program(SUITE_LDD ldd)
  if(NOT SUITE_LDD)
    return()
  endif()
  _suite_note_imports()
  set(xerces "${XercesC_LIBRARY_RELEASE}")
  if(NOT xerces)
    set(xerces "${XercesC_LIBRARY}")
  endif()
  _suite_all_targets(${CMAKE_SOURCE_DIR} targets)
  foreach(t IN LISTS targets)
    get_target_property(type ${t} TYPE)
    if(NOT type STREQUAL "EXECUTABLE")
      continue()
    endif()
    _suite_loaded(${t} loaded)
    get_target_property(at_start ${t} SUITE_XML_AT_START)
    if(at_start AND EXISTS "${xerces}")
      _suite_ldd("${xerces}" stack)
      list(APPEND loaded "${xerces}" ${stack})
    endif()
    set(front "")
    foreach(name IN LISTS SUITE_LOOKUP_ORDER)
      foreach(item IN LISTS loaded)
        if(item MATCHES "^\\$<TARGET_FILE:(.*)>$")
          set(file "lib${CMAKE_MATCH_1}.so")
          get_target_property(output ${CMAKE_MATCH_1} OUTPUT_NAME)
          if(output)
            set(file "lib${output}.so")
          endif()
        else()
          get_filename_component(file "${item}" NAME)
        endif()
        string(FIND "${file}" "${name}.so" at_so)
        string(FIND "${file}" "${name}-" at_dash)
        if(at_so EQUAL 0 OR at_dash EQUAL 0)
          list(APPEND front "${item}")
          break()
        endif()
      endforeach()
    endforeach()
    list(REMOVE_DUPLICATES front)
    if(front)
      target_link_options(${t} BEFORE PRIVATE "LINKER:--push-state,--no-as-needed" ${front} "LINKER:--pop-state")
    endif()
  endforeach()
endfunction()

# The shared objects each imported library of the current folder brings (its
# file and what ldd lists for it, and the library files of its interface),
# kept by name for _suite_loaded.
function(_suite_note_imports)
  find_program(SUITE_LDD ldd)
  if(NOT SUITE_LDD)
    return()
  endif()
  get_property(imports DIRECTORY PROPERTY IMPORTED_TARGETS)
  foreach(t IN LISTS imports)
    get_property(known GLOBAL PROPERTY "_suite_import_${t}" SET)
    if(known)
      continue()
    endif()
    set(files "")
    get_target_property(type ${t} TYPE)
    if(type STREQUAL "SHARED_LIBRARY" OR type STREQUAL "UNKNOWN_LIBRARY")
      get_target_property(location ${t} LOCATION)
      _suite_file_and_deps("${location}" files)
    endif()
    get_target_property(links ${t} INTERFACE_LINK_LIBRARIES)
    foreach(item IN LISTS links)
      if(IS_ABSOLUTE "${item}" AND item MATCHES "\\.so")
        _suite_file_and_deps("${item}" files)
      elseif(item AND NOT item MATCHES "[$<>]")
        # Another imported library (Qt's own chain, threads): by name.
        list(APPEND files "@${item}")
      endif()
    endforeach()
    list(REMOVE_DUPLICATES files)
    set_property(GLOBAL PROPERTY "_suite_import_${t}" "${files}")
  endforeach()
endfunction()

# In a function that remembers its answer in the global property KEY: sets
# OUT to the answer remembered and returns from that function when there is
# one (a macro, so that its return() leaves the caller).
macro(_suite_answer_remembered key out)
  get_property(_suite_known GLOBAL PROPERTY "${key}" SET)
  if(_suite_known)
    get_property(_suite_answer GLOBAL PROPERTY "${key}")
    set(${out} "${_suite_answer}" PARENT_SCOPE)
    return()
  endif()
endmacro()

# Every shared object TARGET loads: our libraries as $<TARGET_FILE:name>,
# the others as paths (an imported library, a library file named in a link,
# and what ldd lists for each). Remembered per target.
function(_suite_loaded target out)
  _suite_answer_remembered("_suite_loaded_${target}" ${out})
  set_property(GLOBAL PROPERTY "_suite_loaded_${target}" "")
  set(result "")
  set(links "")
  get_property(noted GLOBAL PROPERTY "_suite_import_${target}" SET)
  if(noted)
    # An imported library noted in its folder: its files, and by name the
    # imported libraries it brings.
    get_property(files GLOBAL PROPERTY "_suite_import_${target}")
    foreach(item IN LISTS files)
      if(item MATCHES "^@(.*)$")
        list(APPEND links "${CMAKE_MATCH_1}")
      else()
        list(APPEND result "${item}")
      endif()
    endforeach()
  elseif(TARGET ${target})
    # One of ours (an imported library not noted brings nothing known).
    get_target_property(imported ${target} IMPORTED)
    get_target_property(type ${target} TYPE)
    if(NOT imported AND (type STREQUAL "SHARED_LIBRARY" OR type STREQUAL "MODULE_LIBRARY"))
      list(APPEND result "$<TARGET_FILE:${target}>")
    endif()
    if(NOT imported)
      get_target_property(direct ${target} LINK_LIBRARIES)
      get_target_property(iface ${target} INTERFACE_LINK_LIBRARIES)
      set(links ${direct} ${iface})
    endif()
  endif()
  foreach(item IN LISTS links)
    string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" item "${item}")
    string(REGEX REPLACE "::@.*$" "" item "${item}")
    if(NOT item OR item MATCHES "[$<>]")
      continue()
    endif()
    get_property(noted GLOBAL PROPERTY "_suite_import_${item}" SET)
    if(noted OR TARGET ${item})
      _suite_loaded(${item} more)
      list(APPEND result ${more})
    elseif(IS_ABSOLUTE "${item}" AND item MATCHES "\\.so")
      _suite_file_and_deps("${item}" result)
    endif()
  endforeach()
  list(REMOVE_DUPLICATES result)
  set_property(GLOBAL PROPERTY "_suite_loaded_${target}" "${result}")
  set(${out} "${result}" PARENT_SCOPE)
endfunction()

# Appends a shared library file (a path) and what ldd lists for it to the
# list named LIST; nothing for a path that is no such file.
function(_suite_file_and_deps file list)
  if(file AND file MATCHES "\\.so" AND EXISTS "${file}")
    _suite_ldd("${file}" deps)
    set(${list} ${${list}} "${file}" ${deps} PARENT_SCOPE)
  endif()
endfunction()

# The shared libraries ldd lists for FILE, in load order.
function(_suite_ldd file out)
  _suite_answer_remembered("_suite_ldd_${file}" ${out})
  execute_process(COMMAND ${SUITE_LDD} ${file} OUTPUT_VARIABLE text RESULT_VARIABLE rc ERROR_QUIET)
  set(libs "")
  if(rc EQUAL 0)
    string(REGEX MATCHALL "=> (/[^ \n]+)" hits "${text}")
    foreach(hit IN LISTS hits)
      string(REGEX REPLACE "^=> " "" path "${hit}")
      list(APPEND libs "${path}")
    endforeach()
  endif()
  set_property(GLOBAL PROPERTY "_suite_ldd_${file}" "${libs}")
  set(${out} ${libs} PARENT_SCOPE)
endfunction()

function(_suite_all_targets dir out)
  get_property(list DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    _suite_all_targets(${sub} more)
    list(APPEND list ${more})
  endforeach()
  set(${out} ${list} PARENT_SCOPE)
endfunction()
