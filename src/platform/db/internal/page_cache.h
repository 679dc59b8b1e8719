// The page cache every connection of the process uses: SQLite's own, with a list of the pages
// it took in since it was last emptied, so that emptying it costs what it holds.
//
// A connection empties a file's cache whenever another connection committed to the file (at
// its first read after the commit). SQLite's cache empties itself by visiting every slot of its
// hash table, which grows with the most pages the cache ever held and never shrinks: after a
// long read (a build of the day rows, the statistics' upkeep) a cache that holds a dozen pages
// is emptied at the cost of thousands of slots. This cache drops the pages on its list one by
// one instead while the list is short, and leaves a long one to SQLite's visit.
#pragma once

namespace db::page_cache {

// Installs the cache for the whole process; before the library's first use, otherwise it does
// nothing (the library's own cache stays). Whether it is installed.
bool install();

}  // namespace db::page_cache
