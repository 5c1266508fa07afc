set(PHOTOBASE_SOURCES
  src/KeyPath.cpp
  src/ApiFuncs.cpp
  src/ApiDialogs.cpp
  src/DlgSelExpPhoto.cpp
)
