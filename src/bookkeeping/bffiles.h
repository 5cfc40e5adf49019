// Opening and closing the base file and a base, creating a base's files,
// and the start and end of the bookkeeping (bffiles.cpp).
#pragma once

#include <string>

#include "bookkeeping/bfstate.h"

namespace bf {

bool OpenBaseFile();
void CloseBaseFile();
// The last OpenBaseFile failed because another program holds the base file
// (it is locked), not because it is missing; the text says so and names the
// holder when the system tells it.
bool BaseFileInUse();
std::string BaseFileInUseText();
bool OpenBase();
void CloseBase();
bool CreateBaseFiles();

// Start and end of the bookkeeping. BfStart copies the configuration's slots
// into its current fields, starts the record store in the given network mode
// (0 alone, 2 when the program was started with "/NET") and clears the
// buffers; false when the store could not start (the message is shown).
// BfEnd closes whatever is still open (base, base file), copies the current
// base and data directory back into the slots and shuts the store down.
bool BfStart(int netMode = 0);
void BfEnd();

}  // namespace bf
