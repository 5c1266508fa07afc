// The index XML writers of a delivery (one family per group of standards)
// and their DTD writers: a template of the standard, filled from the
// construction's record, fitted to the standard's definition and written as
// Shift_JIS XML.
#pragma once
#include <afx.h>
#include <afxcoll.h>

#include "LibFolder.h"

class CDatabase;
class CNodeOb;

namespace pe {

enum IndexVariant { kIdxStd, kIdxNorin, kIdxRepra, kIdxTerrak, kIdxVoltra16, kIdxMekan16, kIdxPhotoJh, kIdxCount };

// The connection the writers read the construction through (the
// construction's own; the process's connection when none was set).
void SetIndexDatabase(CDatabase* db);

// The value map of a construction: field labels of its standard to their
// shown values. 0 when the construction does not open.
int FillConstructionValues(long construction, CMapStringToString& map);

// Element builders of the construction sections.
CNodeOb* BuildTitleSectionStd(const CMapStringToString& map);
CNodeOb* BuildTitleSectionNorin(const CMapStringToString& map);
CNodeOb* BuildTitleSectionGrouped(const CMapStringToString& map);
CNodeOb* BuildTitleSectionFlat(const CMapStringToString& map);
CNodeOb* BuildWorkSectionRepra(const CMapStringToString& map);
CNodeOb* BuildPlaceSectionStd(const CMapStringToString& map);
CNodeOb* BuildPlaceSectionFlatDatum(const CMapStringToString& map);
CNodeOb* BuildPlaceSectionGrouped(long construction, const CMapStringToString& map);
CNodeOb* BuildFacilitySectionStd(const CMapStringToString& map);
CNodeOb* BuildOrdererSectionStd(const CMapStringToString& map);
CNodeOb* BuildOrdererSectionRepra(const CMapStringToString& map);
CNodeOb* BuildContractorSectionStd(const CMapStringToString& map);
CNodeOb* BuildContractorSectionRepra(const CMapStringToString& map);
int AddFacilityRecordsMekan16(long construction, CNodeOb* root);
int AddFacilitiesRepra(long construction, CNodeOb* root);
int AddRouteSections(long construction, CNodeOb* place);
int AddRepeatGroups(const CMapStringToString& map, CNodeOb* parent, const char* group, const char* first,
                    const char* second);
CNodeOb* AddIfNotEmpty(CNodeOb* element, const char* child, const CString& value);
// The index layout a delivery of standard number `standard` writes.
IndexVariant IndexVariantOf(int standard);
// The items the delivery index of the construction's standard requires of
// its construction information and the construction does not hold, one row
// each as the input check names them ("工事情報: 発注者名称が入力されて
// いません"); the number of rows. Items that come from the construction's
// facility and water-route records are not among them.
int ConstructionFindings(long construction, CStringArray& rows);
// The folder entries of "基礎情報" for standard numbers 8, 9 and 10.
void FitFolderEntries(CNodeOb* basic, int standard, const int* folderOn, const CStringArray* subFolders);

}  // namespace pe

int WriteIndexXmlStd(CFile* file, long construction, int media, int total);
int WriteIndexXmlNorin(CFile* file, long construction, int media, int total);
int WriteIndexXmlRepra(CFile* file, long construction, int media, int total);
int WriteIndexXmlTerrak(CFile* file, long construction, int media, int total, const int* folderOn,
                        const CStringArray* subFolders);
int WriteIndexXmlVoltra16(CFile* file, long construction, int media, int total, const int* folderOn,
                          const CStringArray* subFolders);
int WriteIndexXmlMekan16(CFile* file, long construction, int media, int total, const int* folderOn);
int WritePhotoJhXml(CFile* file, long construction, int media, int total);
int WriteIndexDtd(pe::IndexVariant variant, CFile* file);
// The DTD name (without extension) the open construction's standard gives
// its index file, read from its definitions; empty when they give none.
CString DeclaredIndexDtd();
int WritePhotoJhDtd(CFile* file);
