// Resource ids of the grid control library.
#pragma once
#define IDB_GRID_DOTS 204
#define IDB_GRID_DOWN 205
#define IDB_GRID_LEFT 206
#define IDB_GRID_RIGHT 207
#define IDB_GRID_UP 208
