// Facility and equipment ledger files: read into the item trees of a small
// settings set (quietly, as validation and import do), then written back.
// A ledger that was written must read again as a well-formed file whose root
// names a ledger of the same kind.
#include "harness.h"
#include "quiet_ui.h"

#include <AssetLedgerApi.h>
#include <DLData.h>
#include <DLOut.h>
#include <win/pathmap.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  namespace fs = std::filesystem;
  // A program folder of the harness's own: the settings and the checker.
  const char* bin = getenv("SUITE_BIN_DIR");
  fs::path folder = fs::path(fuzz::ScratchDir()) / "bin";
  fs::create_directories(folder);
  fs::copy(fuzz::SourcePath("assetledger/tests/data/MastSet"), folder / "MastSet", fs::copy_options::recursive);
  if (bin) {
    std::error_code ec;
    fs::create_symlink(fs::path(bin) / "libEdelVerify.so", folder / "libEdelVerify.so", ec);
  }
  setenv("SUITE_BIN_DIR", folder.c_str(), 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::QuietUi();
  std::string input = win::ToWindowsPath(fuzz::WriteInput(data, size, "ledger.xml"));
  std::string output = win::ToWindowsPath(fuzz::ScratchDir() + "/out.xml");
  for (int kind : {DL_KIND_FACILITY, DL_KIND_EQUIPMENT}) {
    std::unique_ptr<CDLData> pData;
    if (kind == DL_KIND_FACILITY)
      pData.reset(new CDLIData(0));
    else
      pData.reset(new CDLAData(0));
    pData->m_nQuiet = 1;
    int nRead = pData->ReadLedgerFile(input.c_str());
    if (nRead == 1) fuzz::Fail("the settings of the harness did not read");
    char szMessage[kDLCheckMessageSize];
    pData->CheckItems(pData->m_pManage, szMessage);
    pData->CheckItems(pData->m_pRelated, szMessage);
    std::filesystem::remove(fuzz::ScratchDir() + "/out.xml");
    CDLOutXml out;
    out.m_pData = pData.get();
    out.m_strOutPath = output.c_str();
    if (!CDLOutProc(&out).Run()) continue;
    DL_INFO info{};
    if (!GetDLInformation(output.c_str(), &info, 0) || info.nKind != kind)
      fuzz::Fail("a written ledger is not recognised as its kind");
  }
  return 0;
}
