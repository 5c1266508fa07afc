// Reading delivery sets into the model: item definitions from the DTDs, the
// values of PHOTO.XML and the index files, the format kind, the messages of
// sets that cannot be read, and the names that must stay inside the set.
#include <afxtesthook.h>
#include <afxwin.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include "DeliveryData.h"
#include "DeliveryFixture.h"
#include "XmlSaxReader.h"
#include "resource.h"

using fixture::Delivery;
using fixture::Photo;

namespace {

// Copies the first text of each item into a vector, so that a test can compare names and order in
// a single check.
std::vector<CString> ItemNames(const CXmlItemTable& t) {
  std::vector<CString> v;
  for (int i = 0; i < t.GetSize(); ++i) v.push_back(t.TextAt(i));
  return v;
}

// Gives an empty string when the directory cannot be read. Tests take it before and after a load
// to show that reading a set leaves the working directory as it was.
std::string Cwd() {
  char buf[4096];
  return getcwd(buf, sizeof buf) ? buf : "";
}

// Loads a set the way most tests here need it. The model is shared by the process, so what an
// earlier test left in the class settings, the locations and the key-photo label is cleared first.
// The hook is a member and therefore exists before the constructor body runs, which lets it catch
// the messages of the load. Tests that want classes taken from the data cannot use this type,
// because it sets classesFromData to FALSE.
struct Loaded {
  CDeliveryData data;
  int count = 0;
  AfxTestHook hook;
  explicit Loaded(const std::string& photoXml) {
    Model().classesFromData = FALSE;
    Model().classValues.RemoveAll();
    Model().locations.RemoveAll();
    Model().representativeLabel.Empty();
    count = ReadDeliverySet(data, photoXml.c_str(), nullptr);
  }
};

// The first photo has its fields filled and two drawings. The second has an empty title and an
// empty class, to reach the fallbacks for both.
std::vector<Photo> TwoPhotos() {
  Photo a;
  a.file = "P0000001.JPG";
  a.title = "掘削状況";
  a.yobi = {"A,B"};
  a.location = "No.1";
  a.daihyo = "1";
  a.drawings = {{"D0000001.JPG", "位置図"}, {"D0000002.JPG", "平面図"}};
  Photo b;
  b.file = "P0000002.JPG";
  b.title = "";
  b.kubun = "";
  b.location = "No.2";
  return {a, b};
}

}  // namespace

TEST(DeliveryLoad, CurrentSetReadsItemsInDtdOrderValuesAndDrawings) {
  Delivery d;
  d.root = fixture::NewFolder("load-current");
  fixture::Write(d, TwoPhotos());
  std::string before = Cwd();
  Loaded l(d.photoXml);
  ASSERT_EQ(l.count, 2);
  EXPECT_TRUE(l.hook.Shown().empty());
  EXPECT_EQ(Cwd(), before);
  CViewerModel& m = Model();
  EXPECT_EQ(m.formatKind, 8);
  EXPECT_EQ(l.data.m_strTitle, CString("市道改良工事"));

  // Photo items come in the DTD's order, also those the XML leaves out.
  std::vector<CString> items = ItemNames(m.photoItems);
  std::vector<CString> want = {"シリアル番号", "写真ファイル名", "写真ファイル日本語名", "メディア番号", "写真-大分類",
                               "写真区分",     "工種",           "種別",                 "細別",         "写真タイトル",
                               "工種区分予備", "撮影箇所",       "撮影年月日",           "代表写真",     "施工管理値",
                               "請負者説明文"};
  EXPECT_EQ(items, want);
  EXPECT_EQ(ItemNames(m.drawingItems),
            (std::vector<CString>{"参考図ファイル名", "参考図ファイル日本語名", "参考図タイトル", "付加情報予備"}));

  // 工種区分予備 "A,B" becomes two repetitions.
  int yobi = m.photoItems.Find("工種区分予備");
  // The repetition count belongs to the item in the shared table, while the texts belong to the
  // photo's record. The second argument of TextAt picks the repetition, counted from 0.
  EXPECT_EQ(m.photoItems.Count(yobi), 2);
  EXPECT_EQ(GetPhotoRecord(0)->GetValues().TextAt(yobi, 0), CString("A"));
  EXPECT_EQ(GetPhotoRecord(0)->GetValues().TextAt(yobi, 1), CString("B"));

  // Drawings of the first photo from its 付加情報, paths in DRA.
  CString title;
  CString path = l.data.GetDrawing(0, 1, title);
  EXPECT_EQ(title, CString("平面図"));
  // The expected path is the set's folder as given, then a backslash and the file name. The mixed
  // separators are part of the result, so code that opens the file has to convert the path first.
  EXPECT_EQ(path, CString((d.photoFolder + "/DRA\\D0000002.JPG").c_str()));
  // Index 2 is one past the two drawings and must give an empty path.
  EXPECT_EQ(l.data.GetDrawing(0, 2, title), CString());
  EXPECT_EQ(l.data.GetPhotoPath(0, IDS_PHOTO_FILE), CString((d.photoFolder + "/PIC\\P0000001.JPG").c_str()));

  // The second photo: no title, empty class.
  EXPECT_EQ(l.data.GetPhotoTitle(1), CString("(P0000002.JPG)"));
  // An empty 写真区分 falls into class 0 when the classes come from the standard.
  EXPECT_EQ(GetPhotoRecord(1)->GetClass(), 0);
  EXPECT_EQ(GetPhotoRecord(0)->GetClass(), 2);  // 施工状況写真
  EXPECT_TRUE(l.data.IsRepresentative(0));
  EXPECT_EQ(m.representativeLabel, CString("代表写真"));
  // Three entries for two photos: a blank one comes first, then the two different locations.
  EXPECT_EQ(m.locations.GetSize(), 3);
  EXPECT_EQ(m.locations[0], CString());

  // Construction items from the index DTD; sub-groups one record each.
  EXPECT_GE(m.construction.GetItems().Find("工事名称"), 0);
  ASSERT_EQ(m.construction.SubGroupCount("工種-工法型式"), 2);
  CSubGroupRecord* second = m.construction.SubGroupAt("工種-工法型式", 1);
  int k = second->GetItems().Find("工法型式");
  EXPECT_EQ(second->GetValues().TextAt(second->GetItems().Find("工種")), CString("舗装"));
  // The 1 here is a repetition of 工法型式 inside the second record, not the number of the record.
  EXPECT_EQ(second->GetValues().TextAt(k, 1), CString("舗装B"));
  // A route whose first child is a survey point: route and point records.
  ASSERT_EQ(m.construction.SubGroupCount("水系-路線情報"), 1);
  CSubGroupRecord* route = m.construction.SubGroupAt("水系-路線情報", 0);
  // Survey points are stored below the route they belong to, so they are reached through the
  // route's record and not from the construction.
  ASSERT_EQ(route->PointRecordCount("測点情報"), 1);
  CSubGroupRecord* pt = route->PointRecordAt("測点情報", 0);
  EXPECT_EQ(pt->GetValues().TextAt(pt->GetItems().Find("起点側測点-n")), CString("10"));
  // Direct children of the document element repeat.
  int yobiItem = m.construction.GetItems().Find("予備");
  EXPECT_EQ(m.construction.GetValues().TextAt(yobiItem, 1), CString("R2"));
}

// This set has no usable index, which shows as format kind -1 and switches the current field
// tables off. The construction then comes from the block in PHOTO.XML.
TEST(DeliveryLoad, OldSetTakesConstructionFromPhotoXmlAndDecodesDrawingNames) {
  Delivery d;
  d.style = fixture::kOld;
  d.doctypeName = "PHOTO04.DTD";
  d.root = fixture::NewFolder("load-old");
  Photo p;
  p.file = "P0000001.JPG";
  p.title = "旧写真";
  p.flag = "1";
  // %30 is the code of the digit 0, so D%30000001.JPG decodes to D0000001.JPG. The empty title
  // makes the viewer fall back to the decoded file name.
  p.drawings = {{"D%30000001.JPG", ""}};
  fixture::Write(d, {p});
  // The picture is written under the decoded name, the one the path must lead to.
  fixture::WriteJpeg(d.photoFolder + "/DRA/D0000001.JPG", 8, 8, 0, 0, 0);
  Loaded l(d.photoXml);
  ASSERT_EQ(l.count, 1);
  CViewerModel& m = Model();
  EXPECT_EQ(m.formatKind, -1);
  EXPECT_FALSE(UsesCurrentFields());
  EXPECT_EQ(l.data.m_strTitle, CString("市道改良工事"));
  EXPECT_EQ(ItemNames(m.construction.GetItems()),
            (std::vector<CString>{"工事名称", "発注年度", "工事番号", "請負者名"}));
  CString title;
  EXPECT_EQ(l.data.GetDrawing(0, 0, title), CString((d.photoFolder + "/DRA\\D0000001.JPG").c_str()));
  EXPECT_EQ(title, CString("D0000001.JPG"));
  EXPECT_EQ(l.data.GetOrganiseFlag(0), CString("1"));
}

TEST(DeliveryLoad, AquorSetIsFormatKindThreeWithTheProgramsOwnDtd) {
  Delivery d;
  d.style = fixture::kAquor;
  d.root = fixture::NewFolder("load-aquor");
  fixture::Write(d, TwoPhotos());
  Loaded l(d.photoXml);
  ASSERT_EQ(l.count, 2);
  CViewerModel& m = Model();
  EXPECT_EQ(m.formatKind, 3);
  // One table holds both sections one after the other: entries 0 to 3 come from the first and
  // entries 4 to 45 from the second, which makes 46 in total.
  CXmlItemTable& items = m.indexInfo.GetItems();
  // Every item of both sections, in the declared order, also the unused ones.
  EXPECT_EQ(items.GetSize(), 4 + 42);
  EXPECT_EQ(items.TextAt(0), CString("ファイル種別"));
  EXPECT_EQ(items.TextAt(4), CString("作成年度"));
  EXPECT_EQ(items.TextAt(45), CString("市町村3"));
  EXPECT_EQ(m.indexInfo.GetValues().TextAt(items.Find("件名")), CString("ダム点検"));
}

// Each index file carries its own file name as 工事名称, so the title of the loaded set tells which
// file was read. INDEX_C.XML and INDEX_EC.XML exist in every case, so the choice between them must
// come from the DTD and not from what is present.
TEST(DeliveryLoad, IndexDtdCandidatesAndIndexFileChoice) {
  struct Case {
    // The order within a case is just the order of writing. INDE_C03.DTD alone gives kind 8 in the
    // test for the missing index XML, so kind 0 in the first case points to INDE_C02.DTD as the
    // candidate tried earlier.
    std::vector<std::string> dtds;
    bool jh;
    int kind;
    const char* index;  // the index file whose 工事名称 is read
  } cases[] = {
      {{"INDE_C03.DTD", "INDE_C02.DTD"}, false, 0, "INDEX_C.XML"},  // the earlier candidate wins
      {{"IND_EC03.DTD"}, false, 9, "INDEX_EC.XML"},
      {{"IND_EC03.DTD"}, true, 9, "PHOTO_JH.XML"},                  // always preferred
      {{"IND_MC01.DTD"}, false, 10, "INDEX_C.XML"},
  };
  for (const Case& c : cases) {
    Delivery d;
    d.root = fixture::NewFolder("load-kind");
    // The fixture's own index is left out, so that the files written below are the ones to choose
    // from.
    d.writeIndex = false;
    fixture::Write(d, TwoPhotos());
    for (const std::string& dtd : c.dtds)
      fixture::WriteText(d.root + "/" + dtd, "<!ELEMENT 工事件名等 (工事名称)>\r\n<!ELEMENT 工事名称 (#PCDATA)>\r\n");
    for (const char* f : {"INDEX_C.XML", "INDEX_EC.XML", "PHOTO_JH.XML"}) {
      if (std::string(f) == "PHOTO_JH.XML" && !c.jh) continue;
      fixture::WriteText(d.root + "/" + f, std::string("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<c><工事件名等><工事名称>") +
                                               f + "</工事名称></工事件名等></c>\r\n");
    }
    Loaded l(d.photoXml);
    EXPECT_EQ(Model().formatKind, c.kind) << c.index;
    EXPECT_EQ(l.data.m_strTitle, CString(c.index));
    // A set with PHOTO_JH.XML has a class list that is one shorter, so class numbers are not the
    // same across kinds of sets.
    EXPECT_EQ(Model().classes.size(), c.jh ? 8u : 9u);
  }
}

TEST(DeliveryLoad, SetsThatCannotBeReadSayWhy) {
  Delivery d;
  d.root = fixture::NewFolder("load-bad");
  fixture::Write(d, TwoPhotos());
  // The content is that of a good PHOTO.XML, so the refusal can only come from the file name.
  fixture::WriteText(d.photoFolder + "/PHOTO2.XML", fixture::PhotoXmlText(d, TwoPhotos()));
  // The elements are never closed, which makes the parser fail after the file has been opened.
  fixture::WriteText(d.root + "/BROKEN/PHOTO.XML", "<?xml version=\"1.0\"?><photodata><写真情報>");
  std::string before = Cwd();
  struct Case {
    std::string path;
    const char* message;
  } cases[] = {
      {d.photoFolder + "/MISSING/PHOTO.XML", "ファイルを開くことができません"},
      {d.photoFolder + "/PHOTO2.XML", "PHOTO.XMLファイルを指定してください。"},
      {d.root + "/BROKEN/PHOTO.XML", "XMLファイルの読込みに失敗しました。XMLファイルの内容を確認してください。"},
  };
  for (const Case& c : cases) {
    // A new object for each path brings a new hook, so the first message it shows belongs to this
    // load. The working directory must be back in place after a failed load too.
    Loaded l(c.path);
    EXPECT_EQ(l.count, 0) << c.path;
    ASSERT_FALSE(l.hook.Shown().empty()) << c.path;
    EXPECT_EQ(l.hook.Shown()[0].text, c.message);
    EXPECT_EQ(Cwd(), before);
  }
  // A lower-case name is still a PHOTO.XML.
  fixture::WriteText(d.photoFolder + "/photo.xml", fixture::PhotoXmlText(d, TwoPhotos()));
  Loaded lower(d.photoFolder + "/photo.xml");
  EXPECT_EQ(lower.count, 2);
}

// A photo set with its construction block, beside an index DTD but without
// the index XML: the construction comes from PHOTO.XML, without a message.
TEST(DeliveryLoad, ConstructionComesFromPhotoXmlWhenTheIndexXmlIsMissing) {
  Delivery d;
  d.style = fixture::kOld;
  d.doctypeName = "PHOTO04.DTD";
  d.root = fixture::NewFolder("load-noindexxml");
  Photo p;
  p.file = "P0000001.JPG";
  fixture::Write(d, {p});
  // The DTD alone decides the format kind, 8, while the values have to come from the construction
  // block of PHOTO.XML.
  fixture::WriteText(d.root + "/INDE_C03.DTD",
                     "<!ELEMENT 工事件名等 (発注年度,工事名称)>\r\n<!ELEMENT 発注年度 (#PCDATA)>\r\n"
                     "<!ELEMENT 工事名称 (#PCDATA)>\r\n");
  Loaded l(d.photoXml);
  ASSERT_EQ(l.count, 1);
  EXPECT_EQ(Model().formatKind, 8);
  // The text after the check is evaluated only if the check fails, when there is a first message
  // to print.
  EXPECT_TRUE(l.hook.Shown().empty()) << l.hook.Shown()[0].text;
  EXPECT_EQ(l.data.m_strTitle, CString("市道改良工事"));
}

// With the index left out, no construction name can be found. That is reported once as an error
// but does not stop the load: both photos are read and the title becomes a fixed substitute text.
TEST(DeliveryLoad, MissingConstructionNameIsReportedAndLoadingGoesOn) {
  Delivery d;
  d.root = fixture::NewFolder("load-noname");
  d.writeIndex = false;
  fixture::Write(d, TwoPhotos());
  Loaded l(d.photoXml);
  EXPECT_EQ(l.count, 2);
  ASSERT_EQ(l.hook.Shown().size(), 1u);
  EXPECT_EQ(l.hook.Shown()[0].text, "INDEX_C.XMLまたはPHOTO.XMLから工事情報を取得できませんでした。");
  EXPECT_EQ(l.hook.Shown()[0].icon, (UINT)MB_ICONERROR);
  EXPECT_EQ(l.data.m_strTitle, CString("不明工事"));
}

TEST(DeliveryLoad, NamesLeavingTheSetCountAsMissing) {
  Delivery d;
  d.root = fixture::NewFolder("load-escape");
  // Seen from the PHOTO folder this name leads to OUTSIDE.DTD in the set's root, which is written
  // below. Because the file really exists, the missing item and the empty DTD path show that the
  // name itself was refused.
  d.doctypeName = "../OUTSIDE.DTD";
  Photo a;
  a.file = "..\\..\\secret.jpg";
  a.writeFile = false;
  // Three ways out of the folder are tried: a step to the parent, an absolute path and a drive
  // letter.
  a.drawings = {{"..\\D.JPG", "外", false}, {"/etc/passwd", "絶対", false}, {"C:\\x.jpg", "ドライブ", false}};
  Photo b;
  // This picture is not written either, yet its path must come back filled. The decision is made
  // on the name and not on whether the file exists.
  b.file = "sub\\P2.JPG";
  b.writeFile = false;
  fixture::Write(d, {a, b});
  // The outside DTD exists and declares more items than the XML uses.
  fixture::WriteText(d.root + "/OUTSIDE.DTD",
                     "<!ELEMENT 写真情報 (外部項目)>\r\n<!ELEMENT 外部項目 (#PCDATA)>\r\n");
  Loaded l(d.photoXml);
  ASSERT_EQ(l.count, 2);
  // Find gives a negative number for an item that the table does not hold.
  EXPECT_LT(Model().photoItems.Find("外部項目"), 0);
  EXPECT_TRUE(l.data.m_strDtdPath.IsEmpty());
  EXPECT_EQ(l.data.GetPhotoPath(0, IDS_PHOTO_FILE), CString());
  CString title;
  for (int i = 0; i < 3; ++i) EXPECT_EQ(l.data.GetDrawing(0, i, title), CString()) << i;
  // A name inside a sub-folder of PIC stays allowed.
  EXPECT_FALSE(l.data.GetPhotoPath(1, IDS_PHOTO_FILE).IsEmpty());
}

// A part that is exactly two dots is refused wherever it stands, even in a\..\b, which would end
// inside the folder, while ..a.jpg passes because the dots only begin a name. A leading separator
// of either kind, a colon at any place and the empty name are refused. 表 is in the list because
// its second byte in Shift_JIS equals a backslash and must not be taken for a separator.
TEST(DeliveryLoad, ConfinedNames) {
  struct Case {
    const char* name;
    bool ok;
  } cases[] = {{"P0000001.JPG", true}, {"a\\b.jpg", true}, {"..a.jpg", true}, {"表\\示.jpg", true},
               {"", false},            {"..", false},      {"a\\..\\b", false}, {"../b", false},
               {"\\b", false},         {"/b", false},      {"C:b", false},      {"a:b", false}};
  for (const Case& c : cases) EXPECT_EQ(IsConfinedName(c.name) != 0, c.ok) << c.name;
}

TEST(DeliveryLoad, DtdDeclarationsAreSearchedFromTheCurrentLine) {
  // A name that is part of a longer one takes the first matching line; a
  // choice adds nothing; a declaration that names itself ends.
  std::string dtd =
      "<!ELEMENT 情報 (市町村1,選択,自己)>\r\n"
      "<!ELEMENT 市町村10 (#PCDATA)>\r\n"
      "<!ELEMENT 市町村1 (#PCDATA)>\r\n"
      "<!ELEMENT 選択 (甲|乙)>\r\n"
      "<!ELEMENT 甲 (#PCDATA)>\r\n"
      "<!ELEMENT 自己 (自己, 終端)>\r\n"
      "<!ELEMENT 終端 (#PCDATA)>\r\n";
  std::string path = fixture::NewFolder("dtd") + "/T.DTD";
  fixture::WriteText(path, dtd);
  CBasicInfoGroup g;
  CDtdFile f;
  ASSERT_TRUE(f.Open(path.c_str()));
  // The search for 市町村1 meets the line of 市町村10 first, as that text contains the name, but the
  // item keeps the name that was asked for. 選択 is a choice, so 甲 is not added. 自己 lists itself,
  // and the reading must still end with 終端 added once.
  g.ReadDtdFile(f, "情報");
  std::vector<CString> names = ItemNames(g.m_items);
  ASSERT_GE(names.size(), 2u);
  EXPECT_EQ(names[0], CString("市町村1"));
  EXPECT_EQ(std::count(names.begin(), names.end(), CString("甲")), 0);
  EXPECT_EQ(std::count(names.begin(), names.end(), CString("終端")), 1);

  // Line ends: CR LF, LF and CR all end lines of a DTD file.
  fixture::WriteText(path, "<!ELEMENT 情報 (a,\nb)>\r<!ELEMENT a (#PCDATA)>\n<!ELEMENT b (#PCDATA)>");
  CBasicInfoGroup g2;
  // The same file object is opened again, and the search must start from the top of the new text.
  // The element list of 情報 runs across a line end, and the last declaration has none after it.
  ASSERT_TRUE(f.Open(path.c_str()));
  g2.ReadDtdFile(f, "情報");
  EXPECT_EQ(ItemNames(g2.m_items), (std::vector<CString>{"a", "b"}));
}

TEST(DeliveryModel, ItemTablesAndRequirementMarks) {
  CXmlItemTable t;
  // Setting repetition 1 of entry 2 gives that entry two repetitions. Entries 0 and 1 were never
  // set but count as one blank each, so the total is 1 + 1 + 2 = 4.
  t.Set(2, 1, "x");  // entries 0 and 1 stay missing
  EXPECT_EQ(t.Count(0), 1);
  EXPECT_EQ(t.Total(), 1 + 1 + 2);
  EXPECT_EQ(t.TextAt(0), CString());

  // Duplicate names in the index table: the first row answers.
  EXPECT_EQ(IndexFields.Find("写真フォルダ名"), 9);
  // The row counts are fixed here, so adding or removing a row in one of these tables has to be
  // matched in this test.
  EXPECT_EQ(IndexFields.Count(), 69);
  EXPECT_EQ(PhotoFields.Count(), 23);
  EXPECT_EQ(OldPhotoFields.Count(), 35);
  EXPECT_EQ(OldHeaderFields.Count(), 24);
  // The mark depends on the format kind as well as on the item: 西側境界座標経度 is ◎ for kind 9 and ○ for
  // kind 10. An item that the table does not know gets an empty mark.
  struct Case {
    int kind;
    const CFieldDefTable* table;
    const char* item;
    const char* mark;
  } cases[] = {
      {9, &IndexFields, "西側境界座標経度", "◎"}, {10, &IndexFields, "西側境界座標経度", "○"},
      {10, &IndexFields, "施設名称", "◎"},        {10, &IndexFields, "測地系", "○"},
      {0, &IndexFields, "測地系", "◎"},           {8, &DrawingFields, "参考図ファイル名", "◎"},
      {-1, &DrawingFields, "参考図ファイル名", "○"}, {-1, &OldPhotoFields, "参考図1", "○"},
      {-1, &OldPhotoFields, "不明な項目", ""},
  };
  // MarkOf takes the kind from the shared model, so the old value is kept and put back for the
  // tests that follow. The checks in the loop are not fatal, which means the restoring line is
  // reached even when one fails.
  int saved = Model().formatKind;
  for (const Case& c : cases) {
    Model().formatKind = c.kind;
    EXPECT_EQ(c.table->MarkOf(c.item), CString(c.mark)) << c.item << " kind " << c.kind;
  }
  Model().formatKind = saved;
}

TEST(DeliveryModel, PhotoClassesFromTheStandardOrFromTheData) {
  Delivery d;
  d.root = fixture::NewFolder("classes");
  Photo a, b, c;
  a.file = "A.JPG";
  a.kubun = "品質管理写真";
  b.file = "B.JPG";
  b.kubun = "";
  c.file = "C.JPG";
  c.kubun = "独自区分";
  fixture::Write(d, {a, b, c});
  {
    // The inner block ends the life of this object and its hook before the second hook is created
    // below.
    Loaded l(d.photoXml);
    // The class number is the position in the standard's list, which has 9 entries for this set,
    // so the unknown value lands at 8.
    EXPECT_EQ(GetPhotoRecord(0)->GetClass(), 5);
    EXPECT_EQ(GetPhotoRecord(1)->GetClass(), 0);   // empty: 全体
    EXPECT_EQ(GetPhotoRecord(2)->GetClass(), 8);   // unknown: the last class
  }
  // This load calls ReadDeliverySet directly, because Loaded would switch the setting off again.
  // The class values of the previous load are cleared so that the list is built from these photos
  // alone.
  Model().classesFromData = TRUE;
  CDeliveryData data;
  AfxTestHook hook;
  Model().classValues.RemoveAll();
  ASSERT_EQ(ReadDeliverySet(data, d.photoXml.c_str(), nullptr), 3);
  CViewerModel& m = Model();
  ASSERT_EQ(m.classes.size(), 4u);  // 全体 and the three values in the order seen
  EXPECT_EQ(m.classes[2].name, CString());
  // The empty value is now a class of its own: the list is 全体, 品質管理写真, the blank and 独自区分. The
  // same photo that was in class 0 above is therefore in class 2.
  EXPECT_EQ(GetPhotoRecord(1)->GetClass(), 2);
  EXPECT_EQ(m.classes[3].label, CString("独自区分"));
  m.classesFromData = FALSE;
}

TEST(DeliveryModel, PhotosWithoutAClassItemAddTheBlankClass) {
  Delivery d;
  d.root = fixture::NewFolder("noclass");
  d.style = fixture::kOld;
  d.doctypeName = "";
  // This second photo has no 写真区分 element at all, unlike a photo whose element is empty. It must
  // still find a class, and the blank one is added at the end of the list for it.
  d.extraPhotoXml = "<写真情報><シリアル番号>9</シリアル番号><写真ファイル名>Z.JPG</写真ファイル名></写真情報>\r\n";
  Photo a;
  a.file = "A.JPG";
  fixture::Write(d, {a});
  Model().classesFromData = TRUE;
  Model().classValues.RemoveAll();
  CDeliveryData data;
  AfxTestHook hook;
  ASSERT_EQ(ReadDeliverySet(data, d.photoXml.c_str(), nullptr), 2);
  EXPECT_EQ(Model().classes.back().label, CString("（ 空　白 ）"));
  Model().classesFromData = FALSE;
}

// The mark is compared as text and not as a number: "01" has the value one but does not make a key
// photo.
TEST(DeliveryModel, IsRepresentativeOnlyForExactlyOne) {
  Delivery d;
  d.root = fixture::NewFolder("daihyo");
  Photo a, b;
  a.file = "A.JPG";
  a.daihyo = "01";
  b.file = "B.JPG";
  b.daihyo = "1";
  fixture::Write(d, {a, b});
  Loaded l(d.photoXml);
  EXPECT_FALSE(l.data.IsRepresentative(0));
  EXPECT_TRUE(l.data.IsRepresentative(1));
}
