// Resource ids of the string checker library.
#pragma once

#define IDD_OVERWRITE_CONFIRM 17001
#define IDC_OVERWRITE_ADD 17001
#define IDC_OVERWRITE_MESSAGE 17002
