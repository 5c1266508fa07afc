/*
 * Answers that the library is unavailable and no file holds a memo, setting each output that is
 * given to zero or an empty text, so a caller reads defined values even then.
 */
#include "RDCMemo.h"

namespace {
// The memo library's "no memo in this file" answer.
const int kNoMemo = 1;
}  // namespace

extern "C" {

int RDC_IsAvailableLib(void) { return 0; }

int RDC_CheckXIFFileEx(const char*, int* format, int* version, int* flags) {
  if (format) *format = 0;
  if (version) *version = 0;
  if (flags) *flags = 0;
  return kNoMemo;
}

int RDC_GetXIFRMetaRootFile(const char*, int* count, char* titles, int titleSize, char* values, int valueSize,
                            int* titleUsed, int* valueUsed) {
  if (count) *count = 0;
  if (titles && titleSize > 0) titles[0] = 0;
  if (values && valueSize > 0) values[0] = 0;
  if (titleUsed) *titleUsed = 0;
  if (valueUsed) *valueUsed = 0;
  return kNoMemo;
}
}
