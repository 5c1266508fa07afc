// AVI clips through the animation control's reader: the RIFF structure, the
// stream and format headers, and every frame decoded (uncompressed rows and
// run-length frames).
#include "harness.h"

#include <afxavi_.h>

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  afxavi::Clip clip;
  if (afxavi::Parse(std::vector<uint8_t>(data, data + size), clip) != afxavi::kOk) return 0;
  afxavi::Decoder decoder(clip);
  // Frames are decoded in order; a long clip is followed for a while.
  for (int i = 0; i < (int)clip.frames.size() && i < 256; ++i) decoder.Seek(i);
  if (!clip.frames.empty()) decoder.Seek(0);
  return 0;
}
