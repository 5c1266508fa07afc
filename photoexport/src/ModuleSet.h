// The standard modules of the program folder: the output set of a delivery
// (completion documents, and the index writers of this library by standard
// number) and the input set of an import.
#pragma once
#include <afx.h>
#include <afxcoll.h>

#include <string>

#include "SiteFieldsTypes.h"
#include "StandardModuleApi.h"

class CConstruction;

class CXmlOutModule {
public:
    CXmlOutModule();
    ~CXmlOutModule();
    CXmlOutModule(const CXmlOutModule&) = delete;
    CXmlOutModule& operator=(const CXmlOutModule&) = delete;
    int Load(const char* path);
    void Unload();

    CString path;
    HMODULE module;
    PFN_GetCriterion GetCriterion;
    PFN_DLLInitOutXmlData DLLInitOutXmlData;
    PFN_DLLExitOutXmlData DLLExitOutXmlData;
    PFN_DLLGetNameAry DLLGetNameAry;
    PFN_DLLGetPathAry DLLGetPathAry;
    PFN_DLLGetSizeAry DLLGetSizeAry;
    PFN_DLLCreateXML DLLCreateXML;
    PFN_DLLCreateDTD DLLCreateDTD;
    PFN_DLLSubFolderName DLLSubFolderName;
    FARPROC DLLCreateIndexXML;
    FARPROC DLLCreateIndexDTD;
    PFN_DLLGetUnInpChkFlg DLLGetUnInpChkFlg;
    PFN_DLLOutInputCheck DLLOutInputCheck;
    PFN_DLLDeliveryStandard DLLDeliveryStandard;
    FARPROC DLLCreatePhotoJhXml;
    FARPROC DLLCreatePhotoJhDtd;
};

class CXmlInModule {
public:
    CXmlInModule();
    ~CXmlInModule();
    CXmlInModule(const CXmlInModule&) = delete;
    CXmlInModule& operator=(const CXmlInModule&) = delete;
    int Load(const char* path);
    void Unload();

    CString path;
    HMODULE module;
    PFN_GetCriterion GetCriterion;
    PFN_DLLInitInXmlData DLLInitInXmlData;
    PFN_DLLExitInXmlData DLLExitInXmlData;
    PFN_DLLImportStart DLLImportStart;
    PFN_DLLChkStructure DLLChkStructure;
    PFN_DLLCreateDir DLLCreateDir;
    PFN_DLLDeleteData DLLDeleteData;
};

namespace pe {
// The standard modules of the program folder (Windows-style paths): the
// lib*.so files whose symbol tables export GetCriterion, in listing order.
void ListModules(CStringArray& paths);
// The standard number a completion-documents delivery of the construction
// is laid out by: the one its standard module names, else the
// construction's own.
int DocumentsStandard(CConstruction* con);
// The first `limit` bytes of a file (fewer when it is shorter); empty when
// it is missing or cannot be read.
std::string FileHead(const CString& path, size_t limit);
// The applied standard (適用要領基準) a standard's definition file gives its
// deliveries (its basic item of that name); empty when the file or the item
// is missing.
CString DefinedGuideline(const KIJYUNINFO& k);
// The applied standard every file of a delivery of the standard names: the
// text its standard module writes into its documents, where one of the
// program folder does (the 2004 generation's modules, whose standards share
// one definition file), else the definition file's.
CString AppliedStandard(const KIJYUNINFO& k);
// The same for the construction's own standard; empty when it has none.
CString AppliedStandard(CConstruction* con);
}  // namespace pe

class CXmlOutModuleSet {
public:
    CXmlOutModuleSet(long construction, const char* criterion);
    ~CXmlOutModuleSet();
    CXmlOutModuleSet(const CXmlOutModuleSet&) = delete;
    CXmlOutModuleSet& operator=(const CXmlOutModuleSet&) = delete;

    void SetCriterion(const char* criterion) { m_strCriterion = criterion ? criterion : ""; }
    void SetConstruction(long construction) { m_nConstruction = construction; }
    void SetStandard(int standard) { m_nStandard = standard; }
    int Scan();
    // 1 selected with its output data open, 0 data not opened or nothing to
    // look for, -1 no module.
    int Select();
    void Exit();
    int GetPathAry(CStringArray* paths, const char* kind);
    int GetNameAry(CStringArray* names, const char* kind);
    int GetSizeAry(CDWordArray* sizes, const char* kind);
    int CreateXml(CFile* file, const char* kind);
    int CreateDtd(CFile* file, const char* kind);
    int GetUnInpChkFlg();
    // The selected module's check of its output data into rows; -1 without
    // output data, -3 when the module has no such check.
    int OutInputCheck(CStringArray* rows);
    int GetSubFolderName(int number, CStringArray* names);
    int WriteIndexXml(CFile* file, int media, int total, const int* folderOn = NULL,
                      const CStringArray* subFolders = NULL);
    int WriteIndexDtd(CFile* file);
    int WritePhotoJhXml(CFile* file, int media, int total);
    int WritePhotoJhDtd(CFile* file);

    CString m_strCriterion;
    long m_nConstruction;
    int m_nCount;
    int m_nSelected;
    CXmlOutModule* m_pEntries;
    int m_nStandard;

private:
    CXmlOutModule* Current() const;
    void Free();
};

class CXmlInModuleSet {
public:
    CXmlInModuleSet(long construction, const char* dataFolder, const char* criterion);
    ~CXmlInModuleSet();
    CXmlInModuleSet(const CXmlInModuleSet&) = delete;
    CXmlInModuleSet& operator=(const CXmlInModuleSet&) = delete;

    int Scan();
    int Select();
    void Exit();
    int ImportStart(PFN_ExchangeProgress progress, long user);
    int ChkStructure();
    int CreateDir();

    CString m_strCriterion;
    CString m_strDataFolder;
    long m_nConstruction;
    int m_nCount;
    int m_nSelected;
    CXmlInModule* m_pEntries;

private:
    CXmlInModule* Current() const;
    void Free();
};
