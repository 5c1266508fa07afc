set(PHOTOBASE_SOURCES
  src/CsvTableFile.cpp
  src/XferFrame.cpp
  src/Writer.cpp
)
