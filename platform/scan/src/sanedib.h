// SANE frames to a packed DIB in a global memory block.
#pragma once
#include <sane/sane.h>
#include <windows.h>

#include <cstdint>
#include <vector>

namespace scan {

struct Frame {
  SANE_Parameters params;
  std::vector<uint8_t> data;
};

// The largest image a scan may deliver (bytes of pixel data).
const uint64_t kMaxImageBytes = 512ull << 20;

// A packed DIB of the frames of one page: one RGB or grey frame, or the red,
// green and blue frames of a three-pass scan. Colour becomes 24 bits, grey 8
// bits with a grey palette, line art 1 bit (white, black). A page whose lines
// were not known in advance takes as many whole lines as arrived. dpi sets
// the resolution fields. Null when the frames do not make an image or it
// would exceed kMaxImageBytes.
HGLOBAL MakePackedDib(const std::vector<Frame>& frames, int dpi);

}  // namespace scan
