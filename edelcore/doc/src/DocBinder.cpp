#include "BaseDoc.h"
