// The construction record: one CONSTRUCTION row and, while it is open, its
// photo boxes, drawing boxes, facilities and water routes; delivery checks,
// batch picture updates, deletion, drawings, counts, sharing among clients
// and programs, standards and automatic titles.
#pragma once
#include <afxdb.h>
#include <afxtempl.h>

#include <vector>

#include "DBRecord.h"
#include "RecordTypes.h"

// Keeps one construction's contents in memory as lists that callers walk by position, with the row
// number, and for boxes the name, stored beside the pointer to the record object. Nested users
// share one open object through the open count inherited from CDBRecord, so whoever calls Init
// owes one Exit. The photo box tree hangs from position 0 of its list, and the root accessors rely
// on that. A position holds only until its list changes, so code that adds, deletes or moves
// entries should find them again by row number. Standards, counts and the export filter are
// further state that the methods share.
class CEnterprise;
class CMaster;
class CCabinet;
class CDraCab;
class CDraft;
class CPicture;
class CPicPart;
class CQueryCab;
class CQueryNoInput;
class CQueryExifDate;
class CInstitution;
class CWaterRoute;
class CStdioFile;

// Maps a box number to a photo count. Read it with Lookup on a variable preset to 0, because
// Lookup leaves the variable untouched when the box is absent, while operator[] on a non-const map
// inserts the missing key.
typedef CMap<int, int, int, int> CPicCountMap;

class PHOTOBASE_API CConstruction : public CDBRecord {
public:
    // All arguments have defaults, so a CConstruction can be made with number 0 and null pointers;
    // such an object has no row, parent or database named by its caller.
    CConstruction(long id = 0, CEnterprise* ent = NULL, CMaster* master = NULL, CDatabase* db = NULL);
    ~CConstruction() override;

    // Opening and closing (reference counted).
    void Init(int countPictures, int loadDrawingBoxes);
    // This overrides the virtual Exit, but the two-argument Init above is a new function that
    // hides the base's Init(). A call to Init() through a CDBRecord pointer therefore runs the
    // empty base body and opens nothing, so open a construction through its own type.
    void Exit() override;
    // True from the first open to the last close: with two nested users the count is 2, and after
    // one Exit it is 1 and the object still counts as open.
    int IsInit() const { return m_nOpen > 0; }

    // Fields.
    int SetField(const char* name, CString& value) override;
    // Overriding two of the three SetField overloads would hide the CByteArray one, which is why
    // the using declaration follows; without it that overload could not be called on a
    // CConstruction.
    int SetField(const char* name, int& value) override;
    using CDBRecord::SetField;
    CString& Name() override;
    // These four are not virtual and return a short where GetField and SetField return an int, so
    // they cannot be reached through a CDBRecord pointer.
    short GetFieldData(const char* name, int& value);
    short SetFieldData(const char* name, int& value);
    short GetFieldData(const char* name, CString& value);
    short SetFieldData(const char* name, CString& value);
    // Sets this object's flag alone and ignores the second argument; the boxes are addressed by
    // SetModifyAllCab.
    void SetModify(int flag, int = 0) { m_bModify = flag; }
    int GetModify();
    void SetModifyAllCab(int flag);
    int IsNoFilling();
    CConstruction* GetNoFilling();
    int GetJpegQuality();

    // Accessors.
    long ID() const { return m_nID; }
    CEnterprise* ItemEnt() const { return m_pEnterprise; }
    int Count() const { return (int)m_aryCab.GetSize(); }
    // The reference points into the array element itself, so writing to it changes the listed
    // name, and it dangles once the array grows or loses entries.
    CString& NameCab(int i) { return m_aryCab[i].strName; }
    long ItemID(int i) const { return m_aryCab[i].lNo; }
    // Only the empty list is caught here, and gives NULL. With three boxes, positions 0 to 2 are
    // valid and the caller must keep i inside them.
    CCabinet* ItemCab(int i) const { return m_aryCab.GetSize() > 0 ? m_aryCab[i].pCab : NULL; }
    // Relies on the root box standing first in m_aryCab, so code that rebuilds or reorders the
    // list must keep it at position 0. The result is NULL while the list is empty.
    CCabinet* RootCab() const { return ItemCab(0); }
    // Gives 0 while no boxes are listed, so 0 has to be read as "no root" and not as a box number.
    long RootID() const { return m_aryCab.GetSize() > 0 ? m_aryCab[0].lNo : 0; }
    CCabinet* TrashBox() const { return m_pTrashBox; }
    long TrashBoxID() const;
    CDraCab* RootDraCab() const { return ItemDraCab(0); }
    int GetKijyunNo() const { return m_nKijyunNo; }
    CString GetKijyunName() const { return m_strKijyunName; }
    // Hands out the member array itself: changes made through the pointer change this
    // construction, and the pointer lives no longer than the object.
    CArray<KIJYUNINFO, KIJYUNINFO&>* GetKijyunArray() { return &m_aryKijyun; }
    int GetEnterKbn() const { return m_nEnterKbn; }
    void SetTreeDspMode(int mode) { m_nTreeDspMode = mode; }
    int GetTreeDspMode() const { return m_nTreeDspMode; }
    int CountIns() const { return (int)m_aryIns.GetSize(); }
    INSTITUTIONINFO* InfoIns(int i) const { return m_aryIns[i]; }
    // Takes the facility's name from text 0 when m_nEnterKbn is 10 and from text 1 for every other
    // value. The text array must therefore hold at least one entry in the first case and two in
    // the second.
    CString NameIns(int i) const { return m_aryIns[i]->pAryText->GetAt(m_nEnterKbn == 10 ? 0 : 1); }
    int CountRou() const { return (int)m_aryRou.GetSize(); }
    WATERROUTEINFO* InfoRou(int i) const { return m_aryRou[i]; }
    int CountPicture(int box);
    void SetNoFillingUser(const char* user) { m_strNoFillingUser = user; }
    CString& GetNoFillingUser() { return m_strNoFillingUser; }

    // Photo box tree.
    CCabinet* FindByID(int id);
    CCabinet* FindByPID(int id);
    long FindIDByPic(long picId);
    CCabinet* FindByTree(const char* path);
    CCabinet* FindByTree(CCabinet* from, const char* path);
    CCabinet* CreateCab(const char* name);
    TREEITEM* CreateTree(CMaster* master, CCabinet* under);
    int MoveCabCheck(CCabinet* dest, CCabinet* moved);
    int MoveCab(CCabinet* dest, CCabinet* moved, CCabinet* before);
    void EditChildCabInf(CCabinet* box);
    int DeleteCabCheck(CCabinet* box);
    int DeleteCab(CCabinet* box);
    // The argument is a list position, not a row number. A literal 0 picks this overload rather
    // than the pointer one, and position 0 is the root box.
    int DeleteCab(int index);
    CCabinet* CreateXmlCab(const char** names);
    CCabinet* CreateXmlCab(CCabinet* from, const char** names);
    CQueryCab* CreateQueryCab(CStringArray& items, CStringArray& values, int scope, CCabinet* box);
    CPicture* GetByIDPic(long picId, int withName);

    // Delivery checks and order.
    int IsInvalidXmlCon(int second);
    int CheckLatitudeData(const char* geodetic, const char* value, int showMessage);
    int CheckLongitudeData(const char* geodetic, const char* value, int showMessage);
    int CountXmlPic();
    int CountInvalidXmlPic();
    int GetXmlPic(CArray<long, long&>& out, CArray<long, long&>* boxes);
    int CreateXmlCsv(const char* path);
    int CreateXmlCSVSub(CStdioFile& file, CCabinet* box, CString& line);

    // Batch picture updates.
    int UpdatePictures(int scope, CArray<long, long&>* numbers, PICTUPDATE* list, int confirm);
    int CountUpdPictures(const char* where);
    int UpdateCabPic(CCabinet* box);
    int UpdateStrField(const char* table, const char* column, const char* value, const char* condition);
    int UpdatePicStrField(const char* column, const char* value, const char* condition);
    int UpdateCabStrField(const char* column, const char* value, const char* condition);

    // Deleting the construction and its contents.
    int DeleteItem(int kind);
    int DeletePicture();
    int DeleteDraftLink(const char* pictureGuid);
    int DeleteDraftCab();
    int DeleteDraft();
    int DeleteAlbum();
    int DeleteIns();
    int DeleteCabinet(int keepRootAndTrash);
    int DeleteTrashBox(int keep);
    int DeleteLGC();
    // Takes a folder path and, being static, needs no construction. The private DeleteTree differs
    // by a few letters but works on a box.
    static int DelTree(const char* folder);
    int IsTouch();

    // Reference drawings.
    int EnumDra(CArray<DRAINFO, DRAINFO&>& list);
    // Here the argument is a drawing number, whereas ItemDra of a drawing box takes a list
    // position. A literal 0 does not compile, since it converts equally well to long and to the
    // text pointer of the next overload.
    CDraft* ItemDra(long number);
    CDraft* ItemDra(const char* guid);
    CDraft* CreateDra(const char* title);
    int CanDeleteDra(const char* guid);
    int CanDeleteDra(CDraft* drawing);
    int DeleteDra(const char* guid);
    int DeleteDra(CDraft* drawing);
    void GetDefaultDraName(CString& title);
    int IsRightDraName(const char* name);

    // Picture counts, lists and tree paths.
    int CountPictureAll();
    int CountPictureAll(CPicCountMap& map, const char* part);
    int CountPictureAll(int box);
    int CountPictureAll(int box, CPicCountMap& map, const char* part);
    // The photos in each of the given boxes whatever their class or tree
    // value (as each box's CountPicture counts them), with one statement; a
    // box without photos is not in map. 0 when they could not be read.
    int CountBoxPictures(const std::vector<long>& boxes, CPicCountMap& map);
    int CountPicture(int box, const char* part, CPicPart* parts);
    CString GetTreePath(CPicture* picture, int full);
    int GetSokutenArray(CStringArray& list);
    int GetNoCopyPictures(CDWordArray& numbers);
    int GetNoCopyDrafts(CStringArray& names);
    CQueryNoInput* CreateQueryNoInp();

    // Sharing among clients and programs.
    void InitUserTable();
    void ExitUserTable();
    int IsAccess(int mask);
    short SetAccess(int mask);
    short ClrAccess(int mask);
    int CanEdit(int flag);
    int CanDeletePic();
    void GetOwnerName(CString& text);
    int GetCount();
    int IncCount();
    int DecCount();
    int IsAlbumOpen(int showMessage);
    int IsStartingDorozOdadu();
    int IsLgcOpen();

    // Drawing-box list.
    int GetItemInfoDra(long id);
    CDraCab* ItemDraCab(int index) const;
    CDraCab* FindByIDDra(int id);
    CDraCab* FindByPIDDra(int id);
    int DeleteDraCab(CDraCab* box);
    int DeleteDraCab(int index);
    // Answers 1 for any box, even NULL, and looks at nothing, so it stops no deletion.
    int DeleteDraCabCheck(CDraCab* box) { return 1; }
    int DeleteDraCabTree(CDraCab* box);
    void DelItemInfoDra(int index);
    void DelAllItemDra();

    // Applicable standard and business classification.
    void InitKijyunInfo();
    void ExitKijyunInfo();
    int _GetKijyunNo();
    int _GetEnterKbn();
    int ConvEnterKbn(int* index, CString* name);
    void SetTekiyoKijyun(int index);
    // The three results come back through the reference arguments, so the caller supplies a string
    // for each.
    void SetTekiyoKijyun(const char* name);
    int ClrUnUseField(int oldIndex, int newIndex);
    int ClrDefferentField(long box);
    CString MakeUnderCab(long box);
    void MakeCabTreeList(CArray<long, long&>& list, long box);
    // Dereferences list at once, so it must not be NULL; the work is done by the overload above.
    void MakeCabTreeList(CArray<long, long&>* list, long box) { MakeCabTreeList(*list, box); }
    CString GetEnterName();
    CString GetCriterionName();
    CString _GetDefMasterName();
    CString GetDefMasterName() { return _GetDefMasterName(); }
    int GetCriterionFromEnterKbn(int kbn, CString& criterion, CString& kijyunName, CString& display);
    int SetKijyunFromEnterKbn(int kbn);
    int IsBackupConst(int = 0);
    // Must stay equal to the size of EnterKBN below, because a caller looping up to this number
    // reads that array: valid indexes are 0 to 12.
    static int GetEnterKbnNum() { return 13; }
    static const char* const EnterKBN[13];

    // Facilities and water routes.
    int GetItemInfoIns(long id);
    // Follows the list entry without a check, so i must lie below CountIns() and the entry must
    // not be null. The same goes for ItemRou with CountRou().
    CInstitution* ItemIns(int i) const { return m_aryIns[i]->pIns; }
    INSTITUTIONINFO* FindInfoIns(long id);
    CInstitution* CreateIns(const char* name);
    int DeleteIns(CInstitution* ins);
    int DeleteIns(int index);
    void DelItemInfoIns(int index);
    void DelAllItemIns();
    int GetItemInfoRou(long id);
    CWaterRoute* ItemRou(int i) const { return m_aryRou[i]->pRou; }
    WATERROUTEINFO* FindInfoRou(long id);
    CWaterRoute* CreateRou();
    int DeleteRou(CWaterRoute* rou);
    int DeleteRou(int index);
    int DeleteRou();
    void DelItemInfoRou(int index);
    void DelAllItemRou();

    // Document files, lock and photo selections.
    int GetDlvFileInfo(CStringArray& names, CDWordArray& counts);
    int SearchDlvTree(const char* folder, CStringArray& names, CDWordArray& counts, int top);
    int IsDlvFileLocked(CString& holder);
    int IsLock();
    int SetLock();
    int ClearLock();
    void GetOwnerID(CString& id);
    // Returns a writable reference to a static string, so a change made for one construction is
    // seen by all others in the process.
    static CString& GetXmlExpFilter() { return m_XmlExpFilter; }
    int AskXmlExpFilter(int checkMode);
    int GetCountKeyPhoto();
    int GetCondExifDate();
    CQueryExifDate* CreateQueryExifDate(int condition);
    void DeleteQueryCab(CDBRecord* query);
    // Both wrappers pass on to DeleteQueryCab, which takes the common base pointer; a change there
    // affects every kind of query at once.
    void DeleteQueryExifDate(CDBRecord* query) { DeleteQueryCab(query); }
    void DeleteQueryNoInp(CDBRecord* query) { DeleteQueryCab(query); }

    // Automatic photo titles.
    int UpdateAutoTitle(int mode, CArray<long, long&>* list);
    int UpdateAutoTitleCab(int mode, CArray<long, long&>* list, CCabinet* box);
    // The title that the automatic title setting makes from a box's open row.
    static CString MakeAutoTitle(CCabinet* box, int enterKbn);

    int m_bAlbumMsg;
    int m_bAlbumOpen;
    int m_bLgcRunning;
    HWND m_hLgcWnd;
    int m_bUserTable;
    CArray<KIJYUNINFO, KIJYUNINFO&> m_aryKijyun;
    // Number and name of the standard are separate members read by separate accessors, so code
    // that changes one has to bring the other into line.
    int m_nKijyunNo;
    CString m_strKijyunName;
    CEnterprise* m_pEnterprise;
    long m_nID;
    // Entries are held by value, so a pointer or reference to one is lost when the array
    // reallocates; the CCabinet objects they point to do not move.
    CArray<CABININFO, CABININFO&> m_aryCab;
    CCabinet* m_pTrashBox;
    CArray<DRACABININFO, DRACABININFO&> m_aryDraCab;
    // Holds pointers, unlike the box list, so a facility entry stays put when the array grows.
    // Removing an element from the CArray drops only the pointer and does not free the entry;
    // m_aryRou works the same way.
    CArray<INSTITUTIONINFO*, INSTITUTIONINFO*> m_aryIns;
    CArray<WATERROUTEINFO*, WATERROUTEINFO*> m_aryRou;
    int m_bModify;
    CPicCountMap m_mapPicCount;
    // A pointer to a map, unlike m_mapPicCount, so the maps have a lifetime of their own and must
    // be checked and released apart from this object.
    CPicCountMap* m_pPartCount;
    int m_nPartCount;   // entries of m_pPartCount
    CString m_strConnectID;
    CString m_strNoFillingUser;
    int m_nEnterKbn;
    int m_nTreeDspMode;
    CString m_strTreeValue;
    CString m_strTreeField;

    static CString m_XmlExpFilter;

private:
    int m_bKijyunInit;   // this object holds a reference on the standards list
    int GetFieldInfo();
    int GetItemInfo(long id);
    int MakeCabLink(CArray<CABININFO, CABININFO&>& list, CMap<DWORD, DWORD, void*, void*>& map);
    void DelItemInfo(int i);
    void DelAllItem();
    void RemoveCabArray(CArray<CABININFO, CABININFO&>& list, CCabinet* box);
    int CreateCabTree(TREEITEM* node, CRecset* rs, long parentId, int sort, int level, CCabinet* parent,
                      const char* unused);
    int DeleteCabTree(CCabinet* box);
    int EditConName(const char* name);
    int MakeDraCabLink(CArray<DRACABININFO, DRACABININFO&>& list, CMap<DWORD, DWORD, void*, void*>& map);
    int CheckSameName(CArray<DRAINFO, DRAINFO&>& list, const char* title);
    // The result comes in two parts, the returned SET text and the strings in params, and both
    // have to go to the same statement.
    CString MakeSQLSet(PICTUPDATE* list, CStringArray& params);
    CString MakeSQLWhere1(CArray<long, long&>* numbers);
    CString MakeSQLWhere2(CArray<long, long&>* numbers);
    int MakePicMap(CMapStringToPtr& map, CStringArray& keys, CArray<long, long&>* boxes);
    void MakeCabArray(CStringArray& paths);
    void InsertTree(CStringArray& paths, CCabinet* box, const CString& path);
    void MakePicArray(CStringArray& paths, int& index, CMapStringToPtr& map, CStringArray& keys,
                      CArray<long, long&>& out);
    int GetIndexFromArray(CStringArray& keys, const CString& key);
    CString DeliveryFilter();
    int CheckFieldValue(void* lib, int listKind, int recordKind, CDBRecord* record, int suffixed);
    int DeleteTree(CCabinet* box);
};
