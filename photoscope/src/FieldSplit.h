// Comma-separated fields as the delivery files write them: leading blanks
// skipped, a field in double quotes may hold commas (a doubled quote stands
// for one quote; the rest up to the next comma is dropped), an unquoted field
// ends at the next comma.
#pragma once
#include <afx.h>

#include <vector>

void SplitFields(const CString& text, std::vector<CString>& fields);
