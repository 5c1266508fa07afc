// Resource numbers of the business master library.
#pragma once
#define IDD_SELMASTER 131
#define IDD_EDITMASTER 169
#define IDB_MASTERTREE 144
#define IDC_COPYCURSOR 192
#define IDI_MASTER 403

#define IDC_MASTERSET 4000
#define IDC_EMSTTREE 1097
#define IDC_SELEMSTTREE 1099
#define IDC_MSTTREE 1003
#define IDC_EMST_ADD 1069
#define IDC_EMST_EDIT 1075
#define IDC_EMST_DEL 1076
#define IDC_MST_ADD 1077
#define IDC_MST_EDIT 1078
#define IDC_MST_DEL 1079
#define IDC_ADDTOBOX 3

#define IDS_SAMENAME 1
#define IDS_EMPTYNAME 2
#define IDS_DELETEEMST 4
#define IDS_DEFMASTER 16

#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif
