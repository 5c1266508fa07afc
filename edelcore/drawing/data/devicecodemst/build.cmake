# Builds the machine code master from the CSV files of this folder: one file
# per table, the file name the table's name, the first line its column
# names (every column text). A works kind listed in 設備工事種類.csv has its
# classes in "設備大分類_<works kind>.csv" (major class, its symbol, machine,
# machine symbol, detail, detail symbol). Run with -DSQLITE3=program
# -DSRC=folder -DOUT=database; the database is written beside OUT and renamed
# over it, so a failed build never leaves half a master behind.
set(tmp "${OUT}.tmp")
file(REMOVE "${tmp}")
set(script ".bail on\n")
file(GLOB tables "${SRC}/*.csv")
foreach(csv IN LISTS tables)
  get_filename_component(table "${csv}" NAME_WE)
  string(APPEND script ".import --csv '${csv}' \"${table}\"\n")
endforeach()
file(WRITE "${tmp}.sql" "${script}")
execute_process(COMMAND "${SQLITE3}" "${tmp}" INPUT_FILE "${tmp}.sql" RESULT_VARIABLE rc ERROR_VARIABLE err)
file(REMOVE "${tmp}.sql")
if(NOT rc EQUAL 0 OR NOT err STREQUAL "")
  file(REMOVE "${tmp}")
  message(FATAL_ERROR "DeviceCodeMst.db: ${err}")
endif()
file(RENAME "${tmp}" "${OUT}")
