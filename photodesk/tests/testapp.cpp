// The application object of the program under test.
#include "QvDBMainApp.h"

CQvDBMainApp theApp;
