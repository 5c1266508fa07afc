// Layer names of the CAD drafting standard: building them from their parts
// and finding the ones a drawing file declares.
#pragma once
#include <afx.h>
#include <afxcoll.h>

#include <cstddef>

// The layer names a ".p21" file assigns, in file order: the text between
// the first pair of quotes after each PRESENTATION_LAYER_ASSIGNMENT. Never
// reads past size.
void ScanP21LayerNames(const char* data, size_t size, CStringArray& names);

// Reads the file and scans it. false when it cannot be read.
bool ReadP21LayerNameFile(const char* path, CStringArray& names);

// Keeps the names of at least two "-" parts whose first part begins one of
// the responsible subject entries (without regard to case).
void FilterLayerNames(CStringArray& names, const CStringArray& responsible);

// "R-OOOO" or "R-OOOO-EEEE" from the responsible subject (its first
// character), the drawing object and the drawing element (their first four
// bytes, never ending inside a double-byte character); empty unless subject
// and object are given.
CString BuildLayerName(const CString& responsible, const CString& object, const CString& element);
