// Small value types of the record classes: entries of the box, drawing-box,
// facility, water-route, picture, drawing and link lists, column updates of
// the batch picture update and master tree nodes.
#pragma once
#include <afx.h>
#include <afxcoll.h>

// The standards-list entry is the construction information library's own.
#include "SiteFieldsTypes.h"

class CCabinet;
class CDraCab;
class CDraft;
class CDraftLink;
class CPicture;
class CReserve;
class CConstruction;
class CInstitution;
class CWaterRoute;
class CMaster;

// One photo box: number, parent number (0 for the root box), name, object.
// The construction's list owns the object; child lists only point at it.
struct CABININFO {
    long lNo;
    long lParent;
    CString strName;
    CCabinet* pCab;
};

// One drawing box, laid out like CABININFO; the root drawing box has
// parent -1.
struct DRACABININFO {
    long lNo;
    long lParent;
    CString strName;
    CDraCab* pCab;
};

// Summary of one facility or building. Texts and record are owned.
struct INSTITUTIONINFO {
    long lNo;
    long lConNo;
    long lParent;   // 0 facility, 1 building; -1 marks an entry to delete
    CStringArray* pAryText;
    CInstitution* pIns;
};

// Summary of one water route: the 32 texts of its columns 7 to 38.
struct WATERROUTEINFO {
    long lNo;
    long lConNo;
    long lSpare;   // -1 marks an entry to delete
    CStringArray* pAryText;
    CWaterRoute* pRou;
};

// One column update of a batch picture update. Kind 0 ends the list; 1 sets
// the column to the value (empty: NULL); 2 copies the column from the
// picture's box.
struct PICTUPDATE {
    int nKind;
    CString strField;
    CString strValue;
};

// One drawing of a list: number, title, identifier, flag.
struct DRAINFO {
    long lNo;
    CString strTitle;
    CString strGuid;
    int nFlag;
};

// One picture of a box: number, title, object (owned by the box), file.
struct PICTUREINFO {
    long lNo;
    CString strTitle;
    CPicture* pPic;
    CString strFile;
};

// One drawing of a drawing box.
struct DRAFTINFO {
    long lNo;
    CString strTitle;
    CDraft* pDra;
};

// One drawing link of a picture.
struct DLKINFO {
    long lNo;
    CString strTitle;
    CString strGuid;
    CDraftLink* pDlk;
    CString strPath;
};

// One reserve row of a picture.
struct RSVINFO {
    long lNo;
    CString strText;
    CReserve* pRsv;
    CString strSpare;
};

// One construction of a business.
struct CONINFO {
    long lNo;
    CString strName;
    CConstruction* pCon;
};

// One root item of a business master category.
struct MSTINFO {
    long lNo;
    CString strName;
    CMaster* pMst;
};

// One node of a master tree; the nodes of a tree lie in one array.
struct TREEITEM {
    long lNo;
    long lParent;
    char* pszName;
    TREEITEM* pParent;
    TREEITEM* pNext;
    TREEITEM* pChild;
};
