// Resource numbers of the slide show settings dialog.
#pragma once

#define IDD_SLIDESHOW_SET 141

#define IDC_SS_CLICK 1019
#define IDC_SS_AUTO 1020
#define IDC_SS_INTERVAL 1021
#define IDC_SS_SPIN 1063
#define IDC_SS_ALL 1287
#define IDC_SS_BOX 1288
#define IDC_SS_SELECTED 1289
#define IDC_SS_GAP_LABEL 1290
#define IDC_SS_UNIT 1291
#define IDC_SS_BELOW 1292
#define IDC_SS_END 1293
#define IDC_SS_REPEAT 1294
