# No compile of the build has a define whose value holds the checkout's or
# the build folder's absolute path: the compiler cache rewrites include and
# source paths relative to the checkout, never a define's value, so such a
# compile is reused by no build in another folder (CI's fresh clone). Tests
# get such paths through their environment (suite_test_env), programs from
# their program folder. Run with
# -DCOMMANDS=<compile_commands.json> -DSOURCE=<checkout> -DBINARY=<build folder>.
cmake_minimum_required(VERSION 3.25)

if(NOT EXISTS "${COMMANDS}")
  message(FATAL_ERROR "no ${COMMANDS} (the top CMakeLists.txt asks for it)")
endif()
set(dirs "")
foreach(dir IN ITEMS "${SOURCE}" "${BINARY}")
  string(REGEX REPLACE "([][+.*()^$?|\\\\])" "\\\\\\1" dir "${dir}")
  list(APPEND dirs "${dir}")
endforeach()
list(JOIN dirs "|" dirs)
file(STRINGS "${COMMANDS}" lines REGEX "\"command\": ")
set(found "")
foreach(line IN LISTS lines)
  if(NOT line MATCHES " -D[A-Za-z_][A-Za-z0-9_]*=[^ ]*(${dirs})[/\\\\\" ]")
    continue()
  endif()
  string(REGEX MATCH " -c [^ \"]+" file "${line}")
  string(REGEX REPLACE "^ -c " "" file "${file}")
  file(RELATIVE_PATH rel "${SOURCE}" "${file}")
  string(REGEX MATCHALL " -D[A-Za-z_][A-Za-z0-9_]*=[^ ]*(${dirs})[^ ]*" defines "${line}")
  string(APPEND found "  ${rel}:${defines}\n")
endforeach()
if(found)
  message(FATAL_ERROR "compiles with the checkout's path in a define (give it through suite_test_env):\n${found}")
endif()
list(LENGTH lines n)
message("${n} compile commands checked")
