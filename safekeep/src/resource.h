// Resource identifiers of the backup library.
#pragma once

// Progress dialog of every transfer.
#define IDD_TRANSFER 3000
#define IDC_XFER_STATUS 3051
#define IDC_XFER_STOP 3052
#define IDC_XFER_PROGRESS 3053
#define IDC_XFER_ANIMATE 3056

// Folder dialogs.
#define IDD_BACKUPDEST 3104
#define IDD_RESTORESRC 3108
#define IDD_EXPORTDEST 3109
#define IDD_IMPORTSRC 3110

// Header band icons.
#define IDI_BACKUP 3003
#define IDI_EXPORT 3004
#define IDI_RESTORE 3005
#define IDI_IMPORT 3006

// Controls of the folder dialogs (the same number may mean another option
// in another dialog, as the option tables of the dialogs give them).
#define IDC_SPLIT 3004           // 3104: 分割指定
#define IDC_OVERWRITE 3004       // 3108: 写真データ上書き
#define IDC_NAMEFOLDER 3005      // 3104: 工事名で…, 3109: 写真箱名で…
#define IDC_SPLITSIZE 3006
#define IDC_SPLITUNIT 3007
#define IDC_TREEONLY 3100
#define IDC_FOLDERTREE 3101
#define IDC_MAKEFOLDER 3105
