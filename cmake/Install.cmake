# `cmake --install`: the program folder under PREFIX/lib/nxsuite, as the
# build lays it out in build/bin (programs, libraries, plug-ins and data
# files side by side: the programs find their plug-ins and data beside
# themselves), links to the programs in PREFIX/bin, a desktop entry and
# icons for each program a person starts, the programs' man pages, and the
# job agent's systemd unit.

# Programs installed with the program folder; every other executable of the
# build (benchmarks, tools of the build, hand-driven windows) stays behind.
set(SUITE_PROGRAMS PhotoDesk FolioForge DocDesk PhotoScope retouch HostAdmin HostAgent LinkProbe)
set(SUITE_PROGRAM_DIR lib/nxsuite)

function(suite_install_rules)
  # Every target of the tree (Suite.cmake walks its folders).
  _suite_all_targets(${CMAKE_SOURCE_DIR} targets)
  # Whatever else the build puts into the program folder stays behind:
  # other programs (tests, benchmarks, tools of the build, hand-driven
  # windows) and the tests' own libraries (fakes and fixtures).
  string(REGEX REPLACE "([][+.*?()^$|\\])" "\\\\\\1" bin_re "${SUITE_BIN_DIR}")
  set(excludes)
  foreach(t IN LISTS targets)
    get_target_property(type ${t} TYPE)
    if(type STREQUAL "EXECUTABLE")
      get_target_property(dir ${t} RUNTIME_OUTPUT_DIRECTORY)
      set(leave 1)
      if(t IN_LIST SUITE_PROGRAMS)
        set(leave "")
      endif()
    elseif(type MATCHES "^(SHARED|MODULE)_LIBRARY$")
      get_target_property(dir ${t} LIBRARY_OUTPUT_DIRECTORY)
      get_target_property(src ${t} SOURCE_DIR)
      string(REGEX MATCH "/tests(/|$)" leave "${src}")
    else()
      continue()
    endif()
    if(dir STREQUAL SUITE_BIN_DIR AND leave)
      get_target_property(name ${t} OUTPUT_NAME)
      if(NOT name)
        set(name ${t})
      endif()
      if(type STREQUAL "EXECUTABLE")
        list(APPEND excludes REGEX "^${bin_re}/${name}$" EXCLUDE)
      else()
        list(APPEND excludes REGEX "^${bin_re}/lib${name}\\.so[.0-9]*$" EXCLUDE)
      endif()
    endif()
  endforeach()
  foreach(p IN LISTS SUITE_PROGRAMS)
    if(NOT TARGET ${p})
      message(FATAL_ERROR "install: no program ${p} in the build")
    endif()
  endforeach()

  install(DIRECTORY ${SUITE_BIN_DIR}/ DESTINATION ${SUITE_PROGRAM_DIR} USE_SOURCE_PERMISSIONS
          ${excludes} REGEX "\\.(lock|tmp)$" EXCLUDE)

  # Links on the PATH, the search paths of the installed libraries, desktop
  # entries and the systemd unit are made at install time, when the prefix
  # is known (`cmake --install --prefix` may change it).
  install(DIRECTORY ${CMAKE_BINARY_DIR}/packaging/icons/ DESTINATION share/icons/hicolor)
  install(DIRECTORY ${CMAKE_SOURCE_DIR}/packaging/man/ DESTINATION share/man/man1 FILES_MATCHING PATTERN "*.1")
  install(CODE "set(SUITE_PROGRAMS \"${SUITE_PROGRAMS}\")
set(SUITE_DESKTOP_PROGRAMS \"${SUITE_DESKTOP_PROGRAMS}\")
set(SUITE_PROGRAM_DIR \"${SUITE_PROGRAM_DIR}\")
set(SUITE_PACKAGING_DIR \"${CMAKE_SOURCE_DIR}/packaging\")")
  install(SCRIPT ${CMAKE_SOURCE_DIR}/packaging/install.cmake)
endfunction()

suite_install_rules()
