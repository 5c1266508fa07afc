// List print forms: a table with one row per photo and one column per item
// (a photo field, the photo's thumbnail or a thumbnail of one of its
// reference drawings). A form is at the same time the print job that
// prints it; the forms of a user are kept in one archive file.
#pragma once
#include "PrintJobs.h"

class CDBRecord;
class CConstruction;

class CListFormItem : public CObject {
    DECLARE_SERIAL(CListFormItem)
public:
    CListFormItem() {}
    CListFormItem(const char* name, int width) : m_strName(name), m_nWidth(width) {}
    void Serialize(CArchive& ar) override;

    CString m_strName;
    int m_nWidth = 1440;  // twips
    int m_nReserved = 0;
};

class CListFormData : public CBPrintData {
    DECLARE_SERIAL(CListFormData)
public:
    CListFormData();
    ~CListFormData() override;
    void Serialize(CArchive& ar) override;

    void BeginPrinting(CDC* pDC, CPrintInfo* pInfo) override;
    void EndPrinting(CDC* pDC, CPrintInfo* pInfo) override;
    void PrintPage(CDC* pDC, CPrintInfo* pInfo) override;

    // Empties the name, clears the system flag and deletes the items.
    void ClearItems();
    void AddItem(const char* name, int width) { m_items.Add(new CListFormItem(name, width)); }
    int ItemCount() const { return (int)m_items.GetSize(); }
    CListFormItem* Item(int i) const { return static_cast<CListFormItem*>(m_items[i]); }
    // The start item of each horizontal page for a usable width (page width
    // - 960); their number.
    int SplitColumns(int usableWidth);
    // Photo rows per page for a usable height (page height - 1440); 0 when
    // a row does not fit.
    int CalcRowsPerPage(int usableHeight);
    // Pages of the whole table (horizontal pages x vertical pages).
    int CountTablePages();
    void FreeCaches();

    CObArray m_items;
    CConstruction* m_pCon = nullptr;  // the construction printed
    CString m_strName;
    int m_nLines = 1;       // text lines per photo row, 1 to 9
    int m_bSystem = 0;
    CArray<int, int> m_aStart;
    int m_nRowsPerPage = 0;
    int m_nPageWidth = 0, m_nPageHeight = 0;
    CFont m_font;
    std::list<std::pair<long, std::unique_ptr<CDib>>> m_picCache, m_draftCache;

protected:
    void DrawItemText(CDC* pDC, const CRect& cell, const CString& text);
    void DrawItemImage(CDC* pDC, const CRect& cell, CDib& dib);
    CDib* GetCached(std::list<std::pair<long, std::unique_ptr<CDib>>>& cache, long id, CDBRecord* rec);
};

class CListFormFile : public CObject {
    DECLARE_SERIAL(CListFormFile)
public:
    ~CListFormFile() override;
    void Serialize(CArchive& ar) override;

    // Reads the forms of a file. Forms made in memory stay (after those
    // read); a file that cannot be read leaves the forms as they were and
    // is never written over by Save.
    int Load(const char* path);
    // Writes the forms (to the remembered path without one); the file is
    // replaced only once the new one is complete.
    int Save(const char* path = nullptr);
    void RemoveAll();
    int FormCount() const { return (int)m_forms.GetSize(); }
    CListFormData* Form(int i) const { return static_cast<CListFormData*>(m_forms[i]); }
    void AddForm(CListFormData* form) { m_forms.Add(form); }
    void RemoveForm(CListFormData* form);
    // The form named so other than skip, or null.
    CListFormData* FindForm(const char* name, const CListFormData* skip = nullptr) const;

    // The user's form file: "ListForm/listform" in the program's folder of
    // the user's application data (the folder is made when missing).
    static CString DefaultPath();

    CString m_strPath;
    int m_bLoaded = 0;
    // A file that failed to load: kept as it is.
    CString m_strDamaged;
    CObArray m_forms;
};
