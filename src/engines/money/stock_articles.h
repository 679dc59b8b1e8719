// stock_articles: the one test of a counted stock article, the goods that desks count, sell
// from stock and move between them: an article of the house with stock flag "1", no payment
// type (`st_payment` not "Y"), no package component (`ar01` empty) and not disabled. The
// goods pages, the stock sale, the movements and the article picker's stock mode all ask here.
#pragma once

#include "framework/house_key.h"

#include <optional>

#include <QString>

#include "platform/db/db_fwd.h"

namespace engines::money {

class stock_articles {
public:
    // The test on the current row of a cursor over s_article.
    static bool counted(const db::cursor& article);
    // The test on an article's fields as stored.
    static bool counted(const QString& stock, const QString& st_payment, const QString& ar01, const QString& disable);
    // The house's article (number padded to 8 characters) when it is a counted stock
    // article: its description (artd1, trimmed); nothing otherwise.
    static std::optional<QString> find(db::session& s, const framework::house_key& house, const QString& article);
};

}  // namespace engines::money
