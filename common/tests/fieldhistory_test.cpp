// Field input histories: the list rules, and what a load and a save leave in
// the registry for the photo program's store and for the editor's.
#include "FieldHistory.h"
#include "XRegKey.h"
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A null item gives an empty list, so a lookup that found nothing fails a comparison instead of
// crashing the test.
std::vector<std::string> Texts(const CFieldHistoryItem* item)
{
    std::vector<std::string> v;
    for (int i = 0; item && i < item->GetCount(); ++i) v.push_back((LPCTSTR)item->GetText(i));
    return v;
}

// Reads the registry directly, not through the history class, so the checks see what was really
// saved. A missing key or value gives an empty list.
std::vector<std::string> Stored(const char* path, const char* name)
{
    CXRegKey key;
    CStringArray values;
    std::vector<std::string> v;
    if (key.OpenPath(HKEY_CURRENT_USER, path) != ERROR_SUCCESS) return v;
    key.GetKeyValue(name, values);
    for (INT_PTR i = 0; i < values.GetSize(); ++i) v.push_back((LPCTSTR)values[i]);
    return v;
}

// Each test works in a subkey named after itself, so the tests do not see each other's values.
// "着手前" is put in both the stored list and the classifications to exercise duplicates.
class FieldHistoryTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_path = std::string("Software/Zelk Arden Inc./NxOstrel/HistoryTest/") +
                 testing::UnitTest::GetInstance()->current_test_info()->name();
        // Each run starts from the same values.
        CXRegKey parent;
        if (parent.OpenPath(HKEY_CURRENT_USER, "Software/Zelk Arden Inc./NxOstrel/HistoryTest") == ERROR_SUCCESS)
            parent.DelRegKey(testing::UnitTest::GetInstance()->current_test_info()->name());
        CXRegKey key;
        ASSERT_EQ(key.CreatePath(HKEY_CURRENT_USER, m_path.c_str()), ERROR_SUCCESS);
        CStringArray texts;
        texts.Add("既存");
        texts.Add("着手前");
        key.SetKeyValue("写真区分", texts);
        CStringArray major;
        major.Add("自前");
        key.SetKeyValue("写真-大分類", major);
        // A plain string among the lists, to show how loading and saving treat a value of another
        // type.
        key.SetKeyValue("メモ", "文字列の値");
        m_cls.Add("着手前");
        m_cls.Add("施工状況");
    }
    std::string m_path;
    CStringArray m_cls;
};

}  // namespace

TEST(FieldHistoryItem, AddMovesToFrontAndCutsAtTwiceTheLimit)
{
    CFieldHistoryItem item("工種");
    for (const char* t : {"c", "b", "a"}) item.AddText(t);
    // The loop leaves a, b, c. Adding "c" again moves it to the front without making a second
    // copy.
    item.AddText("c");
    EXPECT_EQ(Texts(&item), (std::vector<std::string>{"c", "a", "b"}));

    CFieldHistoryItem many("x");
    for (int i = 0; i < 40; ++i) many.AddText(std::to_string(i).c_str());
    EXPECT_EQ(many.GetCount(), 40);
    many.AddText("new");
    // Forty entries are accepted, and the next one cuts the list to 20: "new" followed by the 19
    // latest numbers, 39 down to 21.
    ASSERT_EQ(many.GetCount(), 20);
    EXPECT_EQ(Texts(&many).front(), "new");
    EXPECT_EQ(Texts(&many).back(), "21");
    EXPECT_EQ(many.RemoveText("new"), 1);
    EXPECT_EQ(many.RemoveText("new"), 0);
}

TEST_F(FieldHistoryTest, PhotoProgramKeepsClassificationsOutOfTheRegistry)
{
    {
        // The inner block matters: the history saves when it is destroyed, so the registry is
        // checked only after the closing brace.
        CFieldHistory h;
        h.SetStandardSource(&m_cls);
        h.Load(HKEY_CURRENT_USER, m_path.c_str());
        // Classifications come first, then the user's own entries. "着手前" is in both sources but
        // appears once.
        EXPECT_EQ(Texts(h.GetItem("写真区分", 0)),
                  (std::vector<std::string>{"着手前", "施工状況", "既存"}));
        EXPECT_EQ(Texts(h.GetItem("写真-大分類", 0)).front(), "その他");
        // A value that is not a list yields no item. The end of the test checks that saving left
        // it alone.
        EXPECT_EQ(h.GetItem("メモ", 0), nullptr);
        h.GetItem("写真区分", 1)->AddText("自分の区分");
    }
    // The user's "着手前" was the same text as a classification: it is gone
    // with them.
    EXPECT_EQ(Stored(m_path.c_str(), "写真区分"), (std::vector<std::string>{"自分の区分", "既存"}));
    EXPECT_EQ(Stored(m_path.c_str(), "写真-大分類").size(), 8u);
    CXRegKey key;
    ASSERT_EQ(key.OpenPath(HKEY_CURRENT_USER, m_path.c_str()), ERROR_SUCCESS);
    CString text;
    EXPECT_EQ(key.GetKeyValue("メモ", text), ERROR_SUCCESS);
    EXPECT_EQ(text, "文字列の値");
}

TEST_F(FieldHistoryTest, EditorSavesItsListsAsTheyStand)
{
    {
        CFieldHistory h(FHO_EDITOR);
        h.SetStandardSource(&m_cls);
        h.Load(HKEY_CURRENT_USER, m_path.c_str());
        // The fixture stores only "自前", so "工事" comes from the history itself and is placed ahead
        // of it.
        EXPECT_EQ(Texts(h.GetItem("写真-大分類", 0)), (std::vector<std::string>{"工事", "自前"}));
        // The fixture never stores this name. Passing 1 still gives a usable item, whereas 0 gave
        // null for "メモ" in the test above.
        CFieldHistoryItem* item = h.GetItem("工事名称", 1);
        item->AddText("typed");
        // A second load replaces the lists; the item handed out stays valid.
        h.Load(HKEY_CURRENT_USER, m_path.c_str());
        // "typed" was never saved, so the reload drops it. The same pointer then takes "kept",
        // which is the text found in the registry afterwards.
        EXPECT_EQ(item->GetCount(), 0);
        item->AddText("kept");
    }
    // Unlike the photo program, the editor writes the classifications back along with the user's
    // entries.
    EXPECT_EQ(Stored(m_path.c_str(), "写真区分"), (std::vector<std::string>{"着手前", "施工状況", "既存"}));
    EXPECT_EQ(Stored(m_path.c_str(), "工事名称"), (std::vector<std::string>{"kept"}));
}
