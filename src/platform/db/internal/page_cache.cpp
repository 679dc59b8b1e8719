#include "platform/db/internal/page_cache.h"

#include <sqlite3.h>

#include <vector>

namespace db::page_cache {

namespace {

sqlite3_pcache_methods2 library{};  // SQLite's own cache, which does the caching

// Past this many pages taken in since the cache was emptied, the list stops and the next
// emptying visits the hash table. A listed page's drop costs about two slots' visits and the
// table has 256 slots at the least, so a list never costs much more than the smallest visit.
constexpr size_t listed_pages = 256;

struct listed_cache {
    sqlite3_pcache* own;
    std::vector<unsigned> pages;  // every page it may hold, none missing (some gone since)
    bool overflowed = false;
};

listed_cache& of(sqlite3_pcache* p)
{
    return *reinterpret_cast<listed_cache*>(p);
}

void list(listed_cache& c, unsigned page)
{
    if (c.overflowed)
        return;
    if (c.pages.size() >= listed_pages) {
        c.overflowed = true;
        c.pages.clear();
        return;
    }
    c.pages.push_back(page);
}

int init(void*)
{
    return library.xInit(library.pArg);
}

void shutdown(void*)
{
    library.xShutdown(library.pArg);
}

sqlite3_pcache* create(int page_size, int extra_size, int purgeable)
{
    sqlite3_pcache* own = library.xCreate(page_size, extra_size, purgeable);
    return own ? reinterpret_cast<sqlite3_pcache*>(new listed_cache{own, {}}) : nullptr;
}

void cache_size(sqlite3_pcache* p, int pages)
{
    library.xCachesize(of(p).own, pages);
}

int page_count(sqlite3_pcache* p)
{
    return library.xPagecount(of(p).own);
}

sqlite3_pcache_page* fetch(sqlite3_pcache* p, unsigned page, int create)
{
    sqlite3_pcache_page* got = library.xFetch(of(p).own, page, create);
    // A page new to the cache (or one given another number) has its pager's header zero
    // until the pager sets it up: only those go on the list.
    if (got && !*static_cast<void* const*>(got->pExtra))
        list(of(p), page);
    return got;
}

void unpin(sqlite3_pcache* p, sqlite3_pcache_page* page, int discard)
{
    library.xUnpin(of(p).own, page, discard);
}

void rekey(sqlite3_pcache* p, sqlite3_pcache_page* page, unsigned from, unsigned to)
{
    library.xRekey(of(p).own, page, from, to);
    list(of(p), to);
}

// Drops every page numbered `limit` or above (1: all of them).
void truncate(sqlite3_pcache* p, unsigned limit)
{
    listed_cache& c = of(p);
    if (c.overflowed) {
        library.xTruncate(c.own, limit);
        if (limit <= 2) {
            // what is left is known again: nothing, or page 1, which a reader holds
            c.overflowed = false;
            if (limit == 2)
                c.pages.push_back(1);
        }
        return;
    }
    size_t kept = 0;
    for (const unsigned page : c.pages) {
        if (page < limit) {
            c.pages[kept++] = page;
            continue;
        }
        // a page still there is taken and given back as not worth keeping: the cache frees it
        if (sqlite3_pcache_page* held = library.xFetch(c.own, page, 0))
            library.xUnpin(c.own, held, 1);
    }
    c.pages.resize(kept);
}

void destroy(sqlite3_pcache* p)
{
    library.xDestroy(of(p).own);
    delete &of(p);
}

void shrink(sqlite3_pcache* p)
{
    library.xShrink(of(p).own);
}

}  // namespace

bool install()
{
    static const bool installed = [] {
        if (sqlite3_config(SQLITE_CONFIG_GETPCACHE2, &library) != SQLITE_OK)
            return false;
        static const sqlite3_pcache_methods2 listed{1,          nullptr,  init,     shutdown, create,  cache_size, page_count,
                                                    fetch,      unpin,    rekey,    truncate, destroy, shrink};
        return sqlite3_config(SQLITE_CONFIG_PCACHE2, &listed) == SQLITE_OK;
    }();
    return installed;
}

}  // namespace db::page_cache
