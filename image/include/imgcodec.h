// Readers and writers of the image library: BMP, GIF, JPEG (libjpeg over files
// and streams), TIFF (libtiff) and Photo CD, each on packed DIBs.
#pragma once
#include <windows.h>
#include <cstdio>
#include <string>

class CImgStream;

// Opens a suite path (CP932, "\\" or "/") with stdio.
FILE* ImgOpenStdio(LPCSTR path, const char* mode);

// Lower-cased extension of a path with its dot; empty when there is none.
std::string ImgLowerExt(LPCSTR path);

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
// picture loader. targetW/H 0 decode at full size; otherwise the scale is the
// rounded smaller ratio (libjpeg picks 1/1, 1/2, 1/4 or 1/8). Returns a new
// packed DIB (24 bits, or 8 with a grey table) or null.
void* JpegDecodeScaled(LPCSTR path, int targetW, int targetH);
// Full-scale output size of a JPEG file; grey is set for one-component output.
int JpegReadSize(LPCSTR path, int* width, int* height, int* bitCount, int* spare);

// TIFF
void* TiffLoadDib(LPCSTR path);
void* TiffG4LoadDib(LPCSTR path);
struct tiff;
void* TiffRgbaLoadDib(struct tiff* t);
void* DibCreatePaletted(LONG width, LONG height, int bitCount);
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
