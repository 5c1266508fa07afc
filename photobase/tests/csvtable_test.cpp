// Data set table files: what a writer puts into the file, what a reader
// makes of crafted files, and rows copied to and from the database.
#include "AlbumConvert.h"
#include "CsvTableFile.h"
#include "Recset.h"
#include "xfertest.h"

using namespace xfertest;

namespace {

const char kSchema[] =
    "[T]\r\nColNameHeader=True\r\nCharacterSet=OEM\r\nFormat=CSVDelimited\r\n"
    "Col1=ID INTEGER\r\nCol2=NAME CHAR Width 64\r\nCol3=NOTE LONGCHAR\r\nCol4=RAW float\r\n";

class CsvFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = fs::temp_directory_path() / dbms_testing::UniqueName("nxcsv");
        fs::create_directories(m_dir);
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }
    std::string Path(const char* name) { return Win(m_dir / name); }
    fs::path m_dir;
};

}  // namespace

// Values go through the file and come back as they were; line breaks come
// back as CR LF; the file holds the quoting and line ends readers rely on.
TEST_F(CsvFolder, ValuesRoundTrip)
{
    struct Case {
        const char* id;
        const char* name;
        const char* note;
        const char* line;   // the row as the file holds it (CR LF line ends)
        const char* back;   // NOTE as read back
    } cases[] = {
        {"1", "a\"b", "x", "1,\"a\"\"b\",\"x\",", "x"},
        {"2", "A", "L1\r\nL2", "2,\"A\",\"L1\r\r\nL2\",", "L1\r\nL2"},
        {"3", "B", "L1\nL2", "3,\"B\",\"L1\r\r\nL2\",", "L1\r\nL2"},
        {"", "", "tail", ",,\"tail\",", "tail"},
        {"5", "  padded  ", "", "5,\"  padded  \",,", ""},
    };
    WriteFile(m_dir / "schema.ini", kSchema);
    WriteFile(m_dir / "T", "\"ID\",\"NAME\",\"NOTE\",\"RAW\"\r\n");
    {
        CCsvTableFile out;
        ASSERT_EQ(out.Open(Path("T").c_str()), 1);
        EXPECT_TRUE(out.IsEOF());
        for (const Case& c : cases) {
            out.AddNew();
            CString id = c.id, name = c.name, note = c.note;
            EXPECT_EQ(out.SetField("ID", id), 1);
            EXPECT_EQ(out.SetField("NAME", name), 1);
            EXPECT_EQ(out.SetField("NOTE", note), 1);
            EXPECT_EQ(out.SetField("RAW", name), 0);   // a column without a known word takes nothing
        }
        out.Close();
    }
    std::string expected = "\"ID\",\"NAME\",\"NOTE\",\"RAW\"\r\n";
    for (const Case& c : cases) expected += std::string(c.line) + "\r\n";
    EXPECT_EQ(ReadFile(m_dir / "T"), expected);

    CCsvTableFile in;
    in.m_nOpenFlags = CFile::modeRead;
    ASSERT_EQ(in.Open(Path("T").c_str()), 1);
    EXPECT_EQ(in.GetRecordCount(), 5);   // rows over several lines count once
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        ASSERT_FALSE(in.IsEOF());
        CString name, note;
        int id = -1;
        EXPECT_EQ(in.GetField("ID", id), 1);
        EXPECT_EQ(id, atoi(c.id));
        in.GetField("NAME", name);
        in.GetField("NOTE", note);
        EXPECT_STREQ(name, c.name);
        EXPECT_STREQ(note, c.back);
        in.MoveNext();
    }
    EXPECT_TRUE(in.IsEOF());
    EXPECT_EQ(in.MoveNext(), -1);
}

// Files as other programs or older versions left them.
TEST_F(CsvFolder, CraftedFiles)
{
    WriteFile(m_dir / "schema.ini",
              std::string(kSchema) +
                  "[GAP]\r\nColNameHeader=True\r\nCharacterSet=OEM\r\nFormat=CSVDelimited\r\n"
                  "Col1=A Char\r\nCol3=C Char\r\n"
                  "[U]\r\nx\r\nx\r\nx\r\nCol1=N integer\r\nCol2=S  Char\r\n");
    struct Case {
        const char* file;
        const char* body;
        int open;
        int count;
        std::vector<std::string> first;   // ID, NAME, NOTE of the first row
    } cases[] = {
        {"T", "\"ID\",\"NAME\",\"NOTE\",\"RAW\"\r\n", 1, 0, {}},
        {"T", "", 0, -1, {}},
        // More fields than columns: the first ones stay.
        {"T", "h\r\n7,\"n\",\"o\",1.5,extra,more\r\n", 1, 1, {"7", "n", "o"}},
        // Unquoted fields lose leading blanks and keep trailing ones;
        // text after a closing quote is dropped.
        {"T", "h\r\n  8 ,\"q\"junk,  z  \r\n", 1, 1, {"8 ", "q", "z  "}},
        // A quote that never closes runs to the end of the row.
        {"T", "h\r\n9,\"open, still\r\n", 1, 1, {"9", "open, still", ""}},
        {"GAP", "h\r\n\"a\",\"b\",\"c\"\r\n", 1, 1, {}},
        {"NONE", "h\r\n1\r\n", 0, -1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + ":" + c.body);
        WriteFile(m_dir / c.file, c.body);
        CCsvTableFile f;
        f.m_nOpenFlags = CFile::modeRead;
        ASSERT_EQ(f.Open(Path(c.file).c_str()), c.open);
        EXPECT_EQ(f.GetRecordCount(), c.count);
        if (!c.open) continue;
        if (std::string(c.file) == "GAP") {
            EXPECT_EQ(f.GetFieldCount(), 1);   // the columns stop at the gap
        }
        if (c.first.empty()) continue;
        const char* cols[] = {"ID", "NAME", "NOTE"};
        for (int i = 0; i < 3; ++i) {
            CString v;
            f.GetField(cols[i], v);
            EXPECT_STREQ(v, c.first[i].c_str()) << cols[i];
        }
    }

    // Names compare exactly, type words without regard to case.
    WriteFile(m_dir / "U", "h\r\n12,\"s\"\r\n");
    CCsvTableFile u;
    u.m_nOpenFlags = CFile::modeRead;
    ASSERT_EQ(u.Open(Path("U").c_str()), 1);
    EXPECT_EQ(u.GetFieldIndex("n"), -1);
    EXPECT_EQ(u.GetFieldType("N"), CSV_TYPE_INTEGER);
    EXPECT_EQ(u.GetFieldType("S"), CSV_TYPE_NONE);   // two blanks: the word is empty
    int n = -5;
    CString text;
    EXPECT_EQ(u.GetField("N", text), 1);
    EXPECT_STREQ(text, "12");
    EXPECT_EQ(u.GetField("S", n), 0);
    EXPECT_EQ(n, -5);
}

// Without schema.ini the reader says so and opens nothing.
TEST_F(CsvFolder, MissingSchemaIsReported)
{
    AfxTestHook hook;
    WriteFile(m_dir / "T", "h\r\n1\r\n");
    CCsvTableFile f;
    f.m_nOpenFlags = CFile::modeRead;
    EXPECT_EQ(f.Open(Path("T").c_str()), 0);
    ASSERT_EQ(hook.Shown().size(), 1u);
    EXPECT_EQ(hook.Shown()[0].text, "処理データの中にschema.iniファイルが見つかりません。");
    EXPECT_EQ(hook.Shown()[0].icon, (UINT)MB_ICONERROR);
}

class CsvRecsetTest : public XferTest {};

// Rows copied from the database and back: NULL integers stay NULL, long
// binary data end at their first zero byte, and an older data set's column
// lands in the field that replaced it.
TEST_P(CsvRecsetTest, RowsToAndFromTheDatabase)
{
    Exec("INSERT INTO CONSTRUCTION (CON_RECNO, ENT_RECNO, 工事名称, CON_USER) VALUES (7, 1, '工事 \"七\"', NULL)");
    fs::path dir = m_out;
    WriteFile(dir / "schema.ini",
              "[CONSTRUCTION]\r\nColNameHeader=True\r\nCharacterSet=OEM\r\nFormat=CSVDelimited\r\n"
              "Col1=CON_RECNO INTEGER\r\nCol2=ENT_RECNO INTEGER\r\nCol3=工事名称 CHAR Width 128\r\n"
              "Col4=CON_USER INTEGER\r\nCol5=工事箇所 CHAR Width 128\r\n"
              "[PICTURE]\r\nColNameHeader=True\r\nCharacterSet=OEM\r\nFormat=CSVDelimited\r\n"
              "Col1=PIC_RECNO INTEGER\r\nCol2=PIC_IMAGE longbinary\r\n");
    WriteFile(dir / "CONSTRUCTION", "h\r\n");
    {
        CRecset rs(&db);
        rs.m_strFilter = "CON_RECNO = 7";
        ASSERT_TRUE(rs.Open("SELECT * FROM CONSTRUCTION"));
        CCsvTableFile out;
        ASSERT_EQ(out.Open(Win(dir / "CONSTRUCTION").c_str()), 1);
        const char* names[] = {"CON_RECNO", "ENT_RECNO", "工事名称", "CON_USER", NULL};
        out.AddNew();
        out.CopyFromRecset(&rs, names);
        CString place = "旧箇所";
        out.SetField("工事箇所", place);
        out.Close();
    }
    EXPECT_EQ(Lines(dir / "CONSTRUCTION")[1], "7,1,\"工事 \"\"七\"\"\",,\"旧箇所\"");

    Exec("INSERT INTO CONSTRUCTION (CON_RECNO, ENT_RECNO, CON_USER) VALUES (8, 1, 5)");
    {
        CCsvTableFile in;
        in.m_nOpenFlags = CFile::modeRead;
        ASSERT_EQ(in.Open(Win(dir / "CONSTRUCTION").c_str()), 1);
        CRecset rs(&db);
        rs.m_strFilter = "CON_RECNO = 8";
        ASSERT_TRUE(rs.Open("SELECT * FROM CONSTRUCTION"));
        const char* names[] = {"工事名称", "CON_USER", "工事箇所", NULL};
        in.CopyToRecset(&rs, names);
        rs.RClose();
    }
    EXPECT_EQ(Q("SELECT COALESCE(CAST(CON_USER AS VARCHAR(9)), 'NULL') FROM CONSTRUCTION WHERE CON_RECNO = 8"), "NULL");
    EXPECT_EQ(Q("SELECT 住所1 FROM CONSTRUCTION WHERE CON_RECNO = 8"), "旧箇所");

    // Long binary data: written up to the first zero byte, read back with
    // one zero byte after them.
    WriteFile(dir / "PICTURE", "h\r\n");
    Exec("INSERT INTO PICTURE (PIC_RECNO, CON_RECNO) VALUES (3, 7)");
    {
        CRecset rs(&db);
        rs.m_strFilter = "PIC_RECNO = 3";
        ASSERT_TRUE(rs.Open("SELECT * FROM PICTURE"));
        CByteArray bytes;
        for (char c : std::string("AB\0CD", 5)) bytes.Add((BYTE)c);
        rs.SetField("PIC_IMAGE", bytes);
        rs.RClose();
        ASSERT_TRUE(rs.Open("SELECT * FROM PICTURE"));
        CCsvTableFile out;
        ASSERT_EQ(out.Open(Win(dir / "PICTURE").c_str()), 1);
        const char* names[] = {"PIC_RECNO", "PIC_IMAGE", NULL};
        out.AddNew();
        out.CopyFromRecset(&rs, names);
        out.Close();
    }
    EXPECT_EQ(Lines(dir / "PICTURE")[1], "3,\"AB\"");
    {
        CCsvTableFile in;
        in.m_nOpenFlags = CFile::modeRead;
        ASSERT_EQ(in.Open(Win(dir / "PICTURE").c_str()), 1);
        CRecset rs(&db);
        rs.m_strFilter = "PIC_RECNO = 3";
        ASSERT_TRUE(rs.Open("SELECT * FROM PICTURE"));
        const char* names[] = {"PIC_IMAGE", NULL};
        in.CopyToRecset(&rs, names);
        rs.RClose();
        ASSERT_TRUE(rs.Open("SELECT * FROM PICTURE"));
        CByteArray back;
        rs.GetField("PIC_IMAGE", back);
        EXPECT_EQ(std::string((const char*)back.GetData(), back.GetSize()), std::string("AB\0", 3));
    }
}

INSTANTIATE_ON_BOTH_ENGINES(CsvRecsetTest);

// The album converter replaces the photo keys the map names, in photo and
// text objects alike, keeps everything else byte for byte, and leaves a
// file of another version or a damaged one as it is.
TEST_F(CsvFolder, AlbumConverterRewritesPhotoKeys)
{
    const CString a = "11111111-2222-3333-4444-555555555555", b = "b-short";
    std::string before = AlbumBytes({a, b});
    fs::path file = m_dir / "ALB00001.HLX";
    WriteFile(file, before);
    CMapStringToString map;
    map.SetAt(a, "new-and-longer-than-before-0123456789-abcdef");
    CAlbumConvert convert;
    convert.InitConvert();
    std::string path = Win(file);
    EXPECT_EQ(convert.ConvertAlbum(path.c_str(), path.c_str(), 5, &map), 1);
    EXPECT_EQ(convert.m_nReplaced, 2);
    std::string after = ReadFile(file);
    EXPECT_EQ(AlbumKeys(after), (std::vector<std::string>{"new-and-longer-than-before-0123456789-abcdef",
                                                           "new-and-longer-than-before-0123456789-abcdef", "b-short",
                                                           "b-short"}));
    EXPECT_EQ(after.substr(8, 4), std::string("\x05\0\0\0", 4));   // the owner category
    EXPECT_EQ(after.size(), before.size() + 2 * (44 - 36));

    struct Case {
        const char* name;
        std::string bytes;
        int result;
    } cases[] = {
        {"older", std::string("\x0CNorvixVer6.0", 13) + std::string(20, '\0'), 2},
        {"cut", before.substr(0, before.size() - 30), 0},
        {"unknown object", [&] {
             std::string s = before;
             s[50 + 4] = 9;   // the first object's type code
             return s;
         }(), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(file, c.bytes);
        EXPECT_EQ(convert.ConvertAlbum(path.c_str(), path.c_str(), 5, &map), c.result);
        EXPECT_EQ(ReadFile(file), c.bytes);
    }
}

// The report of a failed file operation: the text alone without an error,
// with the system's words for a known one, with the number for another.
TEST(ShowLastErrorMsg, TextAndSystemWords)
{
    struct Case {
        DWORD error;
        const char* expected;
    } cases[] = {
        {0, "フォルダの作成に失敗しました。"},
        {ERROR_FILE_NOT_FOUND, "フォルダの作成に失敗しました。\n\n指定されたファイルが見つかりません。"},
        {0x7A1234, "フォルダの作成に失敗しました。\n(8000052)"},
    };
    for (const Case& c : cases) {
        AfxTestHook hook;
        SetLastError(c.error);
        ShowLastErrorMsg("フォルダの作成に失敗しました。");
        ASSERT_EQ(hook.Shown().size(), 1u);
        EXPECT_EQ(hook.Shown()[0].text, c.expected);
        EXPECT_EQ(hook.Shown()[0].type & 0xF, (UINT)MB_OK);
    }
    AfxTestHook hook;
    SetLastError(ERROR_ACCESS_DENIED);
    ShowLastErrorMsgF("%s を\n%s にコピーできませんでした。", "a.TPL", "b");
    ASSERT_EQ(hook.Shown().size(), 1u);
    EXPECT_EQ(hook.Shown()[0].text.find("a.TPL を\nb にコピーできませんでした。\n\n"), 0u);
}
