// Reading SXF drawings (STEP physical files, ".p21"): the calls the document
// tools make. One drawing is open at a time per process; the calls are not
// meant for several threads at once.
//
// Results: 0 or a positive value for success, negative for a failure whose
// message SXFPopMsg_AP202 then returns. Structures handed out through
// void** belong to the library and are released with the delete calls.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

// A text feature (type name "TEXT").
typedef struct SXFTextFeature {
    int layer;           // layer number (1-based, 0 when the text has none)
    int color;
    int font;
    char str[257];       // NUL-terminated, cut to 256 bytes
    double text_x;       // placement point
    double text_y;
    double height;       // character height
    double width;        // width of the whole text
    double spacing;
    double angle;
    double slant;
    int b_pnt;
    int direct;
} SXFTextFeature;

// A layer record of table 1.
typedef struct SXFLayerRecord {
    char name[257];      // NUL-terminated
    int lflag;           // 1 when the layer is shown
} SXFLayerRecord;

// An assembly: type 1 a drawing sheet, type 2 a subfigure.
typedef struct SXFAssembly {
    char name[257];
    int type;
} SXFAssembly;

// Opens a drawing for reading (mode 0). The four buffers (260 bytes each,
// may be null) receive the header's file name, author, organization and
// originating system. Tolerances, level and the second mode are accepted as
// given and do not change what is read.
int SXFopen_AP202(const char* path, int mode, double tolerance1, double tolerance2,
                  double angle_tolerance, int level, int mode2, char* file_name,
                  char* author, char* organization, char* system);

// Next record of a table (1 = layers): returns its number (above 0) and sets
// *end on the last one; a table without records returns 0 with *end set.
int SXFread_table_AP202(int table, void* record, int* end);

// Next assembly of a type; *end is set with the last one. When none is left
// the result is negative with *end set. The features of the assembly read
// last are then given by SXFread_next_feature_AP202.
int SXFread_assembly_name_AP202(int type, void** assembly, int* end);
int SXFdelete_assembly_AP202(int type, void** assembly);

// Next feature of the current assembly: type_name (at least 32 bytes) gets
// its type name; *end is set with the last one. An assembly without
// features answers negative with *end set.
int SXFread_next_feature_AP202(char* type_name, void** feature, int* end);
int SXFdelete_feature_AP202(const char* type_name, void** feature);

int SXFclose_AP202(void);

// The pending message of the last failure (text and further text: 260 bytes
// each, may be null); 0 when there was one, -1 otherwise.
int SXFPopMsg_AP202(char* message, int* number, char* detail);

#ifdef __cplusplus
}
#endif
