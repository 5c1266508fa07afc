// Readers and writers of the image library: BMP, GIF, JPEG (libjpeg over files
// and streams), TIFF (libtiff) and Photo CD, each on packed DIBs.
#pragma once
#include <windows.h>
#include <cstdint>
#include <cstdio>
#include <string>

class CImgStream;

// Opens a suite path (CP932, "\\" or "/") with stdio.
FILE* ImgOpenStdio(LPCSTR path, const char* mode);

// Lower-cased extension of a path with its dot; empty when there is none.
std::string ImgLowerExt(LPCSTR path);

// Picture formats by file extension. One table serves every classification
// the library makes: the picture loader's kinds (the format numbers), the file
// services' kinds and MIME texts, and the container's choice of reader.
enum ImgFormat {
  IMG_UNKNOWN = 0,
  IMG_PCD = 1,
  IMG_FPX = 2,
  IMG_BMP = 3,
  IMG_JPEG = 4,
  IMG_GIF = 5,
  IMG_TIFF = 6,
  IMG_RLE = 7,
  IMG_HLX = 8,
  IMG_DXF = 9,
};
struct ImgExtension {
  const char* ext;      // lower case, with its dot; null ends the table
  ImgFormat format;
  int serviceKind;      // kind of the file services, -1 when they do not list it
  const char* mime;     // MIME text of the file services, null when not listed
};
extern const ImgExtension g_imgExtensions[];
// The table entry of a path's extension (compared without regard to case), or null.
const ImgExtension* ImgFindExtension(LPCSTR path);
ImgFormat ImgFormatOf(LPCSTR path);

// A private temporary file: created empty and unique (owner-only, never an
// existing name) in the user's temporary folder, with the given suffix, and
// removed when the object goes.
class ImgTempFile {
public:
  explicit ImgTempFile(const char* suffix);
  ~ImgTempFile();
  ImgTempFile(const ImgTempFile&) = delete;
  ImgTempFile& operator=(const ImgTempFile&) = delete;
  // False when no temporary folder could hold the file.
  bool IsValid() const { return !m_path.empty(); }
  // The suite path of the file.
  const char* Path() const { return m_path.c_str(); }

private:
  std::string m_path, m_native;
};
// Empties an existing file in place (its name stays taken); false when it
// does not exist or cannot be written.
bool ImgEmptyFile(LPCSTR path);

// BMP
int BmpReadInfo(BITMAPINFOHEADER* info, LPCSTR path);
int BmpRead(void* dib, BYTE* bits, LPCSTR path);
int BmpWrite(const void* dib, BYTE* bits, LPCSTR path);
// Decodes BMP run-length data (compression 1 or 2) into bottom-up rows.
int BmpDecodeRle(const BYTE* data, size_t size, int compression, LONG width, LONG height, BYTE* bits);

// GIF
int GifReadInfo(BITMAPINFOHEADER* info, LPCSTR path);
int GifRead(void* dib, BYTE* bits, LPCSTR path);
int GifWrite(const void* dib, BYTE* bits, LPCSTR path);

// JPEG files through libjpeg's file streams
int JpegFileReadInfo(BITMAPINFOHEADER* info, LPCSTR path);
int JpegFileRead(void* dib, BYTE* bits, LPCSTR path);
int JpegFileWrite(const void* dib, BYTE* bits, LPCSTR path, int quality);

// Exif JPEG and TIFF files through the library's own Exif reader
int ExifReadInfo(BITMAPINFOHEADER* info, LPCSTR path);
int ExifLoadPixels(LPCSTR path, void* dib, BYTE* bits);

// JPEG coding over streams
struct JpegDecoder;
struct JpegEncoder;
JpegDecoder* JpegDecoderOpen(CImgStream* s);
int JpegDecoderWidth(JpegDecoder* d);
int JpegDecoderHeight(JpegDecoder* d);
int JpegDecoderBitCount(JpegDecoder* d);
int JpegDecoderComponents(JpegDecoder* d);
int JpegDecoderNumColors(JpegDecoder* d);
int JpegDecoderReadRow(JpegDecoder* d, BYTE* row);
void JpegDecoderClose(JpegDecoder* d);
JpegEncoder* JpegEncoderOpen(CImgStream* s, int width, int height, int quality);
int JpegEncoderWriteRow(JpegEncoder* e, BYTE* row);
void JpegEncoderClose(JpegEncoder* e);
void* JpegStreamToDib(CImgStream* s);
void* JpegFileToDib(LPCSTR path);
int DibToJpegStream(CImgStream* s, void* dib, int quality);
void SwapRedBlue24(BYTE* rows, DWORD rowBytes, DWORD rowCount);
// A progressive JPEG file of a 24-bit DIB (bits may be null).
int DibToProgressiveJpegFile(const void* dib, BYTE* bits, LPCSTR path, int quality);

// Scaled decoding of a JPEG file: the decoder behind thumbnails and the
// picture loader. targetW/H 0 decode at full size; otherwise, with f the
// rounded smaller ratio of the full size to the target, the picture is decoded
// at the smallest of 1/1, 1/2, 1/4 and 1/8 that is not below 1/f. Returns a
// new packed DIB (24 bits, or 8 with a grey table) or null.
void* JpegDecodeScaled(LPCSTR path, int targetW, int targetH);
// Full-scale output size of a JPEG file; grey is set for one-component output.
int JpegReadSize(LPCSTR path, int* width, int* height, int* bitCount, int* spare);

// TIFF
void* TiffLoadDib(LPCSTR path);
void* TiffG4LoadDib(LPCSTR path);
struct tiff;
void* TiffRgbaLoadDib(struct tiff* t);
void* DibCreatePaletted(LONG width, LONG height, int bitCount);
// A picture refused for its size, not for its content: the loader that
// refused it notes its size; the caller takes the note (0 when none) to say
// "too large" instead of "broken".
void ImgNoteTooLarge(uint32_t width, uint32_t height);
// Pictures of more pixels than this (as decoded) are refused for their size
// before anything is allocated: three bytes a pixel stay within what a 4 GB
// office computer can give one picture.
const uint64_t kImgMaxPixels = 150ull * 1000 * 1000;
bool ImgTakeTooLarge(uint32_t* width, uint32_t* height);
// Compression tag (259) of a TIFF file; -1 when it does not open as TIFF.
int TiffCompression(LPCSTR path);

// Photo CD
void PcdSetResolution(int code);
int PcdGetResolution();
HGLOBAL PcdLoad(LPCSTR path);
void* PcdLoadDib(LPCSTR path);

// Size readers and region loaders for the viewer programs.
int JpegReadScaled(LPCSTR path, BITMAPINFOHEADER** header, BYTE** bits, int zero, int width, int height);
void JpegFreeBuffers(BITMAPINFOHEADER* header, BYTE* bits);
int BmpReadSize(LPCSTR path, LONG* width, LONG* height, int* bitCount);
typedef struct PcdImage* PCDHANDLE;
BOOL PcdHasResolution(PCDHANDLE handle, int code);
int PcdReadSize(LPCSTR path, LONG* width, LONG* height);
int FpxReadSize(LPCSTR path, long* width, long* height, long* levels);
// Area as top, left, bottom, right at the resolution code; a new 24-bit DIB.
void* PcdLoadRegion(LPCSTR path, const short area[4], int code);
