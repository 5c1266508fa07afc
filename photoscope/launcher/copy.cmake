# Writes the viewer's folder PHOTOSCOPE into the program folder: the program,
# the suite's libraries it loads (found from the program and the image
# library), the launcher, the help page and the list the launcher reads.
# Arguments: PROGRAM, BIN_DIR, OUT_DIR, LAUNCHER, HELP.
file(REMOVE_RECURSE "${OUT_DIR}")
file(MAKE_DIRECTORY "${OUT_DIR}")
file(GET_RUNTIME_DEPENDENCIES
  EXECUTABLES "${PROGRAM}"
  LIBRARIES "${BIN_DIR}/libimage.so"
  RESOLVED_DEPENDENCIES_VAR deps
  UNRESOLVED_DEPENDENCIES_VAR missing
  DIRECTORIES "${BIN_DIR}"
  PRE_INCLUDE_REGEXES "^lib"
  POST_INCLUDE_REGEXES "^${BIN_DIR}/"
  POST_EXCLUDE_REGEXES ".*")
file(COPY "${PROGRAM}" DESTINATION "${OUT_DIR}")
file(RENAME "${OUT_DIR}/PhotoScope" "${OUT_DIR}/PhotoScope.bin")
set(list "PhotoScope.bin\n")
list(APPEND deps "${BIN_DIR}/libimage.so")
list(REMOVE_DUPLICATES deps)
foreach(d IN LISTS deps)
  get_filename_component(name "${d}" NAME)
  file(COPY "${d}" DESTINATION "${OUT_DIR}")
  string(APPEND list "${name}\n")
endforeach()
file(WRITE "${OUT_DIR}/photoscope.lst" "${list}")
# The copies look for their libraries beside themselves only, never in the
# build's program folder.
file(GLOB copied "${OUT_DIR}/*.so" "${OUT_DIR}/PhotoScope.bin")
foreach(f IN LISTS copied)
  file(RPATH_SET FILE "${f}" NEW_RPATH "$ORIGIN")
endforeach()
file(COPY "${LAUNCHER}" DESTINATION "${OUT_DIR}"
     FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
file(RENAME "${OUT_DIR}/PhotoScope.sh" "${OUT_DIR}/PhotoScope")
file(COPY "${HELP}" DESTINATION "${OUT_DIR}")
