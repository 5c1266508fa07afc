// The camera maker's memo library: list items that some cameras write into
// their JPEG files. Its file format is not published, so this stand-in
// reads nothing: it reports the library as unavailable and every file as
// holding no memo. Callers bind these plain names at run time.
#pragma once

extern "C" {
// Non-zero when the library (and its list editor) can be used.
int RDC_IsAvailableLib(void);
// Checks that a file carries a memo: 0 or 41 when it does; the three
// outputs describe the memo block (format, version, flags).
int RDC_CheckXIFFileEx(const char* path, int* format, int* version, int* flags);
// Reads the memo items: their count, the titles and the values, each area
// a run of zero-terminated texts; 0 on success. The last two outputs are
// the lengths used in the two areas.
int RDC_GetXIFRMetaRootFile(const char* path, int* count, char* titles, int titleSize, char* values,
                            int valueSize, int* titleUsed, int* valueUsed);
}
