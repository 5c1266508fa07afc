// Photos that another running client holds open: the refusal of deleting
// or moving them names that client's user.
#pragma once
#include <afx.h>
#include <afxcoll.h>

class CCabinet;
class CDatabase;

// The user phrase ("ユーザ『name』さん", or "他のネットワークユーザ" when the
// login cannot be read) of a live client that holds a photo of the box or,
// with bSubBoxes, of a box below it. FALSE when no other live client holds
// one.
BOOL FindPhotoHolder(CDatabase* db, CCabinet* pCab, BOOL bSubBoxes, CString& who);

// The boxes of a construction that hold a photo another live client has
// open (its lock), for the box tree's mark. The list is read again by
// PollHeldBoxes, which the program runs with its once-a-second notice poll,
// and is empty while nothing was read.
void PollHeldBoxes(CDatabase* db, long construction);
const CDWordArray& HeldBoxes();
