// article_store: the one writer of an article's removal. An article goes with its dated
// prices (s_pricelist) and its alias rows (s_article_p): the rows are marked in the
// cursors given, which the caller saves with the article in one transaction, so that no
// price or alias is left behind without its article and nothing goes when the save fails.
#pragma once

#include <QString>

#include "framework/house_key.h"
#include "platform/db/db_fwd.h"

namespace engines::prices {

class article_store {
public:
    // Marks every row of `article` of `house` deleted in `prices` and `aliases`
    // (cursors over s_pricelist and s_article_p, pending rows of the article included);
    // the cursors keep their order and record. Returns the rows marked.
    static long long mark_children(db::cursor& prices, db::cursor& aliases, const framework::house_key& house,
                                   const QString& article);
    // Deletes the stored article with its prices and aliases in one transaction of `s`;
    // false when the house has no such article. Throws db::error (the article changed or
    // in use at another workstation), and then nothing is deleted.
    static bool remove(db::session& s, const framework::house_key& house, const QString& article);
};

}  // namespace engines::prices
