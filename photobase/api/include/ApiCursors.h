// The cursors of the exported functions: one construction, one picture (or
// an iteration over a construction's pictures) and the open albums, all on
// the exported functions' own connection (ApiConnect.h), which the caller
// holds. Field names are the labels of the construction's standard.
//
// Every function that fills a caller's buffer takes the buffer's size and
// fails (0, buffer untouched) when the value and its terminating zero do not
// fit. Functions that need an open record answer 0 without one.
#pragma once
#include <afx.h>
#include <afxcoll.h>
#include <windows.h>

#include "FieldInfo.h"

// ----------------------------------------------------------- construction

PHOTOBASE_API int OpenCon(long construction);
PHOTOBASE_API int IsOpenCon();
PHOTOBASE_API int FieldCountCon();
PHOTOBASE_API int FieldIndexCon(const char* label);
PHOTOBASE_API int FieldNameCon(int index, char* out, int size);
PHOTOBASE_API short FieldTypeCon(int index);
PHOTOBASE_API short FieldTypeCon(const char* column);
PHOTOBASE_API int GetValueCon(const char* label, int& value);
PHOTOBASE_API int GetValueCon(const char* label, char* out, int size);
PHOTOBASE_API int GetValueCon(int index, int& value);
PHOTOBASE_API int GetValueCon(int index, char* out, int size);
PHOTOBASE_API int SetValueCon(const char* column, int& value);
PHOTOBASE_API int SetValueCon(const char* column, const char* text);
PHOTOBASE_API int SetValueCon(int index, int& value);
PHOTOBASE_API int SetValueCon(int index, const char* text);
PHOTOBASE_API void CloseCon();
PHOTOBASE_API int GetInsCount();
PHOTOBASE_API int GetValueIns(int facility, const char* field, char* out, int size);
PHOTOBASE_API int GetBldCount(int facility);
PHOTOBASE_API int GetValueBld(int facility, int building, const char* field, char* out, int size);
PHOTOBASE_API int GetRouCount();
PHOTOBASE_API int GetValueRou(int route, const char* field, char* out, int size);
PHOTOBASE_API int GetValueSok(int route, int point, const char* field, char* out, int size);
PHOTOBASE_API int GetValueConName(char* out, int size);
// One value of a construction without the cursor (its own reference on the
// connection); the facility labels "施設名称" and "施設コード" let the user
// pick a facility and give its name and code. Bound by name: its callers
// give 64 bytes or more for each buffer and the second may be null.
const int kConstInfoSize = 64;
extern "C" PHOTOBASE_API int GetConstInfo(int construction, const char* label, char* out, char* out2);

// ---------------------------------------------------------------- picture

PHOTOBASE_API int OpenPic(long picture, int construction);
PHOTOBASE_API int OpenPic(const char* guid);
PHOTOBASE_API void ClosePic();
// A run of reads that opens many photos in turn (an album's refresh). On a
// local database file they share one read transaction, so the file is
// locked and checked once instead of for every statement; other clients'
// writes wait for the end of the run. Inside a transaction of the caller
// the run reads within it and leaves it to the caller. Nothing may be
// written in between. Returns 1 when a run was started (0 while another
// runs); every start is ended by EndPicReads.
PHOTOBASE_API int BeginPicReads();
PHOTOBASE_API void EndPicReads();
// The photos the run is about to open by GUID, in the order it opens them.
// Their rows, drawing links and boxes' parents are then read in groups, a
// group when the first of its photos is opened; a row read ahead serves
// one opening, and what is read ahead is forgotten when the run ends.
// Without a run nothing is read ahead.
PHOTOBASE_API void ReadAheadPics(const CStringArray& guids);
PHOTOBASE_API int FieldCountPic();
PHOTOBASE_API int FieldIndexPic(const char* label);
PHOTOBASE_API int FieldNamePic(int index, char* out, int size);
PHOTOBASE_API short FieldTypePic(int index);
PHOTOBASE_API short FieldTypePic(const char* column);
PHOTOBASE_API int GetValuePic(const char* label, int& value);
PHOTOBASE_API int GetValuePic(const char* label, char* out, int size);
PHOTOBASE_API int GetValuePic(int index, int& value);
PHOTOBASE_API int GetValuePic(int index, char* out, int size);
PHOTOBASE_API int SetValuePic(const char* column, int& value);
PHOTOBASE_API int SetValuePic(const char* column, const char* text);
PHOTOBASE_API int SetValuePic(int index, int& value);
PHOTOBASE_API int SetValuePic(int index, const char* text);
PHOTOBASE_API int GetValueOrgFile(char* out, int size);
PHOTOBASE_API int GetValueSavePath(char* out, int size);
PHOTOBASE_API int GetValueTitle(char* out, int size);
PHOTOBASE_API int GetValueFlag(char* out, int size);
PHOTOBASE_API int GetValueGuid(char* out, int size);
PHOTOBASE_API int GetConstNo(int& construction);
PHOTOBASE_API int GetCabTreePic(char* out, int size);
PHOTOBASE_API int GetFileInfoPic(int& fileSize, int& width, int& height);
PHOTOBASE_API int GetDriveTypePic();
PHOTOBASE_API int GetFileNameFromMedia(CString& volume, unsigned long serial, unsigned int driveType, CString& path);

PHOTOBASE_API long GetLastNoPic();
PHOTOBASE_API long CountPic(long construction);
PHOTOBASE_API int IsTrash(long construction, long box);
PHOTOBASE_API int IsAlbumFlagUpdate();
// Marks every picture of the construction whose number has a nonzero byte
// in the flag array (length bytes, one per picture number).
PHOTOBASE_API int SetFlagPic(long construction, const char* flags, long length);
PHOTOBASE_API int SetFlagPic(long construction, CStringArray* guids);
PHOTOBASE_API long ConvertPic(const char* path, long construction);

PHOTOBASE_API int StartPic(long construction, int mode);
PHOTOBASE_API int NextPic();
PHOTOBASE_API int IsEOFPic();
PHOTOBASE_API int EndPic();
PHOTOBASE_API int GetSizeHeaderPic();
PHOTOBASE_API int GetSizeImagePic();
// The open picture's thumbnail as a packed bitmap; valid until the next
// thumbnail call or until the picture is closed.
PHOTOBASE_API BITMAPINFO* GetThumbPic();

PHOTOBASE_API int GetCountDra();
PHOTOBASE_API int GetGuidDra(int index, CString& title, CString& guid);
PHOTOBASE_API int GetFileDra(const char* guid, CString& title, CString& path);
PHOTOBASE_API int GetDriveTypeDra(const char* guid);
PHOTOBASE_API long GetDraNamePic(CDWordArray& positions, CStringArray& titles, CStringArray& guids);

// ------------------------------------------------------------------ album

PHOTOBASE_API long CreateAlb(char* path, int size, const char* name, long construction);
PHOTOBASE_API long CreateAlb(char* path, int size, const char* name, long construction, const char* group,
                             const char* user);
PHOTOBASE_API long CountAlb(long construction);
PHOTOBASE_API long RecordNoAlb(int index);
PHOTOBASE_API int OpenAlb(long album);
PHOTOBASE_API int FieldCountAlb();
PHOTOBASE_API int FieldNameAlb(int index, char* out, int size);
PHOTOBASE_API short FieldTypeAlb(int index);
PHOTOBASE_API short FieldTypeAlb(const char* column);
PHOTOBASE_API int GetValueAlb(const char* column, int& value);
PHOTOBASE_API int GetValueAlb(const char* column, char* out, int size);
PHOTOBASE_API int GetValueAlb(int index, int& value);
PHOTOBASE_API int GetValueAlb(int index, char* out, int size);
PHOTOBASE_API int SetValueAlb(const char* column, int& value);
PHOTOBASE_API int SetValueAlb(const char* column, const char* text);
PHOTOBASE_API int SetValueAlb(int index, int& value);
PHOTOBASE_API int SetValueAlb(int index, const char* text);
PHOTOBASE_API void CloseAlb();
PHOTOBASE_API void CloseAlb(long album);
PHOTOBASE_API int GetPageCountAlb();
PHOTOBASE_API int GetDirectionAlb();
PHOTOBASE_API int GetUpdateAlb();
PHOTOBASE_API int SetPageCountAlb(int value);
PHOTOBASE_API int SetDirectionAlb(int value);
PHOTOBASE_API int SetUpdateAlb(int value);
PHOTOBASE_API int DeleteAlb(long album);
