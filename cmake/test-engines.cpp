// The engines a test program's engine tests run on, as the build gives
// them: the test programs read the list through TestEngines().
extern "C" const char* suite_test_engines() { return SUITE_TEST_ENGINES; }
