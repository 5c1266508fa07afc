/*
 * Empty bodies defined out of line, so creating an instance needs this library's symbols.
 */
#include "edelres/ResouceDumy.h"

CResouceDumy::CResouceDumy() {}

CResouceDumy::CResouceDumy(const CResouceDumy&) {}

CResouceDumy& CResouceDumy::operator=(const CResouceDumy&) { return *this; }

CResouceDumy::~CResouceDumy() {}
