// A program that links the resource library, as the document management
// program does: it starts only when the library starts.
#include <rc/resources.h>

#include "edelres/EdelResId.h"
#include "edelres/ResouceDumy.h"

int main()
{
    CResouceDumy keep;
    return rc::FindMenu(nullptr, MAKEINTRESOURCE(IDR_EDEL_MAINFRAME)) ? 0 : 1;
}
