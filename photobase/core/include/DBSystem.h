// The database system object: the process's connection to the photo
// database, this client's row among the connected clients, the messages
// between clients, activity flags and table rights.
#pragma once
#include <afxdb.h>
#include <afxtempl.h>

#include "FieldInfo.h"

class CEnterprise;
class CEntMaster;
class CConstruction;
class CRecset;

struct ENTINFO {
    long lNo;
    CString strName;
    CEnterprise* pEnt;
};
struct EMSTINFO {
    long lNo;
    CString strName;
    CEntMaster* pEMst;
};

// The program name under which the photo programs connect.
#define PB_APP_NAME "Norvix"

// Connection identification on the server's session list.
PHOTOBASE_API void EnumAppSessions(CDatabase* db, CStringArray& ids);
PHOTOBASE_API void GetOwnSessionId(CDatabase* db, CString& id);
PHOTOBASE_API void GetSessionLoginName(CDatabase* db, const char* spid, CString& login);
PHOTOBASE_API void GetSessionHostName(CDatabase* db, const char* spid, CString& host);
PHOTOBASE_API int CountHostSessions(CDatabase* db, const char* host);

// The connection status of a database system object on the current data
// source with the client-user registration (its m_nStatus); the object is
// destroyed again.
extern "C" PHOTOBASE_API int GetDBStatus(void);

class PHOTOBASE_API CDBSystem {
public:
    CDBSystem(const char* dsn = NULL, CDatabase* database = NULL, int useStoredLogin = 1, int = 0, int = 0);
    ~CDBSystem();

    int m_nStatus;
    int m_bExternalDB;
    CArray<ENTINFO, ENTINFO&> m_aryEnt;
    CArray<EMSTINFO, EMSTINFO&> m_aryEMst;
    CString m_strDSN;
    CUIntArray m_aryMstSort;
    int m_nInitCount;
    CDatabase* m_pDatabase;
    CString m_strUser;
    CString m_strPasswd;
    int m_bSubAppOpen;
    HWND m_hSubAppWnd;
    int m_bDBLock;   // database lock flag: 0 from construction, changed by no operation

    int IsDBLock() const { return m_bDBLock; }
    int IsInit() const { return m_nInitCount > 0 ? 1 : 0; }
    // The connect string of this object's connection (empty without one).
    const CString& GetConnect() const
    {
        static const CString none;
        return m_pDatabase ? m_pDatabase->GetConnect() : none;
    }
    // The document data of a construction whose lock file is held counts as
    // in use by a network user.
    int CheckNetowrkUserIsUseDlv(const char*) { return 1; }

    static CDatabase* m_pdb;
    static CString m_connect_id;
    static CString m_connect_name;
    static int m_con_perm;
    static int m_cab_perm;
    static int m_pic_perm;
    static CConstruction* m_pCurConst;
    static CConstruction* m_pNoFilling;

    int CheckODBC(int ask, CDatabase* database = NULL);
    int SetConfigDSN();
    static int UserDB(CDatabase* db);
    int IsDatabaseOptionON(const char* db, const char* option);
    int GetPermission(const char* table);
    static CDatabase* GetDatabase() { return m_pdb; }
    // Whether the driver knows the database connection to be lost (the
    // server ended it, or went away): a statement on it has failed so.
    static BOOL IsLinkLost();
    // The same after a trivial statement on the connection, for when no
    // other statement runs for a while.
    static BOOL ProbeLink();
    CString GetCurDSN();
    // Whether an account of this computer is a user of the database, asked
    // on a connection of its own.
    int IsDatabaseUser(const char* user);

    // Client rows and messages.
    static short InsertUser(const char* id);
    static short DeleteUser(const char* id);
    static short ClearUser(CStringArray& ids);
    static void GetAllUser(CStringArray& ids, CStringArray& logins);
    static short GetUserTbl(const char* column, CString& value, const char* id);
    static short GetUserTbl(const char* column, int& value, const char* id);
    static short SetUserTbl(const char* column, CString& value, const char* id);
    static short SetUserTbl(const char* column, int& value, const char* id);
    static int GetCountUserTbl(const char* condition);
    static short GetOwnerID(int construction, CString& id);
    static short QueUserMsg(const char* text, int kind, const char* to);
    static short QueUserMsg(const char* text, int box, int kind, const char* to);
    static short QueUserMsg(const char* text, int box, int kind, const char* from, const char* to);
    static short QueAllUserMsg(int kind, CString& text);
    static short QueSameConUserMsg(int construction, int kind, CString& text);
    static short QueSameConUserMsg(int construction, int box, int kind, CString& text);
    static int GetUserMsg(CString& text, CString& from, int& box, int& kind, const char* id);
    static int GetUserMsg(CString& text, CString& from, int& kind, const char* id);
    static short RemoveUserMsg(int subno, const char* id);
    static void GetCurUser(CString& id) { id = m_connect_id; }
    static void GetCurName(CString& name) { name = m_connect_name; }
    int IsSameUser(const char* id1, const char* id2);
    int CanEdit();
    int CountAllNetUser();

    // Activity flags and rights.
    int SetMoveFlagUserTbl(long source, long destination);
    int SetRegFlagUserTbl(long box);
    static int SetMasterFlagUserTbl();
    static int IsMovePicUserTbl(long box);
    static int IsRegPicUserTbl(long box);
    static int IsReloadThumbUserTbl(long box);
    static int IsMasterUserTbl();
    short GetUserTblEnum(const char* column, const char* condition, CDWordArray& values);
    short GetUserTblEnum(const char* column1, const char* column2, const char* condition, CStringArray& values1,
                         CStringArray& values2);
    short GetOtherUserAccessCab(long construction, CDWordArray& boxes);
    int IsOtherUserAccessCab(long construction, long box);
    void GetMoveCab(long construction, CDWordArray& sources, CDWordArray& destinations);
    static int IsLock(int kind);

    // Businesses and business masters.
    void Init();
    void Exit();
    CEnterprise* Item(int index) { return m_aryEnt[index].pEnt; }
    long ItemID(int index) { return m_aryEnt[index].lNo; }
    int GetItemCount() const { return (int)m_aryEnt.GetSize(); }
    int Count() const { return (int)m_aryEnt.GetSize(); }
    CString& ItemName(int index) { return m_aryEnt[index].strName; }
    CEnterprise* FindByID(int number);
    CEnterprise* FindByName(const char* name);
    int FindArrayID(const char* name);
    // Creates a business row; FALSE when the name exists or on an error.
    BOOL CreateEnt(const char* name, long* number = NULL);
    CEnterprise* Create(const char* name);
    int IsExistEnt(CRecset* rs, const char* name);
    void Delete(int index);
    void Delete(CEnterprise* ent);
    int ReBuildEnt();
    CEntMaster* ItemEMst(int index) { return m_aryEMst[index].pEMst; }
    long ItemEMstID(int index) { return m_aryEMst[index].lNo; }
    int GetEMstCount() const { return (int)m_aryEMst.GetSize(); }
    int CountEMst() const { return (int)m_aryEMst.GetSize(); }
    CString& ItemEMstName(int index) { return m_aryEMst[index].strName; }
    CEntMaster* FindByEMstID(int number);
    int GetEMstInfo(int type);
    CEntMaster* CreateEMst(const char* name, int type);
    void DeleteEMst(int index);
    void DeleteEMst(CEntMaster* emst);
    int CreateFromCSV(const char* path, int type);
    int CreateCsvFromMst(const char* path, int);
    int InitDatabase();

    // The record objects of the lists come from the records part of the
    // library, which installs these factories; without them the entries
    // hold numbers and names only.
    static CEnterprise* (*s_pfnNewEnterprise)(CDatabase* db, long number);
    static void (*s_pfnDeleteEnterprise)(CEnterprise* ent);
    static CEntMaster* (*s_pfnNewEntMaster)(CDatabase* db, long number);
    static void (*s_pfnDeleteEntMaster)(CEntMaster* emst);

    // Options handed over by the photo management program.
    static int m_copyMode, m_jpegQuality, m_progJpeg, m_ExifDate, m_NoEditKosyu, m_RicohDCMemo, m_ExifTime,
        m_KouCheck, m_DCMemoEnable, m_bDCDivAll, m_AutoTitle, m_TitleSep, m_TitleUpd, m_pcdBase, m_EditCab,
        m_CopyMove, m_CreateThumb, m_other_access_cab;
    void SetCopyOption(int copyMode, int jpegQuality, int progJpeg, int exifDate);
    void SetActionOption(int noEditKosyu, int dcMemo, int exifTime, int kouCheck);
    void SetAutoTitle(int autoTitle, int sep, int upd);
    void SetCabOption(int editCab, int copyMove);
    void SetDCMemoEnable(int v) { m_DCMemoEnable = v; }
    void SetPCDOption(int v) { m_pcdBase = v; }
    void SetCreateThumbOption(int v) { m_CreateThumb = v; }
    static int GetCopyMode() { return m_copyMode; }
    static void SetCopyMode(int v) { m_copyMode = v; }
    static int GetExifMode() { return m_ExifDate; }
    static void SetExifMode(int v) { m_ExifDate = v; }
    static int GetRicohDCMemo() { return m_RicohDCMemo; }
    static void SetRicohDCMemo(int v) { m_RicohDCMemo = v; }
    static void SetDCDivAll(int v) { m_bDCDivAll = v; }
    static int GetOtherAccessMode() { return m_other_access_cab; }
    static void SetOtherAccessMode(int v) { m_other_access_cab = v; }

    // The unsorted construction and small queries.
    void SetNoFillingCab();
    void DeleteNoFillingCab();
    static CConstruction* GetNoFillingCab() { return m_pNoFilling; }
    static CConstruction* GetCurConstruction() { return m_pCurConst; }
    short GetNoFillUser(CStringArray& users);
    static int IsDlvFileLocked(const char* name, CString& host, int remove);
    static int SearchDlvTree(const char* folder, CString& host, int remove);
    int IsTouchDB();
    // Whether an editing window of the image library is open (the last one
    // found in m_hSubAppWnd).
    int IsSubAppOpen();
    void ConvertForVersionUp();
    CString GetGuidFromPicID(long picture);
    short GetEntConNameFromConID(long construction, CString& business, CString& constructionName);
    // The records part makes the unsorted construction's object (number -1,
    // the client's login) and its boxes; it installs these.
    static CConstruction* (*s_pfnNewNoFilling)(CDatabase* db, const CString& user, BOOL newRow);
    static void (*s_pfnDeleteConstruction)(CConstruction* con);
    // Called when a recordset meets a lost server link, after the main
    // window was sent 1028: a program whose main window does not answer it
    // (one window per construction, say) keeps what was typed here.
    static void (*s_pfnLinkLost)();

    // The data folder recorded in the server database ("" when none).
    static CString GetDataFolderFromDB(CDatabase* db);

private:
    int CheckDBTable(const char* table);
    BOOL OpenLikeSequence(CDatabase& db);
    int GetItemInfo();
    void DelItemInfo(int index);
    void DelAllItem();
    void DelEMstInfo(int index);
    void DelAllEMst();
    int CreateMstFromCsv(long emsNo, CRecset& master, const CString& line, CStringArray& names,
                         CDWordArray& parents);
    static int GetCsvData(const CString& line, int field, CString& out, BOOL normalise);
    int GetLevel(const CString& line, CStringArray& names);
    static int CheckCsvFile(const CString& line);
    static long s_lRootNo;
    static int SetActivityFlag(int flag, const CString& mess, const CString* reserve, int (*check)(long, long),
                               long a, long b);
};
