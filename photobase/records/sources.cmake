set(PHOTOBASE_SOURCES
  src/DBRecord.cpp
)
