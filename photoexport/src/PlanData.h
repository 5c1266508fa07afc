// What planning reads of the photo database in one pass each: the photos of
// a walk, the construction's drawings and links, its box paths and the data
// folder keys; so that the caller's photo order is followed without a query
// per photo.
#pragma once
#include <afx.h>

#include <functional>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "DBRecord.h"
#include "XmlExpJob.h"

class CDatabase;

// A row the planning read, offered as a record of the photo database to
// the code that reads a record's text fields by name (the media readers).
class CFieldsRecord : public CDBRecord {
public:
    using Reader = std::function<bool(const char* name, CString& value)>;
    explicit CFieldsRecord(Reader read) : m_read(std::move(read)) {}
    using CDBRecord::GetField;
    int GetField(const char* name, CString& value) override
    {
        value.Empty();
        return m_read(name, value) ? 1 : 0;
    }

private:
    Reader m_read;
};

struct CXmlExpJob::DrawingRow {
    CString guid, path, title, jpName, addInfo, media, label, ext;
};

struct CXmlExpJob::PlanData {
    CDatabase* db = NULL;
    long construction = 0;
    // Photo rows of the current walk.
    std::vector<CString> columns;
    std::map<CString, int> columnIndex;
    // Column names the walk asked for, by the address of the text asked
    // with (checked against the name on every use).
    mutable std::unordered_map<const char*, int> columnByText;
    std::vector<std::vector<CString>> rows;
    std::unordered_map<long, int> rowById;
    // Drawings by GUID and the drawing GUIDs of each photo GUID, in link order.
    std::map<CString, DrawingRow> drawings;
    std::map<CString, std::vector<CString>> links;
    bool drawingsLoaded = false;
    // Box paths: for messages (below the construction) and for the
    // building-repair layout (beginning with the construction's folder).
    std::map<long, CString> boxPath;
    std::map<long, CString> boxPathFull;
    bool boxesLoaded = false;
    // Data folder keys already expanded.
    std::map<CString, CString> keyFolders;
    // The photos as their cards show them, for the findings of the text check.
    std::map<const CXmlExpEntry*, CString> photoNames;
    // A photo's stored values that hold a line break, by column: the
    // written lines no longer show it.
    std::map<const CXmlExpEntry*, std::map<CString, CString>> photoBreaks;
    // Old format: delivered photo names already used.
    std::map<CString, int> usedNames;

    int Load(const CString& condition);
    void LoadDrawings();
    void LoadBoxes(const CString& constructionName);
    CString Get(const std::vector<CString>& row, const char* column) const;
    // The same, false when the walk read no such column.
    bool Find(const std::vector<CString>& row, const char* column, CString& value) const;
    // The path with its data folder key expanded; storage kind 0, 1 or 2.
    CString Expand(const CString& stored, int& storageKind);
};
