// Resource ids of the construction field library.
#pragma once
#define IDS_SF_TOOLONG 40025
#define IDS_SF_BADDATE 40026
