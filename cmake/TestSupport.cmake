# The test support sources that several test programs share, each compiled
# once (see suite_test_support in Suite.cmake). A program lists the source in
# its SOURCES as before; these are the settings it is compiled with.

# Settings store of the test process's own, error reports to the test log.
suite_test_support(photobase_testenv SOURCES photobase/tests/testenv.cpp LIBS mfc_core)
# The framework started offscreen.
suite_test_support(photobase_apitestenv SOURCES photobase/tests/apitestenv.cpp LIBS mfc)
# A program folder whose construction information library is the test standard.
suite_test_support(photobase_records_testenv SOURCES photobase/tests/records_testenv.cpp)
suite_test_env(photobase_records_testenv RECORDS_SITEFIELDS_STUB=$<TARGET_FILE:records_sitefields_stub>)
# Data set folders and databases of the transfer tests.
suite_test_support(photobase_xfertest SOURCES photobase/tests/xfertest.cpp LIBS photobase common mfc
  INCLUDES ${CMAKE_SOURCE_DIR}/photobase/tests ${CMAKE_SOURCE_DIR}/platform/dbms/testing)
# Photo databases, program folders and the test standard module of the
# delivery tests.
suite_test_support(photoexport_fixture SOURCES photoexport/tests/fixture.cpp LIBS photoexport photobase
  INCLUDES ${CMAKE_SOURCE_DIR}/photoexport/tests ${CMAKE_SOURCE_DIR}/photoexport/src
           ${CMAKE_SOURCE_DIR}/platform/dbms/testing ${CMAKE_SOURCE_DIR}/sitefields/include)
suite_test_env(photoexport_fixture PET_MODULE_PATH=$<TARGET_FILE:NxTestModule>)
# A kit module's delivery and import driven through the delivery library.
suite_test_support(kit_end_to_end SOURCES modules/kit/tests/support/KitEndToEnd.cpp
  LIBS photoexport ModuleKit modkit_testsupport EdelCore photobase common mfc mfc_core pf_win
  INCLUDES ${CMAKE_SOURCE_DIR}/photoexport/tests ${CMAKE_SOURCE_DIR}/photoexport/src
           ${CMAKE_SOURCE_DIR}/platform/dbms/testing ${CMAKE_SOURCE_DIR}/sitefields/include)
# The document test module of the document program's libraries.
suite_test_support(edelcore_testmodule SOURCES edelcore/doc/tests/TestModule.cpp
  LIBS EdelCore EdelMarkup mfc mfc_core pf_win INCLUDES ${CMAKE_SOURCE_DIR}/edelcore/doc/tests)
# The photo management program's application object in a test process.
suite_test_support(photodesk_appenv SOURCES photodesk/tests/appenv.cpp LIBS photodesk_core)
suite_test_support(photodesk_testapp SOURCES photodesk/tools/tests/testapp.cpp LIBS photodesk_core)
