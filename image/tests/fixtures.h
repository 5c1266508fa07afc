// Small pictures and files made by the tests themselves.
#pragma once
#include <imgdib.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// A scratch folder removed at exit; paths are returned as Linux paths, which
// the file layer accepts unchanged.
std::string TempDir();
std::string TempPath(const std::string& name);

// A 24-bit picture whose pixel (x, y) (y from the top) is Pattern(x, y).
COLORREF Pattern(int x, int y);
void FillPattern(DibCon& con);
// Largest channel difference between two 24-bit pictures of one size; -1 when
// sizes or depths differ.
int MaxDiff(const void* a, const BYTE* aBits, const void* b, const BYTE* bBits);

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> ReadBytes(const std::string& path);

// Writes a JPEG with libjpeg directly: RGB rows top first, or grey.
void WriteJpegRaw(const std::string& path, int w, int h, int comps, bool progressive, int quality = 95,
                  int hSampling = 2, int vSampling = 2, int restartRows = 0, bool smooth = false);
// Writes a baseline colour JPEG whose three samples per pixel come from
// pixel(x, y, out): RGB, or YCbCr handed to the coder as they are.
void WriteJpegPixels(const std::string& path, int w, int h, bool ycc, int quality, int hSampling, int vSampling,
                     const std::function<void(int x, int y, uint8_t* out)>& pixel);
// Rewrites the width and height in a JPEG's SOF0 segment.
void SetJpegFrameSize(std::vector<uint8_t>& jpeg, int w, int h);
// Writes a TIFF with libtiff directly (compression, photometric, bits).
void WriteTiffRaw(const std::string& path, int w, int h, int compression, int photometric, int bits, int rowsPerStrip);
// Adds Exif tags (DateTimeOriginal, Orientation, ExifVersion) with Exiv2.
void AddExif(const std::string& path, const char* dateTime, int orientation);
// The tags a JPEG primary image needs beside those: YCbCrPositioning and
// ComponentsConfiguration.
void AddImageTags(const std::string& path, int positioning);
