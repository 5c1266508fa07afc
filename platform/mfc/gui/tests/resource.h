// Identifiers of the test resources.
#define IDD_FORM 1000
#define IDD_BARE 1001
#define IDC_NAME 1010
#define IDC_COUNT 1011
#define IDC_NOTE 1012
#define IDC_CHECK 1013
#define IDC_OFF 1014
#define IDC_CUSTOM 1015
#define IDC_KIND 1016
#define IDS_ASK 2000
#define IDR_STRIP24 2100
#define ID_TOOL_NEW 3101
#define ID_TOOL_OPEN 3102
#define IDD_PRINT_OWN 1003
#define IDC_ODD_ONLY 1252
#define IDC_EVEN_ONLY 1253
