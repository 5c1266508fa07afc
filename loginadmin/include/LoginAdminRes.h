// Resource ids of the login library.
#pragma once

// Numbers by which the library's code finds its dialogs and their controls.
#define IDS_ADMIN_LOGIN        1
#define IDS_DEFAULT_DSN        3

#define IDD_CLIENTUSER         15000
#define IDI_CLIENTUSER         15001

// Control ids are looked up within their dialog, so 15001 can also be the icon's id.
#define IDC_CU_DSN             15001
#define IDC_CU_SERVER          15002
#define IDC_CU_USER            15003
#define IDC_CU_PASSWD          15004
#define IDC_CU_SAVEPASSWD      15005
#define IDC_CU_NETCHK          15006
#define IDC_CU_SERVERLIST      15007
#define IDC_CU_PORT            15008
#define IDC_CU_DATABASE        15009

#define IDD_ENTRYKEY           15020
// CEntryKeyDlg reads this field on OK, then blanks it.
#define IDC_EK_KEY             15021
