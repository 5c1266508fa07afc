// The list file of the camera maker's list editor (".mta"): the names of the
// photo box tree, one column per level, written for the editor and opened
// with the program the desktop associates with such files.
#pragma once
#include <cstdio>

enum { LISTEDITOR_COLUMNS = 5, LISTEDITOR_VALUES = 50 };

struct LISTEDITORCOLUMN {
    int count;                              // values used, 0..50
    const char* values[LISTEDITOR_VALUES];  // texts in code page 932
};

struct LISTEDITORCOLUMNS {
    const char* code;  // character code text of the head line
    const char* titles[LISTEDITOR_COLUMNS];
    LISTEDITORCOLUMN columns[LISTEDITOR_COLUMNS];
};

class CListEditorFile {
public:
    virtual ~CListEditorFile() {}

    // The file opened for writing, or null.
    static FILE* Open(const char* path);
    static void Close(FILE* file);
    // Clears the record and sets the code and the titles of the five levels
    // (the shown names of the work-type fields of a photo).
    static void GetListEditorColumns(LISTEDITORCOLUMNS* columns);
    // Writes the head line, then each column's title line and its values.
    // A count outside 0..50 is brought into range in the record. 1 when
    // every line was written; 0 for a null handle or a failed write.
    static int WriteListEditorFile(FILE* file, LISTEDITORCOLUMNS* columns);
    // Opens the file in the desktop's program for it; a message when that
    // program cannot be found or started. 1 when it was started.
    static int RunListEditor(const char* path);
};

class CStringArray;
// The box tree's names, level 1 to 5 in levels[0..4], written to the list
// file at path and opened in the editor. Each level keeps at most 50 names;
// names longer than 32 bytes are listed in one message first (the editor
// cuts them) and written unchanged. 1 when the file was written.
int WriteListEditorLevels(const char* path, const CStringArray* levels);
