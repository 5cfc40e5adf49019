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
    KeySetShape keys;
    int records = 200000;   // records of the bulk, lookup and scan workloads
    int inserts = 2000;     // durable inserts
    int insertFrom = 1;     // this run inserts records insertFrom .. insertTo of the inserts; 1: into a new file
    int insertTo = 0;       // 0: all of them
    int lookups = 1000000;
    int repeats = 3;        // the best of this many runs is kept (not for inserts)
    int pageBuffers = 200;  // the record store's page cache
    int sqliteCacheKiB = 2000;  // SQLite's page cache (its default)
};

inline int LastInsert(const StoreBenchOptions& o) { return o.insertTo > 0 ? o.insertTo : o.inserts; }

Measurement RunStoreWorkload(const std::string& workload, const StoreBenchOptions& o);
Measurement RunSqliteWorkload(const std::string& workload, const StoreBenchOptions& o);

}  // namespace bench
