// The record-access layer of the bookkeeping, one header per responsibility:
//   bfstate.h    the files, the record buffers and their current records
//   bfvalues.h   dates, numbers and the checked store of amounts
//   bfselect.h   the select protocol, writing and clearing the buffers
//   bfposting.h  the posting rules (balances and sum-group totals)
//   bffiles.h    opening and closing the base file and a base
// This header includes them all, for the many callers that use several.
//
// Errors are values: the operations return false (or report Exst false) and
// leave a text in the message line; the record store's status is tested
// after every call.
#pragma once

#include "bookkeeping/bffiles.h"
#include "bookkeeping/bfposting.h"
#include "bookkeeping/bfselect.h"
#include "bookkeeping/bfstate.h"
#include "bookkeeping/bfvalues.h"
