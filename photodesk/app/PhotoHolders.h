// Photos that another running client holds open: the refusal of deleting
// or moving them names that client's user.
#pragma once
#include <afx.h>

class CCabinet;
class CDatabase;

// The user phrase ("ユーザ『name』さん", or "他のネットワークユーザ" when the
// login cannot be read) of a live client that holds a photo of the box or,
// with bSubBoxes, of a box below it. FALSE when no other live client holds
// one.
BOOL FindPhotoHolder(CDatabase* db, CCabinet* pCab, BOOL bSubBoxes, CString& who);
