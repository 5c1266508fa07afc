// The box tree's command that adds the last applied tree text again, under
// another box.
#pragma once

class CQvDBMainDoc;
class CCabinet;

// Whether the command is offered: a construction is open, the box is not
// the trash, a text was applied before, and the user may add boxes.
bool CanRepeatCabTreeText(CQvDBMainDoc* doc, CCabinet* box);
// Adds the boxes of the last text that do not exist yet under box while
// holding the construction's box creation mark; the number created, or -1
// when another user is creating boxes (after the message).
int RepeatCabTreeText(CQvDBMainDoc* doc, CCabinet* box);
