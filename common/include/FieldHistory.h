// Input histories of fields: one most-recent-first list of texts per field
// name, kept in the registry as one REG_MULTI_SZ value per name under a key
// of the caller's choice.
//
// Two users share this store with different habits, chosen by options:
// - the photo management program puts the photo classifications of the
//   loaded definitions at the front of "写真区分" on loading and takes them
//   out again before saving, and offers seven major classes for
//   "写真-大分類";
// - the construction information editor (FHO_EDITOR) saves the lists as
//   they stand, classifications included, and offers only "工事" for
//   "写真-大分類".
#pragma once
#include <windows.h>
#include <afx.h>
#include <afxcoll.h>

class CXRegKey;

class CFieldHistoryItem {
public:
    CFieldHistoryItem(const char* name, int maxCount = 20) : m_nMax(maxCount), m_strName(name) {}

    // Moves the text to the front (equal entries are removed); a list that
    // then holds more than twice the maximum is cut to the maximum.
    void AddText(const char* text);
    // Removes the last entry equal to the text; 1 when one was removed.
    int RemoveText(const char* text);
    // Reads the value of the item's name (a new name replaces it first).
    void Load(CXRegKey& key, const char* newName = NULL);
    // Cuts the list to the maximum and writes it.
    void Save(CXRegKey& key);

    int GetCount() const { return (int)m_texts.GetSize(); }
    const CString& GetText(int i) const { return m_texts[i]; }
    const CString& GetName() const { return m_strName; }

    int m_nMax;
    CString m_strName;
    CStringArray m_texts;
};

enum { FHO_EDITOR = 1 };

class CFieldHistory {
public:
    explicit CFieldHistory(int options = 0);
    ~CFieldHistory();
    CFieldHistory(const CFieldHistory&) = delete;
    CFieldHistory& operator=(const CFieldHistory&) = delete;

    // The photo classifications that go to the front of "写真区分"; the
    // caller keeps the array alive (null: none).
    void SetStandardSource(const CStringArray* classifications) { m_pSource = classifications; }

    // The item of that name; created (maximum 20) when asked and missing.
    CFieldHistoryItem* GetItem(const char* name, int create);
    // Replaces every list by the REG_MULTI_SZ values under the key, then
    // adds the standard items.
    void Load(HKEY root, const char* path);
    void Save(HKEY root, const char* path);
    void AddStandardItems();
    // Whether Load ran (the destructor then saves).
    int IsLoaded() const { return !m_strPath.IsEmpty(); }

private:
    void DeleteItems();

    int m_nOptions;
    HKEY m_hRoot;
    CString m_strPath;
    CPtrArray m_items;
    CStringArray m_standard;
    const CStringArray* m_pSource;
};
