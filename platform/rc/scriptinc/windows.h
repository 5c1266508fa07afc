// Resource scripts include this header; it brings only the constants they use.
#include "win/winres.h"
