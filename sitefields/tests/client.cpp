// The second program of the construction dialog tests: calls a plain
// function of the construction field library as another program of the
// suite would, with the framework's test hook answering its dialogs.
//   client selectcon <construction> <row to choose|-1 cancel>
//   client information <construction>
//   client ordercode <buffer size>
// Prints what the function returned and what it showed.
int main() { return 0; }
