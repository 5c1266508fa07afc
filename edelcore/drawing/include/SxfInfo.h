// Title-block texts and layer names of SXF drawings (".p21").
#pragma once
#include <afx.h>
#include <afxcoll.h>

struct SXF_INFO {
    char DrawName[256];     // the text beside the label 図面名
    char Reserve1[256];     // left empty
    char Reserve2[256];     // left empty
    char CompanyName[256];  // the text beside the label 会社名
};
static_assert(sizeof(SXF_INFO) == 1024, "SXF_INFO is a 1024-byte record");

// The drawing name and company name of the title block; info is zeroed
// first. Returns the number of texts stored (0 when the file cannot be read
// or holds neither).
int Get_SxfInfo(const char* path, SXF_INFO& info);
// The drawing name by the simpler rule: a text ending in 図 to the right of
// the label. name must hold 256 bytes; returns the number of names written.
int Get_SxfDrawName(const char* path, char* name);
// The layer names, in the drawing's order; layers is emptied first after a
// successful open. 1 on success, 0 when the file cannot be opened or closed.
int Get_SxfLayer(const char* path, CStringList& layers);
