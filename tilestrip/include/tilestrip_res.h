// Resource ids of the thumbnail control library.
#pragma once
#define IDI_THUMB_EMPTY 5000
#define IDI_THUMB_CABINET 5001
#define IDI_THUMB_CABINET_CARD 5002
