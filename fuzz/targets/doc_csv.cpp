// CSV lines of the document core: the in-place tokenizer and the indexed
// field reader. Every field must lie inside the line's buffer, the tokenizer
// must end, and the indexed reader must give the same field as the tokenizer.
// Then the same bytes as a file through the CSV file class: its fields are
// copied into short buffers that must never be written past.
#include "harness.h"

#include <CsvFile.h>
#include <DocUtil.h>

#include <cstring>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // One line at a time, as the readers hand them over.
  const char* begin = reinterpret_cast<const char*>(data);
  const char* end = begin + size;
  while (begin <= end) {
    const char* eol = static_cast<const char*>(memchr(begin, '\n', static_cast<size_t>(end - begin)));
    if (!eol) eol = end;
    std::string line(begin, eol);
    line = line.c_str();  // a NUL ends the line, as for the callers

    std::vector<char> buf(line.begin(), line.end());
    buf.push_back('\0');
    std::vector<std::string> fields;
    for (char* f = csvtok(buf.data()); f; f = csvtok(nullptr)) {
      if (f < buf.data() || f > buf.data() + line.size()) fuzz::Fail("a field outside the line");
      if (fields.size() > line.size() + 1) fuzz::Fail("more fields than the line can hold");
      fields.emplace_back(f);
    }
    for (size_t i = 0; i < fields.size() && i < 16; ++i)
      if (fields[i] != static_cast<const char*>(GetCsvToken(line.c_str(), static_cast<int>(i))))
        fuzz::Fail("the indexed field differs from the tokenizer's");
    if (!GetCsvToken(line.c_str(), static_cast<int>(fields.size())).IsEmpty())
      fuzz::Fail("a field past the last one");
    begin = eol + 1;
  }

  CCsvFile csv;
  if (!csv.Open(fuzz::WriteInput(data, size, "input.csv").c_str(), CFile::modeRead | CFile::typeText)) return 0;
  for (int lines = 0; lines < 100000 && csv.ReadCSV(); ++lines) {
    int count = csv.GetSize();
    if (count < 0 || count > static_cast<int>(size) + 1) fuzz::Fail("more fields than the file holds");
    for (int i = -1; i <= count + 1; ++i) {
      char out[8 + 1 + 4];
      std::memset(out, 0x5A, sizeof out);
      int n = csv.GetDataStr(out, 8, i);
      if (n < 0 || n > 8) fuzz::Fail("a field copy longer than its buffer");
      for (size_t k = 9; k < sizeof out; ++k)
        if (out[k] != 0x5A) fuzz::Fail("a field copy wrote past its buffer");
      CString field;
      csv.GetDataStr(field, i);
      csv.GetDataNum(i);
    }
  }
  csv.Close();
  return 0;
}
