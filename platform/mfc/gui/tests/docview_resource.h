// Identifiers of the document/view test resources.
#define IDR_MAINFRAME 128
#define ID_CMD_VIEW 32771
#define ID_CMD_DOC 32772
#define ID_CMD_FRAME 32773
#define ID_CMD_APP 32774
#define ID_CMD_SHARED 32775
#define ID_CMD_NONE 32776
