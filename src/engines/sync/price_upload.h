// The price and restriction upload (internet_one_upload_prices): once a price or a closing
// period of the house changed since the last accepted upload (lastpdate, less 15 and 4
// minutes), the whole set to in_path_pr: the dated prices and the rate-plan series
// ("prices"), the article names ("articles"), the closing periods ("closedt"), the guarantee
// codes' restrictions ("restrictions") and "endofdata". 1 sent or nothing to send, -1 after a
// reported error; lastpdate becomes the time the upload began once the server accepted.
#pragma once

#include <QString>

#include "engines/sync/sync_fwd.h"

namespace engines::sync {

class house_prices;

// The "prices" field (the dated prices in article and day order, then the rate-plan series)
// and the "articles" field (codes and names) of the current connection's house.
struct price_lists {
    QString prices, articles;
};
price_lists price_upload_lists(run_context& run, house_prices& prices);

int internet_one_upload_prices(run_context& run);

}  // namespace engines::sync
