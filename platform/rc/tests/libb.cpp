// A library with resources of its own, for the resource chain tests.
#include "rc/resources.h"

extern "C" __attribute__((visibility("default"))) HINSTANCE LibBInstance() { return rc::ThisModule(); }
