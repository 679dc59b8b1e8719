// article_import: the cash program's article master (qp_article) and price list
// (qp_pricelist) taken over into the articles (s_article) and dated prices (s_pricelist) of
// one house. A delivered article overwrites the fields it names of the article with its
// number (a new article is appended); a price overwrites the price of its article and date.
// Neither section deletes a row. Each section is stored in one transaction, so other desks
// see the section whole or not at all, and runs under a lock on its name, so that two desks
// importing at once write one after the other (a section whose lock stays taken is refused
// as the table in use).
//
// A section ends with an error mark when its library is missing or refused, when a call
// within the sequence fails, or at a record that does not read (the reason is logged): the
// rows read before it are stored. A start call that fails reads nothing and marks nothing.
// The prices are not read when the articles marked an error.
#pragma once

#include <QString>
#include <QStringList>

#include "framework/globals.h"
#include "framework/house_key.h"
#include "platform/db/db_fwd.h"

namespace engines::prices {

class cash_program;

struct article_import_result {
    bool failed = false;
    QStringList messages;      // the notices of the run, in order (the form shows them)
    int articles = 0;          // articles written (new and overwritten)
    int new_articles = 0;
    int prices = 0;            // prices written
    int new_prices = 0;
    int passed = 0;            // article records that are no articles
};

class article_import {
public:
    article_import(db::session& s, cash_program& program, const framework::globals& state);

    // The import into the house org/firm (its row in s_firm gives the cash number and the
    // drive letter of the calls).
    article_import_result run(const framework::house_key& house, bool articles, bool prices);

private:
    bool read_articles(article_import_result& r);
    bool read_prices(article_import_result& r);

    db::session& s_;
    const framework::globals& state_;
    cash_program& program_;
    framework::house_key house_;
    QString params_;
};

}  // namespace engines::prices
