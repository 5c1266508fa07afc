# Builds the code master from schema.sql, one CSV file per table (first line:
# column names; file name = table name) and derived.sql. Run with -DSQLITE3=program
# -DSRC=folder -DOUT=database; the database is written beside OUT and renamed
# over it, so a failed build never leaves half a master behind.
set(tmp "${OUT}.tmp")
file(REMOVE "${tmp}")
set(script ".bail on\n.read '${SRC}/schema.sql'\n")
file(GLOB tables "${SRC}/*.csv")
foreach(csv IN LISTS tables)
  get_filename_component(table "${csv}" NAME_WE)
  string(APPEND script ".import --csv --skip 1 '${csv}' ${table}\n")
endforeach()
string(APPEND script ".read '${SRC}/derived.sql'\n")
file(WRITE "${tmp}.sql" "${script}")
execute_process(COMMAND "${SQLITE3}" "${tmp}" INPUT_FILE "${tmp}.sql" RESULT_VARIABLE rc ERROR_VARIABLE err)
file(REMOVE "${tmp}.sql")
if(NOT rc EQUAL 0 OR NOT err STREQUAL "")
  file(REMOVE "${tmp}")
  message(FATAL_ERROR "HolloMst.db: ${err}")
endif()
file(RENAME "${tmp}" "${OUT}")
