// Input histories of fields, kept in the registry.
#include "FieldHistory.h"

#include "XRegKey.h"

namespace {
// Keeps one list of recent texts per field name, newest first, and moves all lists between memory
// and a registry key. Load remembers the root and path, and the destructor saves there again if
// the path is not empty. Standard classifications are mixed into one list after loading and,
// outside the editor, taken out before saving, so that they do not reach the registry as user
// input. The items are owned by the history and are reached through GetItem.
const char kPhotoClass[] = "写真区分";
const char kMajorClass[] = "写真-大分類";
}  // namespace

void CFieldHistoryItem::AddText(const char* text)
{
    CString t = text ? text : "";
    // Removing earlier copies first makes a repeated text move to the top instead of appearing
    // twice.
    for (INT_PTR i = m_texts.GetSize() - 1; i >= 0; --i)
        if (m_texts[i] == t) m_texts.RemoveAt(i);
    m_texts.InsertAt(0, t);
    // The list may grow to twice the limit before it is cut. With m_nMax at 10, the 21st entry
    // cuts it back to the 10 newest; Save applies the exact limit.
    if (m_texts.GetSize() > 2 * m_nMax) m_texts.SetSize(m_nMax);
}

// Searches from the oldest entry and removes one match at most; returns 1 if it found one.
int CFieldHistoryItem::RemoveText(const char* text)
{
    CString t = text ? text : "";
    for (INT_PTR i = m_texts.GetSize() - 1; i >= 0; --i) {
        if (m_texts[i] == t) {
            m_texts.RemoveAt(i);
            return 1;
        }
    }
    return 0;
}

// A new name renames the item before the read, so it also selects the registry value that is read.
void CFieldHistoryItem::Load(CXRegKey& key, const char* newName)
{
    if (newName) m_strName = newName;
    key.GetKeyValue(m_strName, m_texts);
}

void CFieldHistoryItem::Save(CXRegKey& key)
{
    if (m_texts.GetSize() > m_nMax) m_texts.SetSize(m_nMax);
    key.SetKeyValue(m_strName, m_texts);
}

CFieldHistory::CFieldHistory(int options) : m_nOptions(options), m_hRoot(NULL), m_pSource(NULL) {}

CFieldHistory::~CFieldHistory()
{
    // Saving must come before the items are deleted. Without a path from Load there is nowhere to
    // save to.
    if (!m_strPath.IsEmpty()) Save(m_hRoot, m_strPath);
    DeleteItems();
}

void CFieldHistory::DeleteItems()
{
    for (INT_PTR i = 0; i < m_items.GetSize(); ++i) delete static_cast<CFieldHistoryItem*>(m_items[i]);
    m_items.RemoveAll();
}

// Returned pointers belong to the history and stay valid while the array grows, because the array
// holds only pointers. With create at 0 an unknown name gives NULL.
CFieldHistoryItem* CFieldHistory::GetItem(const char* name, int create)
{
    CString n = name ? name : "";
    INT_PTR freeSlot = -1;
    for (INT_PTR i = 0; i < m_items.GetSize(); ++i) {
        auto* item = static_cast<CFieldHistoryItem*>(m_items[i]);
        if (!item) {
            if (freeSlot < 0) freeSlot = i;
            continue;
        }
        if (item->m_strName == n) return item;
    }
    if (!create) return NULL;
    auto* item = new CFieldHistoryItem(n);
    if (freeSlot < 0) {
        freeSlot = m_items.GetSize();
        // Growing by 16 leaves NULL slots for later items, so loops over m_items must skip NULL.
        // When 16 slots are full, the new item takes index 16 and the size becomes 32.
        m_items.SetSize(freeSlot + 16);
    }
    m_items[freeSlot] = item;
    return item;
}

void CFieldHistory::Load(HKEY root, const char* path)
{
    m_hRoot = root;
    m_strPath = path ? path : "";
    // A load replaces every list in memory; items stay where they are, so
    // pointers handed out before remain valid.
    for (INT_PTR i = 0; i < m_items.GetSize(); ++i)
        if (auto* item = static_cast<CFieldHistoryItem*>(m_items[i])) item->m_texts.RemoveAll();
    // The lists were just emptied, so no standard text is left for AddStandardItems to take out.
    m_standard.RemoveAll();
    CXRegKey key;
    if (key.OpenPath(root, m_strPath) == ERROR_SUCCESS) {
        CString name;
        DWORD type = 0;
        // The first pass only makes sure that each multi-string value has an item; the second
        // reads the values, including those of items that existed before.
        for (DWORD i = 0; key.EnumKeyValue(i, name, type) == ERROR_SUCCESS; ++i)
            if (type == REG_MULTI_SZ) GetItem(name, 1);
        for (INT_PTR i = 0; i < m_items.GetSize(); ++i)
            if (auto* item = static_cast<CFieldHistoryItem*>(m_items[i])) item->Load(key);
        key.Close();
    }
    // Runs even when the key could not be opened, so the standard texts are offered on a first
    // start too.
    AddStandardItems();
}

void CFieldHistory::Save(HKEY root, const char* path)
{
    CXRegKey key;
    if (key.CreatePath(root, path) != ERROR_SUCCESS) return;
    // The classifications leave the list in memory as well, and stay out until AddStandardItems
    // runs again.
    if (!(m_nOptions & FHO_EDITOR)) {
        CFieldHistoryItem* cls = GetItem(kPhotoClass, 1);
        for (INT_PTR i = m_standard.GetSize() - 1; i >= 0; --i) cls->RemoveText(m_standard[i]);
        m_standard.RemoveAll();
    }
    for (INT_PTR i = 0; i < m_items.GetSize(); ++i)
        if (auto* item = static_cast<CFieldHistoryItem*>(m_items[i])) item->Save(key);
    key.Close();
}

void CFieldHistory::AddStandardItems()
{
    CFieldHistoryItem* cls = GetItem(kPhotoClass, 1);
    // Taking out the previous set first keeps classifications that have gone from the source from
    // lingering in the list.
    for (INT_PTR i = m_standard.GetSize() - 1; i >= 0; --i) cls->RemoveText(m_standard[i]);
    m_standard.RemoveAll();
    if (m_pSource) {
        // AddText puts each text on top, so walking backwards keeps the source's order: A, B is
        // added as B, then A, and reads A, B.
        for (INT_PTR i = m_pSource->GetSize() - 1; i >= 0; --i) {
            cls->AddText((*m_pSource)[i]);
            // The editor saves its lists as they stand, classifications included.
            if (!(m_nOptions & FHO_EDITOR)) m_standard.InsertAt(0, (*m_pSource)[i]);
        }
    }
    CFieldHistoryItem* major = GetItem(kMajorClass, 1);
    if (m_nOptions & FHO_EDITOR) {
        major->AddText("工事");
        return;
    }
    static const char* const kMajors[] = {"工事", "測量", "調査", "地質", "広報", "設計", "その他"};
    // Added forwards, so the last entry of the table ends up on top. These texts are not noted in
    // m_standard and are therefore saved with the list.
    for (const char* m : kMajors) major->AddText(m);
}
