// The program's entry; the start-up itself is RunClient (ClientMain.h), shared with the GUI
// end-to-end tests.
#include "ClientMain.h"

int main(int argc, char** argv) { return RunClient(argc, argv, ClientStartHooks{}); }
