// Settling the keyed files of the data directory when they are opened for
// use (see recordstore/orphans.h for what a stop leaves behind). Each file
// has its rule: how the key derives from its records, and whether a record
// found without its key gets it or is deleted.
//
//   Konto<nn>   the key is Bet. A record without key gets it unless another
//               account holds that number: an account is complete when its
//               record is added (Bet is set first), and a record without key
//               is also what the account register leaves while its dialog
//               is open, or a deletion stopped after the key - deleting it
//               could take away an account that existed before. A record
//               whose number another account holds is left over from an
//               addition run again, and goes.
//   BfSums<nn>  the key is the month. A month record is added empty and its
//               figures are written after its key, so a record without key
//               holds no figures: it goes (the month as before the close).
//               One that holds figures gets its key, unless its month has a
//               record already.
//   BfTulo      no index: the record number is the base number, which the
//               record repeats in its first field. A live record whose field
//               differs gets its number written (never deleted: it holds a
//               base's name, period and sum groups).
//
// Files of other layers (labels, giro forms) call isam::SettleOrphans with
// their own key derivation when they open their blocks.
#pragma once

#include "recordstore/orphans.h"

namespace bf {

// The rules of the base's keyed files.
isam::OrphanRule AccountOrphanRule();
isam::OrphanRule MonthOrphanRule();

// Settles the block just opened (what was done is added to
// isam::SettledInThisProcess). False (the store's error text in the message line) when an operation
// failed; the block stays open and usable.
bool SettleOpenedFile(isam::TIsamFileBlock* b, const isam::OrphanRule& rule);

// Gives every live record of the open base file (InfoFile) whose number
// field is not its record number that number. False as above.
bool SettleBaseFile();

}  // namespace bf
