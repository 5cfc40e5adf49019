// The workloads of the store benchmark, each for the record store and for
// SQLite on the same key set:
//
//   idle    - only the key set in memory: the memory every child starts with
//   prep    - the data file / table of all records, without index (not timed)
//   insert  - durable inserts, each record and its key on its own
//   bulk    - the index built over all records at once
//   lookup  - point lookups of random existing keys
//   scan    - every entry in key order
#pragma once

#include "benchdata.h"
#include "childrun.h"

#include <string>

namespace bench {

struct StoreBenchOptions {
    std::string dir;        // the work folder
    KeySetSpec keys;
    int records = 200000;   // records of the bulk, lookup and scan workloads
    int inserts = 2000;     // durable inserts
    int lookups = 1000000;
    int repeats = 3;        // the best of this many runs is kept (not for inserts)
    int pageBuffers = 200;  // the record store's page cache
    int sqliteCacheKiB = 2000;  // SQLite's page cache (its default)
};

Measurement RunStoreWorkload(const std::string& workload, const StoreBenchOptions& o);
Measurement RunSqliteWorkload(const std::string& workload, const StoreBenchOptions& o);

}  // namespace bench
