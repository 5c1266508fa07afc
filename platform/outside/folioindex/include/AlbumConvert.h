// The album file converter of the album index library: after an album file
// has been copied for another album row, the photos it shows may carry new
// photo identifiers; the converter rewrites the file's references to them.
#pragma once
#include <afx.h>
#include <afxcoll.h>

class CAlbumConvert {
public:
    CAlbumConvert();
    ~CAlbumConvert();

    // Prepares a conversion; 1.
    int InitConvert();
    // Reads the album file at source and writes it to target with every
    // photo reference (the photo key of a photo or a text, and the drawing
    // key of a photo that shows one of a photo's drawings) found as a key of
    // the map replaced by the mapped identifier; an owner category below the
    // number of categories (13) becomes the file's construction
    // classification. The new file is written beside the target and renamed
    // over it. 1 when written, 2 when the file is an album of another
    // version (left as it is), 0 when it cannot be read, is damaged or
    // cannot be written (the target is not changed).
    int ConvertAlbum(const char* source, const char* target, int ownerCategory, CMapStringToString* map);

    // Photo references replaced by the last conversion.
    int m_nReplaced;
};
