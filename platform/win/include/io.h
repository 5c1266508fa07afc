#pragma once
#include "win/crt.h"
