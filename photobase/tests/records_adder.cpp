// A second client for the record tests and the import benchmark: connects
// to the database as the photo program and adds one photo file to a box
// the given number of times, as the photo management program registers
// photos. Exit code 0 when every photo was added.
//
//   records_adder <connect text> <construction> <box> <count> <photo>
#include <stdio.h>
#include <stdlib.h>

#include "client_open.h"

int main(int argc, char** argv)
{
    if (argc != 6) {
        fprintf(stderr, "usage: %s connect construction box count photo\n", argv[0]);
        return 2;
    }
    CDatabase db;
    if (!OpenAsPhotoProgram(db, argv[1])) return 3;
    CDBSystem::m_ExifDate = 1;
    CDBSystem::m_CreateThumb = 1;

    int failures = 0;
    {
        CConstruction con(atol(argv[2]), NULL, NULL, &db);
        con.Init(1, 0);
        CCabinet* box = con.FindByID(atoi(argv[3]));
        if (!box) return 4;
        box->Init(1);
        const int count = atoi(argv[4]);
        for (int i = 0; i < count; ++i)
            if (!box->AddPicture(argv[5])) ++failures;
        box->Exit();
        con.Exit();
    }
    CDBSystem::m_pdb = NULL;
    db.Close();
    if (failures) fprintf(stderr, "%d photos were not added\n", failures);
    return failures ? 1 : 0;
}
