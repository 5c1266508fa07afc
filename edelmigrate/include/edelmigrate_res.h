// Resource ids of the conversion library.
#pragma once

#define IDD_CHANGE_CRITERION 4000
#define IDI_EDELMIGRATE 4001
#define IDD_OLD_TO_NEW 4002

// Change of standard.
#define IDC_CNG_NAMES 4001
#define IDC_CNG_DELLIST 4002
#define IDC_CNG_BINDERS 4003
#define IDC_CNG_GROUP 4004
#define IDC_CNG_PROGRESS 4005

// Old to new standard.
#define IDC_OTN_SOURCE 4001
#define IDC_OTN_ARROW 4002
#define IDC_OTN_TARGET 4003
#define IDC_OTN_GROUP 4004
#define IDC_OTN_PROGRESS 4005
#define IDC_OTN_TRACE 4006
