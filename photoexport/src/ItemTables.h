// The item tables of PHOTO.XML's sections (title text, counts and the
// definition lists of the current standard) and the readers of the media
// fields of photos and drawings registered on removable media.
#pragma once
#include <afx.h>
#include <afxcoll.h>

class CDBRecord;

// The base of the section tables.
class CXmlItemTableBase {
public:
    virtual ~CXmlItemTableBase() {}
    virtual CString GetTitle() = 0;
    virtual int GetItemCount() = 0;

protected:
    CString LoadTitle(UINT id);
    CString m_strTitle;
};

class CBasicInfoItems : public CXmlItemTableBase {
public:
    CString GetTitle() override;
    int GetItemCount() override { return (int)m_names.GetSize(); }
    int GetOldItemCount() const { return 9; }
    CStringArray m_header, m_names, m_data;
};

class CSoftwareInfoItems : public CXmlItemTableBase {
public:
    CString GetTitle() override;
    int GetItemCount() override { return (int)m_names.GetSize(); }
    CStringArray m_names, m_data;
};

class CPhotoInfoItems : public CXmlItemTableBase {
public:
    CString GetTitle() override;
    int GetItemCount() override { return 35; }
    int GetGroupSize(int group) const;
};

class CConstructionInfoItems : public CXmlItemTableBase {
public:
    CString GetTitle() override;
    int GetItemCount() override { return 15; }
    int GetGroupCount() const { return 4; }
    int GetGroupSize(int group) const;
};

// The library-wide tables.
extern CBasicInfoItems g_basicInfoItems;
extern CSoftwareInfoItems g_softwareInfoItems;
extern CPhotoInfoItems g_photoInfoItems;
extern CConstructionInfoItems g_constructionInfoItems;

void LoadBasicInfoItems(CBasicInfoItems& table);
void LoadSoftwareInfoItems(CSoftwareInfoItems& table);

class CMediaReader {
public:
    explicit CMediaReader(CDBRecord* record) : m_pRecord(record) {}
    virtual ~CMediaReader() {}
    virtual int GetMedia(CString& text) = 0;
    virtual int GetLabel(CString& text) = 0;

protected:
    int Read(const char* field, CString& text);
    CDBRecord* m_pRecord;
};

class CPictureMediaReader : public CMediaReader {
public:
    using CMediaReader::CMediaReader;
    int GetMedia(CString& text) override { return Read("PIC_MEDIA", text); }
    int GetLabel(CString& text) override { return Read("PIC_LABEL", text); }
};

class CDraftMediaReader : public CMediaReader {
public:
    using CMediaReader::CMediaReader;
    int GetMedia(CString& text) override { return Read("DRA_MEDIA", text); }
    int GetLabel(CString& text) override { return Read("DRA_LABEL", text); }
};
