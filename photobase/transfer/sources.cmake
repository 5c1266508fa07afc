set(PHOTOBASE_SOURCES
  src/CsvTableFile.cpp
  src/XferFrame.cpp
  src/Writer.cpp
  src/Reader.cpp
  src/Restore.cpp
  src/XferDialogs.cpp
)
