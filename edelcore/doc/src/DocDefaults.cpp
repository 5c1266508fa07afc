// The base answers of the document's virtual operations that the standard
// modules replace.
#include "BaseDoc.h"

#include "NodeOb.h"

// Supplies the fallback behaviour of a document whose module overrides nothing: queries give empty
// strings, zero, null or -1, and setters drop their argument. No state is kept here, so setting an
// option and reading it back still gives the fixed answer. DrawKeepPlace is the exception with
// real text, because CreateDrawNode uses its result as the name of a child element; an override
// must therefore return a usable element name.
CString CBaseDoc::DrawKeepPlace() { return "成果品保存場所"; }
int CBaseDoc::GetDataFileNodeList(CString, CNodeOb*, CNodeList*) { return -1; }
CString CBaseDoc::GetFilePathName(CString, CString, CNodeOb*) { return CString(); }
CStringArray* CBaseDoc::GetOthrsTypeAry() { return nullptr; }
// Zero counts as failure here: DataExportCom reports a zero result as NG. The file name parameter
// is left as the caller passed it.
int CBaseDoc::ExportXml(CString, CString, COutXml*, CString&) { return 0; }
int CBaseDoc::ExportDtd(CString, CString, COutXml*, CString&) { return 0; }
CNodeOb* CBaseDoc::AddMekan16OrgFile(CNodeOb*, CString, CString&, CString, int) { return nullptr; }
CNodeOb* CBaseDoc::CreateMekan16OrgFile(CNodeOb*, CString, CString&, int) { return nullptr; }
CString CBaseDoc::Criterion() { return CString(); }
int CBaseDoc::GetConName(CString&) { return 0; }
int CBaseDoc::GetHyoudaiAllCnt() { return 0; }
// The null name tables go together with the count of 0 from GetDataCnt; an override has to replace
// them as a set.
char** CBaseDoc::GetDataName() { return nullptr; }
char** CBaseDoc::GetDataNameJp() { return nullptr; }
int CBaseDoc::GetDataCnt() { return 0; }
int CBaseDoc::DataExport(CString, CString, CDWordArray&, DLVPROGRESSPROC, long) { return 0; }
int CBaseDoc::DataImport(CString, CString, CNodeList*, DLVPROGRESSPROC, long) { return -1; }
void CBaseDoc::UpdateIndexData(CString, CNodeList*) {}

// Option values: a module keeps them in its option file.
CString CBaseDoc::GetFilePagePathOption() { return CString(); }
int CBaseDoc::GetFileAddPreViewOption() { return 0; }
void CBaseDoc::SetFileAddPreViewOption(int) {}
// While this answers anything but 1, ReadDefaults in DocDraw.cpp ignores the drawer, scale and
// construction-kind getters, so overriding those alone has no effect on new drawing items.
int CBaseDoc::GetMeetOpEnable() { return 0; }
CString CBaseDoc::GetMeetMaker() { return CString(); }
CString CBaseDoc::GetMeetSubmit() { return CString(); }
CString CBaseDoc::GetMeetType() { return CString(); }
CString CBaseDoc::GetOthrsType() { return CString(); }
CString CBaseDoc::GetDrawsDrawer() { return CString(); }
CString CBaseDoc::GetDrawsScale() { return CString(); }
CString CBaseDoc::GetDrawfDrawer() { return CString(); }
CString CBaseDoc::GetDrawfScale() { return CString(); }
void CBaseDoc::SetMeetOpEnable(int) {}
void CBaseDoc::SetMeetMaker(CString) {}
void CBaseDoc::SetMeetSubmit(CString) {}
void CBaseDoc::SetMeetType(CString) {}
void CBaseDoc::SetOthrsType(CString) {}
void CBaseDoc::SetDrawsDrawer(CString) {}
void CBaseDoc::SetDrawsScale(CString) {}
void CBaseDoc::SetDrawfDrawer(CString) {}
void CBaseDoc::SetDrawfScale(CString) {}
int CBaseDoc::GetEnablePath() { return 0; }
void CBaseDoc::SetAddPath(CString) {}
void CBaseDoc::SetDrawsConKindNum(CString) {}
void CBaseDoc::SetDrarsConKind(CString) {}
void CBaseDoc::SetDrawfConKindNum(CString) {}
void CBaseDoc::SetDrawfConKind(CString) {}
CString CBaseDoc::GetDrawsConKindNum() { return CString(); }
CString CBaseDoc::GetDrawsConKind() { return CString(); }
CString CBaseDoc::GetDrawfConKindNum() { return CString(); }
CString CBaseDoc::GetDrawfConKind() { return CString(); }

