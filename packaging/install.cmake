# Install-time steps of `cmake --install` (cmake/Install.cmake sets
# SUITE_PROGRAMS, SUITE_DESKTOP_PROGRAMS, SUITE_PROGRAM_DIR and
# SUITE_PACKAGING_DIR before this runs): the paths they write hold the
# prefix, which is known only now.
set(root "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
set(program_dir "${CMAKE_INSTALL_PREFIX}/${SUITE_PROGRAM_DIR}")

# The build's programs and libraries (and the viewer's copies of them in
# PHOTOSCOPE/) search the build's program folder too: installed, each
# searches only its own folder.
file(GLOB_RECURSE files LIST_DIRECTORIES false "${root}/${SUITE_PROGRAM_DIR}/*")
foreach(f IN LISTS files)
  if(NOT IS_SYMLINK "${f}")
    file(READ "${f}" magic LIMIT 4 HEX)
    if(magic STREQUAL "7f454c46")
      file(RPATH_SET FILE "${f}" NEW_RPATH "$ORIGIN")
    endif()
  endif()
endforeach()

# The programs on the PATH: links into the program folder (a program finds
# its folder, and so its plug-ins and data, through the link).
file(MAKE_DIRECTORY "${root}/bin")
foreach(p IN LISTS SUITE_PROGRAMS)
  if(NOT EXISTS "${root}/${SUITE_PROGRAM_DIR}/${p}")
    message(FATAL_ERROR "install: the program ${p} is missing from ${root}/${SUITE_PROGRAM_DIR}")
  endif()
  file(REMOVE "${root}/bin/${p}")
  file(CREATE_LINK "../${SUITE_PROGRAM_DIR}/${p}" "${root}/bin/${p}" SYMBOLIC)
  message(STATUS "Installing: ${root}/bin/${p} -> ../${SUITE_PROGRAM_DIR}/${p}")
endforeach()

# A desktop entry for each program a person starts. Its Exec line names the
# program as one quoted argument, so that a prefix with blanks starts it:
# inside the quotes '"', '`', '$' and '\' are escaped with a backslash, and
# every backslash of that is doubled again for the entry's string escapes;
# '%' is written '%%'.
foreach(p IN LISTS SUITE_DESKTOP_PROGRAMS)
  set(exec "${CMAKE_INSTALL_PREFIX}/bin/${p}")
  string(REPLACE "\\" "\\\\\\\\" exec "${exec}")
  foreach(c "\"" "`" "$")
    string(REPLACE "${c}" "\\\\${c}" exec "${exec}")
  endforeach()
  string(REPLACE "%" "%%" exec "${exec}")
  set(EXEC "\"${exec}\"")
  string(TOLOWER "nxsuite-${p}.desktop" name)
  configure_file("${SUITE_PACKAGING_DIR}/desktop/${p}.desktop.in" "${root}/share/applications/${name}" @ONLY)
  message(STATUS "Installing: ${root}/share/applications/${name}")
endforeach()

# The job agent's systemd unit (a system unit: the agent runs as root).
set(PROGRAM_DIR "${program_dir}")
configure_file("${SUITE_PACKAGING_DIR}/systemd/hostadmin-agent.service.in"
               "${root}/lib/systemd/system/hostadmin-agent.service" @ONLY)
message(STATUS "Installing: ${root}/lib/systemd/system/hostadmin-agent.service")
