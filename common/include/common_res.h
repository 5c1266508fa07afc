// Resource numbers of the common library.
#pragma once

// Dialog templates and controls are looked up separately, so 1000 can name both this dialog and
// its first button.
#define IDD_MESSAGEDLG          1000
#define IDC_MSG_BUTTON1         1000
#define IDC_MSG_BUTTON2         1001
#define IDC_MSG_BUTTON3         1002
#define IDC_MSG_ICON            1004
#define IDC_MSG_TEXT            1005
#define IDC_MSG_CHECK           1006

#define IDD_DLGCANCEL           1007
// A control number has to be unique only within its own dialog, which is why 1005 is the text here
// and in the message dialog too; check the dialog's own group before giving a new control a
// number.
#define IDC_CANCEL_TEXT         1005
#define IDC_CANCEL_PROGRESS     1007

#define IDD_DATECTRL            129
#define IDC_DATE_FRAME          1002
#define IDC_DATE_CALENDAR       1024

#define IDD_MEDIADLG            437
#define IDC_MEDIA_NAME          4023
#define IDC_MEDIA_ICON          1004

#define IDD_NEWFOLDER           4001
#define IDC_NEWFOLDER_NAME      1257

#define IDS_OCX_REGISTER_FAILED 63000

#define IDD_MAILSIZE            4124
#define IDC_MAIL_NOCONV         1377
#define IDC_MAIL_320            1019
#define IDC_MAIL_640            1020
#define IDC_MAIL_800            1021
#define IDC_MAIL_1024           1022
#define IDC_MAIL_NOENLARGE      1277
#define IDI_MAILSIZE            355

#define IDD_FILEOVERWRITE       208
#define IDC_OVERWRITE_ICON      1186
#define IDC_OVERWRITE_TEXT      1188
#define IDC_OVERWRITE_ALL       1182
