// Resources of the scanner source manager.
#pragma once
#define IDD_SCAN_SOURCE 100
#define IDD_SCAN_SELECT 101
#define IDC_SCAN_DEVICE 1000
#define IDC_SCAN_MODE 1001
#define IDC_SCAN_RESOLUTION 1002
#define IDC_SCAN_PAPER 1003
#define IDC_SCAN_LIST 1004
#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif
