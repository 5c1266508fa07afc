// Whole-folder import of a delivery into a new construction.
#include <ReadXml.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <iterator>
#include <memory>

#include "ImportTestModule.h"

namespace fs = std::filesystem;

namespace {

std::string MeetXml(int records, int files) {
  std::string body = "<meetdata>";
  for (int r = 0; r < records; ++r) {
    body += "<打合せ簿情報><打合せ簿名称>協議" + std::to_string(r) + "</打合せ簿名称>";
    for (int f = 0; f < files; ++f)
      body += "<オリジナルファイル情報><打合せ簿オリジナルファイル名>M" + std::to_string(r) + "_" + std::to_string(f) +
              ".PDF</打合せ簿オリジナルファイル名></オリジナルファイル情報>";
    body += "</打合せ簿情報>";
  }
  return Xml(body + "</meetdata>");
}

}  // namespace

// The files differ in content, so a copy that landed under the wrong name shows up. The second
// drawing has no 図面名 but two 予備 entries, which the numbering checks use.
void MakeDelivery(const std::string& d) {
  Put(d + "/DRAWINGS/DRAWINGS.XML",
      Xml("<drawingsdata><図面情報><図面名>平面図</図面名><図面ファイル名>D0PL001Z.P21</図面ファイル名></図面情報>"
          "<図面情報><図面ファイル名>D0PL002Z.P21</図面ファイル名><その他><予備>a</予備><予備>b</予備></その他>"
          "</図面情報></drawingsdata>"));
  Put(d + "/DRAWINGS/D0PL001Z.P21", "p21-one");
  Put(d + "/DRAWINGS/D0PL002Z.P21", "p21-two");
  // Only SPEC01 has six characters before the extension; SPEC1 has five and ASPEC01 seven, so one
  // of the three is to be imported.
  for (const char* name : {"SPEC01.PDF", "SPEC1.PDF", "ASPEC01.PDF"}) Put(d + "/DRAWINGS/SPEC/" + name, name);
  Put(d + "/MEET/MEET.XML", MeetXml(10, 3));
  for (int r = 0; r < 10; ++r)
    for (int f = 0; f < 3; ++f) {
      std::string name = "M" + std::to_string(r) + "_" + std::to_string(f) + ".PDF";
      Put(d + "/MEET/ORG/" + name, "meet " + name);
    }
  Put(d + "/PLAN/PLAN.XML",
      Xml("<plandata><施工計画書情報><施工計画書名称>計画</施工計画書名称><オリジナルファイル情報>"
          "<施工計画書オリジナルファイル名>P.DOC</施工計画書オリジナルファイル名></オリジナルファイル情報>"
          "</施工計画書情報></plandata>"));
  Put(d + "/PLAN/ORG/P.DOC", "plan");
  Put(d + "/DRAWINGF/DRAWINGF.XML",
      Xml("<drawingfdata><図面情報><図面ファイル名>D0PL009Z.P21</図面ファイル名></図面情報></drawingfdata>"));
  Put(d + "/DRAWINGF/D0PL009Z.P21", "final");
  // One name built like a drawing name and one that is not, for the two ways a file beside the
  // completion drawings is described.
  Put(d + "/DRAWINGF/OTHRS/D0PL003Z.P21", "beside");
  Put(d + "/DRAWINGF/OTHRS/readme.txt", "readme");
  Put(d + "/OTHRS/OTHRS.XML",
      Xml("<othrsdata><その他資料情報><資料名>写真</資料名><オリジナルファイル情報><オリジナルファイル名>O.JPG"
          "</オリジナルファイル名></オリジナルファイル情報></その他資料情報></othrsdata>"));
  Put(d + "/OTHRS/ORG/O.JPG", "jpeg");
}

namespace {

CNodeOb* Binder(CNodeOb* pTree, const char* data) { return CInXml::GetDataNode(pTree, data); }

// Runs an import that must not wait on the FIFOs given; should it wait,
// each FIFO is opened for writing and closed, which ends the wait.
bool EndsWithoutWaiting(const std::function<void()>& run, const std::vector<std::string>& fifos) {
  // launch::async forces a separate thread. The future's destructor waits for that thread, so a
  // blocked import has to be released below before this function can return false.
  auto done = std::async(std::launch::async, run);
  if (done.wait_for(std::chrono::seconds(5)) == std::future_status::ready) return true;
  while (done.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready)
    for (const std::string& f : fifos) {
      // With O_NONBLOCK, opening a FIFO for writing fails while nobody has it open for reading, so
      // this succeeds only where the import is waiting. Closing it again gives the reader an end
      // of file. The loop repeats because the import may go on to block at the next FIFO.
      int fd = open(f.c_str(), O_WRONLY | O_NONBLOCK);
      if (fd >= 0) close(fd);
    }
  return false;
}

}  // namespace

// FIFOs where the binders name files (meeting records, plans, other
// documents, drawings): the import goes on without waiting for a writer,
// copies none of them and every regular file beside them.
TEST_F(ImportTest, WholeFolderImportNeverWaitsOnAFifoTheBindersName) {
  MakeDelivery(dlv_);
  std::vector<std::string> fifos;
  // M0_0.PDF and D0PL002Z.P21 have regular neighbours in the same folders, which the last two
  // checks look for; P.DOC and O.JPG are the only files of their binders.
  for (const char* f : {"/MEET/ORG/M0_0.PDF", "/PLAN/ORG/P.DOC", "/OTHRS/ORG/O.JPG", "/DRAWINGS/D0PL002Z.P21"}) {
    fifos.push_back(dlv_ + f);
    // MakeDelivery left a regular file here, and mkfifo fails on a path that exists.
    fs::remove(fifos.back());
    ASSERT_EQ(0, mkfifo(fifos.back().c_str(), 0600));
  }
  CTestInXml in(12, "TERRAK", Suite(data_));
  ASSERT_EQ(1, in.Init());
  ASSERT_EQ(1, in.ChkStructure(Suite(dlv_)));
  ASSERT_EQ(1, in.CreateDir());
  // Written from the other thread, but read only after EndsWithoutWaiting has returned, which it
  // does once the import is finished.
  int result = -1;
  ASSERT_TRUE(EndsWithoutWaiting([&] { result = in.ImportStart(Suite(dlv_), nullptr, 0); }, fifos))
      << "the import waited on a FIFO";
  in.FinishCopies();
  EXPECT_EQ(1, result);
  // A regular file under one of the four names counts as a failure too: it would be a copy made by
  // reading the FIFO.
  for (const auto& e : fs::recursive_directory_iterator(Con(12)))
    EXPECT_FALSE(e.is_fifo() || (e.is_regular_file() && (e.path().filename() == "M0_0.PDF" ||
                                                          e.path().filename() == "P.DOC" ||
                                                          e.path().filename() == "O.JPG" ||
                                                          e.path().filename() == "D0PL002Z.P21")))
        << e.path();
  EXPECT_EQ("meet M0_1.PDF", Get(Con(12) + "/MEET/00000/M0_1.PDF"));
  EXPECT_EQ("p21-one", Get(Con(12) + "/DRAWINGS/D0PL001Z.P21"));
}

TEST_F(ImportTest, WholeFolderImportBuildsTheBindersAndCopiesEveryFile) {
  MakeDelivery(dlv_);
  CTestInXml in(12, "TERRAK", Suite(data_));
  ProgressLog log;
  ASSERT_EQ(1, in.Init());
  ASSERT_EQ(1, in.ChkStructure(Suite(dlv_)));
  ASSERT_EQ(1, in.CreateDir());
  // The log's address travels through a long, which is as wide as a pointer on 64-bit Linux, and
  // RecordProgress casts it back, so the log has to live until the import returns.
  ASSERT_EQ(1, in.ImportStart(Suite(dlv_), RecordProgress, reinterpret_cast<long>(&log)));

  // The data tree file is well formed and reads back to the same binders.
  std::string tree = Con(12) + "/Dlv00012.dlv";
  ASSERT_TRUE(Exists(tree));
  EXPECT_EQ(0, Sh("xmllint --noout '" + tree + "'"));
  CReadXml reader;
  ASSERT_EQ(1, reader.ReadFileSax(Suite(tree), false));
  CNodeOb* pTree = reader.GetObTree();

  // Drawings: attributes of the drawing name, numbering, files byte-equal.
  std::vector<CNodeOb*> draws = Kids(Binder(pTree, "drawings"), "図面情報");
  ASSERT_EQ(2u, draws.size());
  EXPECT_EQ("binder", AttOf(Binder(pTree, "drawings"), "item_type"));
  // D0PL001Z splits into D for ライフサイクル, 0 for 整理番号, PL for 図面種類, 001 for the drawing number and Z
  // for 改定履歴.
  CNodeOb* pName = draws[0]->GetChild("図面ファイル名");
  EXPECT_EQ("D", AttOf(pName, "ライフサイクル"));
  EXPECT_EQ("0", AttOf(pName, "整理番号"));
  EXPECT_EQ("PL", AttOf(pName, "図面種類"));
  EXPECT_EQ("Z", AttOf(pName, "改定履歴"));
  EXPECT_EQ("file", AttOf(draws[0], "item_type"));
  EXPECT_EQ("documents\\Dlv00012\\DRAWINGS\\D0PL001Z.P21", TextAt(draws[0], "file_path"));
  // The no attribute counts equally named siblings from 1, for drawings here and for the 予備
  // entries below.
  EXPECT_EQ("2", AttOf(draws[1], "no"));
  std::vector<CNodeOb*> spares = Kids(draws[1]->GetChild("その他"), "予備");
  ASSERT_EQ(2u, spares.size());
  EXPECT_EQ("2", AttOf(spares[1], "no"));
  EXPECT_EQ("p21-one", Get(Con(12) + "/DRAWINGS/D0PL001Z.P21"));

  // 特記仕様書 files: only six-character names holding "SPEC".
  std::vector<CNodeOb*> specs = Kids(Binder(pTree, "spec"), "図面情報");
  ASSERT_EQ(1u, specs.size());
  EXPECT_EQ("documents\\Dlv00012\\SPEC\\SPEC01.PDF", TextAt(specs[0], "file_path"));
  EXPECT_FALSE(Exists(Con(12) + "/SPEC/SPEC1.PDF"));
  EXPECT_FALSE(Exists(Con(12) + "/SPEC/ASPEC01.PDF"));

  // Meeting records: a folder per record, 30 files in every report.
  std::vector<CNodeOb*> meets = Kids(Binder(pTree, "meet"), "打合せ簿情報");
  ASSERT_EQ(10u, meets.size());
  // Record folders count from 00000, so the tenth record has 00009. The ORG level of the delivery
  // is dropped: MEET/ORG/M9_2.PDF arrives as MEET/00009/M9_2.PDF.
  EXPECT_EQ("00009", AttOf(meets[9], "folder_name"));
  EXPECT_EQ("hyoudai", AttOf(meets[9], "item_type"));
  EXPECT_EQ("documents\\Dlv00012\\MEET\\00009\\M9_2.PDF",
            TextAt(Kids(meets[9], "オリジナルファイル情報")[2], "file_path"));
  EXPECT_EQ("meet M9_2.PDF", Get(Con(12) + "/MEET/00009/M9_2.PDF"));
  // The first report is about the XML file and is not a copied file. The increment has already
  // happened when done is compared, so the second report sees meetCalls at 2 and expects done 1.
  // One report for the XML and 10 times 3 for the files make 31.
  int meetCalls = 0;
  for (const ProgressCall& c : log.calls) {
    if (c.title != "打合せ簿") continue;
    if (meetCalls++ == 0) {
      EXPECT_EQ(1, c.result);  // the XML was read
      continue;
    }
    EXPECT_EQ(30, c.total);
    EXPECT_EQ(meetCalls - 1, c.done);
    EXPECT_EQ(1, c.result);
  }
  EXPECT_EQ(31, meetCalls);

  // Plans read their files from PLAN\ORG; other documents from OTHRS\ORG.
  EXPECT_EQ("plan", Get(Con(12) + "/PLAN/00000/P.DOC"));
  EXPECT_EQ("jpeg", Get(Con(12) + "/OTHRS/00000/O.JPG"));

  // Completion drawings and, for this standard, the files beside them.
  CNodeOb* pFinal = Binder(pTree, "drawingf");
  ASSERT_EQ(1u, Kids(pFinal, "図面情報").size());
  // The files are listed in a 図面情報 each under an OTHRS node. D0PL003Z.P21 is taken apart like a
  // drawing name and yields number 003. The name readme.txt does not fit, so its drawing name
  // stays empty, yet the 図面番号 element is present and the file is copied all the same.
  std::vector<CNodeOb*> beside = Kids(pFinal->GetChild("OTHRS"), "図面情報");
  ASSERT_EQ(2u, beside.size());
  EXPECT_EQ("D0PL003Z.P21", TextAt(beside[0], "図面ファイル名"));
  EXPECT_EQ("003", TextAt(beside[0], "図面番号"));
  EXPECT_EQ("PL", AttOf(beside[0]->GetChild("図面ファイル名"), "図面種類"));
  EXPECT_EQ("", TextAt(beside[1], "図面ファイル名"));
  EXPECT_NE(nullptr, beside[1]->GetChild("図面番号"));
  EXPECT_EQ("documents\\Dlv00012\\DRAWINGF\\OTHRS\\readme.txt", TextAt(beside[1], "file_path"));
  EXPECT_EQ("beside", Get(Con(12) + "/DRAWINGF/OTHRS/D0PL003Z.P21"));
}

// The job pointer is global, so the first block of checks relies on no earlier test having left a
// job open; DLLExitInXmlData at the end keeps that true for the tests after this one.
TEST_F(ImportTest, EntryPointsDriveOneJobInTheirOrder) {
  MakeDelivery(dlv_);
  SetEntryDataFolder(Suite(data_));
  // Without a job every entry answers 0.
  EXPECT_EQ(0, DLLChkStructure(Suite(dlv_)));
  EXPECT_EQ(0, DLLCreateDir());
  EXPECT_EQ(0, DLLImportStart(Suite(dlv_), nullptr, 0));
  EXPECT_EQ(0, DLLDeleteData());
  // Init refuses number 0. The call still leaves a job object behind, which the next
  // DLLInitInXmlData replaces.
  EXPECT_EQ(0, DLLInitInXmlData(0));  // no construction
  ASSERT_EQ(1, DLLInitInXmlData(21));
  ASSERT_EQ(1, DLLChkStructure(Suite(dlv_)));
  ASSERT_EQ(1, DLLCreateDir());
  ASSERT_EQ(1, DLLImportStart(Suite(dlv_), nullptr, 0));
  EXPECT_EQ("p21-two", Get(Con(21) + "/DRAWINGS/D0PL002Z.P21"));
  EXPECT_TRUE(Exists(Con(21) + "/Dlv00021.dlv"));
  // An abandoned import is taken back whole.
  EXPECT_EQ(1, DLLDeleteData());
  // The whole construction folder goes, because nothing was in it before this import.
  EXPECT_FALSE(Exists(Con(21)));
  DLLExitInXmlData();
  EXPECT_EQ(0, DLLCreateDir());
}

TEST_F(ImportTest, CraftedNamesAreRefusedAndNothingIsWrittenOutside) {
  Put(data_ + "/../secret.txt", "secret");
  // The file lies in the temporary root, outside both the data and the delivery folder. The link
  // in MEET/ORG points to it, so following the link would carry its text into the construction.
  std::string outside = fs::path(data_).parent_path().string() + "/secret.txt";
  fs::create_directories(dlv_ + "/MEET/ORG");
  fs::create_symlink(outside, dlv_ + "/MEET/ORG/link.txt");
  Put(dlv_ + "/MEET/ORG/q'\"&.txt", "quoted");
  Put(dlv_ + "/MEET/ORG/ok.txt", "ok");
  Put(dlv_ + "/escape.txt", "up");
  // Each case becomes one file entry of a single meeting record, so case i matches entry i of the
  // binder. In the log it is call i + 1, as call 0 reports the reading of the XML.
  struct {
    const char* name;  // as written in the XML
    int result;
  } cases[] = {
      {"../escape.txt", 0}, {"..\\escape.txt", 0}, {"/etc/hostname", 0}, {"C:\\x.txt", 0},
      {"sub\\ok.txt", 0},   {"..", 0},            {"link.txt", 0},      {"q'\"&amp;.txt", 1},
      {"ok.txt", 1},        {"OK.TXT", 1},  // another spelling of its case finds the file
  };
  std::string body = "<meetdata><打合せ簿情報>";
  for (const auto& c : cases)
    body += std::string("<オリジナルファイル情報><打合せ簿オリジナルファイル名>") + c.name +
            "</打合せ簿オリジナルファイル名></オリジナルファイル情報>";
  Put(dlv_ + "/MEET/MEET.XML", Xml(body + "</打合せ簿情報></meetdata>"));

  CTestInXml in(3, "LANDOR", Suite(data_));
  in.ChkStructure(Suite(dlv_));
  in.CreateDir();
  ProgressLog log;
  std::unique_ptr<CNodeOb> binder(in.GetMeetData("meet", "打合せ簿オリジナルファイル名", RecordProgress,
                                                 reinterpret_cast<long>(&log)));
  ASSERT_TRUE(binder);
  ASSERT_EQ(1u + std::size(cases), log.calls.size());
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(cases[i].result, log.calls[i + 1].result) << cases[i].name;
  std::vector<CNodeOb*> orgs = Kids(binder->GetChild("打合せ簿情報"), "オリジナルファイル情報");
  ASSERT_EQ(std::size(cases), orgs.size());
  // A refused name keeps its entry in the binder, and the missing file_path is what marks it as
  // not copied.
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(cases[i].result == 1, !TextAt(orgs[i], "file_path").empty()) << cases[i].name;
  EXPECT_EQ("quoted", Get(Con(3) + "/MEET/00000/q'\"&.txt"));
  EXPECT_EQ("ok", Get(Con(3) + "/MEET/00000/ok.txt"));
  // Nothing of the refused names reached the data folder.
  int files = 0;
  // Counts everything that is not a directory, a copied link to a file included. The three
  // accepted cases account for the three files.
  for (auto& e : fs::recursive_directory_iterator(data_))
    if (!e.is_directory()) ++files;
  EXPECT_EQ(3, files);

  // A folder of the delivery that is a link is not read through.
  fs::rename(dlv_ + "/MEET/ORG", dlv_ + "/realorg");
  fs::create_symlink(dlv_ + "/realorg", dlv_ + "/MEET/ORG");
  CTestInXml again(4, "LANDOR", Suite(data_));
  again.ChkStructure(Suite(dlv_));
  again.CreateDir();
  log.calls.clear();
  // Only the effect on disk matters here, so the returned binder, owned by the caller, is deleted
  // at once.
  delete again.GetMeetData("meet", "打合せ簿オリジナルファイル名", RecordProgress, reinterpret_cast<long>(&log));
  EXPECT_FALSE(Exists(Con(4) + "/MEET/00000/ok.txt"));
}

// Keeps two outcomes apart. A binder without its XML file is not an error: it comes back empty but
// with its attributes, after one report with result 0. A negative answer from the callback gives
// nullptr and sets m_nCancel.
TEST_F(ImportTest, MissingXmlGivesAnEmptyBinderAndAStopDropsIt) {
  CTestInXml in(5, "LANDOR", Suite(data_));
  in.ChkStructure(Suite(dlv_));
  in.CreateDir();
  ProgressLog log;
  std::unique_ptr<CNodeOb> empty(in.GetDrawingsData("drawings", RecordProgress, reinterpret_cast<long>(&log)));
  ASSERT_TRUE(empty);
  EXPECT_EQ(0, empty->GetChildCnt());
  EXPECT_EQ("drawings", AttOf(empty.get(), "data_name"));
  EXPECT_EQ("binder", AttOf(empty.get(), "item_type"));
  ASSERT_EQ(1u, log.calls.size());
  EXPECT_EQ(0, log.calls[0].result);

  // A negative answer at the second file stops the reading.
  Put(dlv_ + "/MEET/MEET.XML", MeetXml(2, 2));
  for (const char* name : {"M0_0.PDF", "M0_1.PDF", "M1_0.PDF", "M1_1.PDF"}) Put(dlv_ + "/MEET/ORG/" + name, name);
  ProgressLog stop;
  // Call 1 reports the XML and call 2 the first file, so 3 stops at the second file; the other two
  // are not reported.
  stop.stopAt = 3;
  EXPECT_EQ(nullptr, in.GetMeetData("meet", "打合せ簿オリジナルファイル名", RecordProgress, reinterpret_cast<long>(&stop)));
  EXPECT_EQ(1, in.m_nCancel);
  EXPECT_EQ(3u, stop.calls.size());
  ProgressLog first;
  first.stopAt = 1;
  // GetDeliveryData passes the stop on as nullptr, so ImportStart answers 0 before it reaches the
  // writing of the tree file.
  EXPECT_EQ(0, in.ImportStart(Suite(dlv_), RecordProgress, reinterpret_cast<long>(&first)));
}

TEST_F(ImportTest, DeliveredFilesArriveWholeWhateverTheirSize) {
  // Empty, one byte, just past a copy block and several megabytes.
  const std::pair<const char*, size_t> files[] = {
      {"D0PL001Z.P21", 0}, {"D0PL002Z.P21", 1}, {"D0PL003Z.P21", 64 * 1024 + 1}, {"D0PL004Z.P21", (3u << 20) + 7}};
  std::string xml = "<drawingsdata>";
  std::vector<std::string> bodies;
  for (const auto& f : files) {
    xml += std::string("<図面情報><図面ファイル名>") + f.first + "</図面ファイル名></図面情報>";
    std::string body(f.second, '\0');
    // Each byte depends on its position, and k / 4096 shifts the letters from one 4096-byte block
    // to the next: byte 4096 is v where the unshifted pattern would give u. A block that is
    // dropped, repeated or swapped with its neighbour therefore changes the content.
    for (size_t k = 0; k < body.size(); ++k) body[k] = static_cast<char>('a' + (k * 7 + k / 4096) % 26);
    Put(dlv_ + "/DRAWINGS/" + f.first, body);
    bodies.push_back(body);
  }
  Put(dlv_ + "/DRAWINGS/DRAWINGS.XML", Xml(xml + "</drawingsdata>"));
  CTestInXml in(12, "TERRAK", Suite(data_));
  ASSERT_EQ(1, in.ChkStructure(Suite(dlv_)));
  ASSERT_EQ(1, in.CreateDir());
  std::unique_ptr<CNodeOb> binder(in.GetDrawingsData("drawings", nullptr, 0));
  ASSERT_TRUE(binder);
  EXPECT_EQ(4u, Kids(binder.get(), "図面情報").size());
  for (size_t i = 0; i < bodies.size(); ++i) {
    std::string copied = Get(Con(12) + "/DRAWINGS/" + files[i].first);
    EXPECT_EQ(bodies[i].size(), copied.size()) << files[i].first;
    // Compared inside EXPECT_TRUE, so that a mismatch does not print megabytes of text; the size
    // check before it gives the readable part of a failure.
    EXPECT_TRUE(copied == bodies[i]) << files[i].first;
  }
}

// Sets up what an import has to respect: a file with the name of a delivered drawing, an unrelated
// file in the same construction, and another construction.
TEST_F(ImportTest, ExistingFilesAreKeptAndDeleteDataTakesBackOnlyThisImport) {
  MakeDelivery(dlv_);
  Put(Con(12) + "/DRAWINGS/D0PL001Z.P21", "mine");
  Put(Con(12) + "/keep.txt", "keep");
  Put(Con(13) + "/other.txt", "other");
  CTestInXml in(12, "LANDOR", Suite(data_));
  in.ChkStructure(Suite(dlv_));
  in.CreateDir();
  ASSERT_EQ(1, in.ImportStart(Suite(dlv_), nullptr, 0));
  // The file in the way is not overwritten, and its item stays out.
  EXPECT_EQ("mine", Get(Con(12) + "/DRAWINGS/D0PL001Z.P21"));
  std::vector<CNodeOb*> draws = Kids(Binder(in.m_pNewTree, "drawings"), "図面情報");
  // Of the two drawings delivered only the second is left in the tree, since the first could not
  // be copied over the existing file.
  ASSERT_EQ(1u, draws.size());
  EXPECT_EQ("D0PL002Z.P21", TextAt(draws[0], "図面ファイル名"));
  // No completion-drawing side files for this standard.
  EXPECT_EQ(nullptr, Binder(in.m_pNewTree, "drawingf")->GetChild("OTHRS"));

  // Copies, the tree file and the MEET folder were made by this import and go. The construction
  // folder stays because it still holds the two older files.
  EXPECT_EQ(1, in.DeleteData());
  EXPECT_EQ("mine", Get(Con(12) + "/DRAWINGS/D0PL001Z.P21"));
  EXPECT_EQ("keep", Get(Con(12) + "/keep.txt"));
  EXPECT_EQ("other", Get(Con(13) + "/other.txt"));
  EXPECT_FALSE(Exists(Con(12) + "/DRAWINGS/D0PL002Z.P21"));
  EXPECT_FALSE(Exists(Con(12) + "/Dlv00012.dlv"));
  EXPECT_FALSE(Exists(Con(12) + "/MEET"));
}

TEST_F(ImportTest, NewerOtherDocumentsFillSubFolders) {
  // The XML declares Shift_JIS and its text comes from plain literals, so those have to be
  // Shift_JIS bytes. The u8 prefix gives these folder names the other encoding, and the importer
  // has to find one from the other.
  Put(dlv_ + u8"/OTHRS/工事写真/PHO01.JPG", "a");  // Linux names are UTF-8
  Put(dlv_ + u8"/OTHRS/工事写真/PHO02.JPG", "b");
  Put(dlv_ + u8"/OTHRS/段階確認/CHK01.PDF", "c");
  std::string xml = Xml(
      "<othrsdata><サブフォルダ情報><その他サブフォルダ名>工事写真</その他サブフォルダ名>"
      "<その他資料情報><オリジナルファイル情報><オリジナルファイル名>PHO01.JPG</オリジナルファイル名></オリジナルファイル情報>"
      "<オリジナルファイル情報><オリジナルファイル名>PHO02.JPG</オリジナルファイル名></オリジナルファイル情報></その他資料情報>"
      "</サブフォルダ情報><サブフォルダ情報><その他サブフォルダ名>段階確認</その他サブフォルダ名>"
      "<その他資料情報/><その他資料情報><オリジナルファイル情報><オリジナルファイル名>CHK01.PDF</オリジナルファイル名>"
      "</オリジナルファイル情報></その他資料情報></サブフォルダ情報></othrsdata>");
  Put(dlv_ + "/OTHRS/OTHRS.XML", xml);
  CReadXml reader;
  ASSERT_EQ(1, reader.ReadFileSax(Suite(dlv_ + "/OTHRS/OTHRS.XML"), false));
  CTestInXml in(7, "TERRAK", Suite(data_));
  CNodeOb* pBinder = new CNodeOb(CString("その他資料"), nullptr);
  ProgressLog log;
  // Ownership depends on the result: on success the binder stays with the caller, after a stop it
  // has been deleted. That is why the unique_ptr is made only once success is certain; made
  // earlier, it would delete the binder a second time after a stop.
  ASSERT_EQ(1, in.GetOthrsData16(pBinder, reader.GetObTree(), Suite(dlv_), "othrs", "オリジナルファイル名",
                                 RecordProgress, reinterpret_cast<long>(&log)));
  std::unique_ptr<CNodeOb> owned(pBinder);
  std::vector<CNodeOb*> subs = Kids(pBinder, "サブフォルダ情報");
  ASSERT_EQ(2u, subs.size());
  EXPECT_EQ("PHO", AttOf(subs[0], "othrs_fname"));
  EXPECT_EQ("CHK", AttOf(subs[1], "othrs_fname"));
  EXPECT_EQ("00001", AttOf(subs[1], "folder_name"));
  CNodeOb* pItem = Kids(subs[1], "その他資料情報")[1];
  EXPECT_EQ("2", AttOf(pItem, "no"));
  EXPECT_EQ("documents\\Dlv00007\\OTHRS\\00001\\00001\\CHK01.PDF",
            TextAt(pItem->GetChild("オリジナルファイル情報"), "file_path"));
  EXPECT_EQ("c", Get(Con(7) + "/OTHRS/00001/00001/CHK01.PDF"));
  // One report per file and none for the XML, which was read here and passed in as a tree.
  ASSERT_EQ(3u, log.calls.size());
  EXPECT_EQ(3, log.calls[2].total);

  // A stop deletes the binder it was given.
  ProgressLog stop;
  stop.stopAt = 1;
  CTestInXml again(8, "TERRAK", Suite(data_));
  EXPECT_EQ(0, again.GetOthrsData16(new CNodeOb(CString("その他資料"), nullptr), reader.GetObTree(), Suite(dlv_),
                                    "othrs", "オリジナルファイル名", RecordProgress, reinterpret_cast<long>(&stop)));
  EXPECT_EQ(1, again.m_nCancel);
}

// The three counted files are SPEC01.PDF, sub/SPEC02.PDF and elsewhere/SPEC03.PDF. SPEC1 and
// ASPEC01 have the wrong length, SPEC04.PDF is a link to a file, and going through the linked
// folder would count SPEC03.PDF twice.
TEST_F(ImportTest, TokkiShiyoshoFilesAreCountedThroughSubFoldersButNotThroughLinks) {
  std::string spec = dlv_ + "/DRAWINGS/SPEC";
  for (const char* name : {"SPEC01.PDF", "sub/SPEC02.PDF", "SPEC1.PDF", "ASPEC01.PDF", "elsewhere/SPEC03.PDF"})
    Put(spec + "/" + name, "x");
  fs::create_symlink(spec + "/elsewhere", spec + "/linked");
  fs::create_symlink(spec + "/SPEC01.PDF", spec + "/SPEC04.PDF");
  CTestInXml in(9, "LANDOR", Suite(data_));
  EXPECT_EQ(3u, in.CountSpecFiles(Suite(spec)));

  // The files beside the completion drawings, by standard.
  Put(dlv_ + "/DRAWINGF/OTHRS/A.TXT", "a");
  struct {
    const char* criterion;
    int result;
  } cases[] = {{"VOLTRA16", 1}, {"TERRAK", 1}, {"AGRIN", 1}, {"MEKAN16", 1}, {"LANDOR", 0}, {"HARBO", 0}};
  // A construction number for each case, as an A.TXT left by the case before would be in the way:
  // existing files are not overwritten.
  int no = 20;
  for (const auto& c : cases) {
    CTestInXml ix(no++, c.criterion, Suite(data_));
    std::unique_ptr<CNodeOb> binder(new CNodeOb(CString("完成図面"), nullptr));
    EXPECT_EQ(c.result, ix.ImportDrawingfOthrs(binder.get(), Suite(dlv_ + "/DRAWINGF"), nullptr, 0)) << c.criterion;
    EXPECT_EQ(c.result == 1, binder->GetChild("OTHRS") != nullptr) << c.criterion;
  }
  CTestInXml ix(40, "TERRAK", Suite(data_));
  std::unique_ptr<CNodeOb> binder(new CNodeOb(CString("完成図面"), nullptr));
  // A missing folder gives 0 even for TERRAK, a standard that takes these files.
  EXPECT_EQ(0, ix.ImportDrawingfOthrs(binder.get(), Suite(dlv_ + "/NONE"), nullptr, 0));
}

TEST_F(ImportTest, ADeliveryValidAgainstThePublishedDtdIsRead) {
  // The test needs this variable and the DTD found relative to it. Without either it fails rather
  // than being skipped.
  const char* src = std::getenv("SUITE_TEST_DATA");
  ASSERT_NE(nullptr, src);
  std::string dtd = std::string(src) + "/../../../photoexport/data/DTDFiles/LANDOR/MEET02.DTD";
  ASSERT_TRUE(Exists(dtd));
  fs::create_directories(dlv_ + "/MEET/ORG");
  // The DOCTYPE names MEET02.DTD without a folder, so the DTD has to lie beside MEET.XML to be
  // found.
  fs::copy_file(dtd, dlv_ + "/MEET/MEET02.DTD");
  Put(dlv_ + "/MEET/MEET.XML",
      "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<!DOCTYPE meetdata SYSTEM \"MEET02.DTD\">\r\n"
      "<meetdata DTD_version=\"02\">"
      "<打合せ簿情報><シリアル番号>1</シリアル番号><打合せ簿種類>協議</打合せ簿種類><打合せ簿名称>協議一</打合せ簿名称>"
      "<作成者>受注者</作成者><提出先>監督員</提出先><発行日付>2004-04-01</発行日付><受理日付>2004-04-02</受理日付>"
      "<オリジナルファイル情報><打合せ簿オリジナルファイル名>M0001_01.PDF</打合せ簿オリジナルファイル名>"
      "<打合せ簿オリジナルファイル作成ソフトバージョン情報>PDF</打合せ簿オリジナルファイル作成ソフトバージョン情報>"
      "<オリジナルファイル内容>協議書</オリジナルファイル内容></オリジナルファイル情報>"
      "<オリジナルファイル情報><打合せ簿オリジナルファイル名>A&amp;B.PDF</打合せ簿オリジナルファイル名>"
      "<打合せ簿オリジナルファイル作成ソフトバージョン情報>PDF</打合せ簿オリジナルファイル作成ソフトバージョン情報>"
      "<オリジナルファイル内容>図</オリジナルファイル内容></オリジナルファイル情報></打合せ簿情報>"
      "<打合せ簿情報><シリアル番号>2</シリアル番号><打合せ簿種類>提出</打合せ簿種類><打合せ簿名称>提出二</打合せ簿名称>"
      "<作成者>受注者</作成者><提出先>監督員</提出先><発行日付>2004-04-05</発行日付><受理日付>2004-04-06</受理日付>"
      "<オリジナルファイル情報><打合せ簿オリジナルファイル名>M0002_01.PDF</打合せ簿オリジナルファイル名>"
      "<打合せ簿オリジナルファイル作成ソフトバージョン情報>PDF</打合せ簿オリジナルファイル作成ソフトバージョン情報>"
      "<オリジナルファイル内容>提出書</オリジナルファイル内容></オリジナルファイル情報></打合せ簿情報></meetdata>\r\n");
  Put(dlv_ + "/MEET/ORG/M0001_01.PDF", "m1");
  Put(dlv_ + "/MEET/ORG/M0002_01.PDF", "m2");
  Put(dlv_ + "/MEET/ORG/A&B.PDF", "ab");
  // Validates the fixture itself before the import, so a failure after this point concerns the
  // importer and not the XML text above.
  ASSERT_EQ(0, Sh("cd '" + dlv_ + "/MEET' && xmllint --valid --noout MEET.XML"));
  CTestInXml in(6, "LANDOR", Suite(data_));
  in.ChkStructure(Suite(dlv_));
  in.CreateDir();
  std::unique_ptr<CNodeOb> binder(in.GetMeetData("meet", "打合せ簿オリジナルファイル名", nullptr, 0));
  ASSERT_TRUE(binder);
  std::vector<CNodeOb*> recs = Kids(binder.get(), "打合せ簿情報");
  ASSERT_EQ(2u, recs.size());
  EXPECT_EQ("提出二", TextAt(recs[1], "打合せ簿名称"));
  // The second file of the first record, hence folder 00000. The reader has turned &amp; back into
  // a plain ampersand, and the copy and its path carry the name in that form.
  EXPECT_EQ("documents\\Dlv00006\\MEET\\00000\\A&B.PDF",
            TextAt(Kids(recs[0], "オリジナルファイル情報")[1], "file_path"));
  EXPECT_EQ("ab", Get(Con(6) + "/MEET/00000/A&B.PDF"));
}
