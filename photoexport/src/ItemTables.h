// The item tables of PHOTO.XML's sections (title text, counts and the
// definition lists of the current standard) and the readers of the media
// fields of photos and drawings registered on removable media.
#pragma once
#include <afx.h>
#include <afxcoll.h>

class CDBRecord;

// The base of the section tables. (The delivered-XML reader's row table
// already carries the name CXmlItemTable in this library, hence "Base".)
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
    // The elements of 基礎情報 in the 1999 format, in order.
    const char* GetOldItemName(int i) const;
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
    int GetGroupCount() const { return 7; }
    int GetGroupSize(int group) const;
    // The 35 elements of a photo in the 1999 format, in order.
    const char* GetItemName(int i) const;
    // The element names of a group of the current format (GetGroupSize of
    // them): 写真ファイル情報, 撮影工種区分, 付加情報, 撮影情報,
    // 施工管理値情報, 状況説明予備 and その他.
    const char* const* GetGroupItems(int group) const;
};

class CConstructionInfoItems : public CXmlItemTableBase {
public:
    CString GetTitle() override;
    int GetItemCount() override { return 15; }
    int GetGroupCount() const { return 4; }
    int GetGroupSize(int group) const;
    // The 15 elements of 工事情報 in the 1999 format, in order.
    const char* GetItemName(int i) const;
    // The element names of a group of the current format: 工事件名等,
    // 発注者情報, 請負者情報 and 請負者備考 (an element of its own).
    const char* const* GetGroupItems(int group) const;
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
