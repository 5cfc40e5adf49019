// Engine-internal entry points beside the public operations of efiler.h: the
// opening modes the rebuild and reorganisation use, and a look at the engine
// state for the layers above the core.
#pragma once

#include "recordstore/btbase.h"

#include <string>

namespace isam {

struct OpenMode {
    bool SaveMode = true;   // every update protected by the journal
    bool ReadOnly = false;
    // The data file may be marked in use: the rebuild marks the file itself
    // before it throws the index away, and opens it while it stays marked.
    bool AcceptInUse = false;
};

// OpenFileBlock with a chosen mode. Without save mode the journal is
// replayed if needed and then deleted; the data file's InUse byte is set by
// the first change and cleared by CloseFileBlock.
void OpenFileBlockMode(TIsamFileBlock*& b, const std::string& name, OpenMode mode);

// Closes a block without writing anything it still holds (pages, headers):
// for a block whose files are thrown away or must be rebuilt anyway.
void DiscardFileBlock(TIsamFileBlock*& b);

bool IsamInitialized();

}  // namespace isam
