// Gives the album file dialog of the model its first-page preview and its
// album property dialog, which live in this library.
#pragma once

void InstallAlbumFileServices();
