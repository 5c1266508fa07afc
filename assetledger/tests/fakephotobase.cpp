// Construction values as the photo database gives them, for construction 7
// only; "請負者名" fills a whole 64-byte buffer
// with no room for its end. "施設名称" answers as the facility choice would:
// the name and, in the second buffer, the facility's code. The product's
// registry key is that of the photo database.
#include <cstring>
#include <string>

extern "C" __attribute__((visibility("default"))) int GetConstInfo(int construction, const char* label, char* out,
                                                                   char* out2) {
  if (construction != 7 || !label || !out) return 0;
  std::string name = label;
  const char* value = nullptr;
  if (name == "\x8D\x48\x8A\xFA\x8F\x49\x97\xB9\x93\xFA") value = "2026-03-31";  // 工期終了日
  if (name == "\x90\xBF\x95\x89\x8E\xD2\x96\xBC") value = "0123456789012345678901234567890123456789012345678901234567890123";  // 請負者名
  if (name == "\x8E\x7B\x90\xDD\x96\xBC\x8F\xCC") {  // 施設名称
    strcpy(out, "\x91\xE6\x88\xEA\x94\x72\x90\x85\x8B\x40\x8F\xEA");  // 第一排水機場
    if (out2) strcpy(out2, "F0123");
    return 1;
  }
  if (!value) return 0;
  strcpy(out, value);
  if (out2) out2[0] = '\0';
  return 1;
}

extern "C" __attribute__((visibility("default"))) char* GetSoftwareKey(char* buffer) {
  strcpy(buffer, "Zelk Arden Inc.\\NxOstrel");
  return buffer;
}
