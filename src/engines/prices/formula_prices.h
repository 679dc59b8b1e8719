// formula_prices: the recalculation of the dated prices that carry a formula (pfunction),
// for one house, from today on. Both programs run it: the price list editor's m_price
// window and the unattended synchronisation run (update_prices) for every house whose
// bookings were downloaded.
//
// A formula runs in the evaluator's sandbox with a step budget of its own: it sees the day
// number `n`, the availability arrays a_free, a_all and a_freea (when the code list
// "pricefile" asks for them, or has no entry), the fields of the dated price
// (s_pricelist.article, .pricedate, .pricea, .pricec) and of the house (s_firm.*), the
// work row's org, firm, article and pricedate, and `p_this.getprice(date, article)`, the
// one price lookup (article_price::getprice) over what is stored so far. Nothing else:
// no files, no processes, no other method of p_this.
//
// A formula that fails (syntax, a name it may not use, an array row past the computed
// days, the step budget) fails its own row: the price stays, the failure is kept with
// article, date and message, and the run goes on; the caller reports them once at the end.
// A row is stored at once, in its own transaction, without overriding a change someone else
// stored meanwhile; a store that fails stops the run. Trigger files are deleted only after
// a complete run, and only when they are regular files inside the installation's EXCHANGE
// folder: a name that leaves it, a link or a folder is left alone and reported.
#pragma once

#include <functional>
#include <vector>

#include <QDateTime>
#include <QString>
#include <QStringList>

#include "framework/framework_fwd.h"
#include "framework/house_key.h"
#include "platform/db/db_fwd.h"
#include "platform/xbase/date.h"
#include "platform/xbase/decimal.h"

namespace engines::prices {

class formula_prices {
public:
    // Steps one formula may take (statements, calls, loop tests): enough for any price
    // rule a house writes, too few for a loop that never ends to hold up the run.
    static constexpr long long formula_step_budget = 200'000;

    struct failure {
        QString article;
        xbase::date pricedate;
        QString message;
    };

    struct outcome {
        bool ran = false;            // false: nothing to do, or the trigger file is missing
        QString skipped;             // why it did not run (empty when it ran)
        int rows = 0;                // formula rows from today on
        int changed = 0;             // rows whose price was stored anew
        std::vector<failure> failures;
        bool stopped = false;        // a store failed: the run ended there
        QString store_error;         // the failed store's message
        QStringList deleted;         // trigger files removed after the run
        QStringList refused;         // trigger names left alone (outside the folder, link, folder)
        // One line for a log or a notice: house, rows, changes, failures, trigger files.
        QString summary(const framework::house_key& house) const;
    };

    // `s`: a data session of the caller's over the installation (the engine opens its own
    // aliases in it, "fp_..." and the availability engine's tables when they are not open);
    // `config`: the configuration access of the caller (code list "pricefile", the rule
    // default of "nights", the availability engine's lists).
    formula_prices(db::session& s, nelv& config);

    // The installation's EXCHANGE folder, where trigger files lie (the folder of the root
    // of the session's installation when it is empty).
    void set_exchange_folder(const QString& folder) { exchange_ = folder; }
    // Called with the share done (0..100) after every row; false stops the run as a user
    // stop (the rows done stay, trigger files stay).
    void set_progress(std::function<bool(int percent)> p) { progress_ = std::move(p); }

    // Whether the run may start for this house now: the organisation "K&Y" is recalculated
    // by the unattended program's user only in the first five minutes of an hour; the
    // organisation "OXB" only while "revcalendar.csv" is in the exchange folder.
    bool may_start(const QString& org, const QString& user, const QDateTime& now, QString& why) const;

    // The dated prices of the house with a formula from `today` on, in article order.
    struct work_row {
        QString article;
        xbase::date pricedate;
    };
    std::vector<work_row> work_list(const framework::house_key& house, const xbase::date& today);

    // update_all_prices for one house; `today` is the calendar date (not the hotel day).
    outcome run(const framework::house_key& house, const xbase::date& today);

    // The file named by `name` inside `folder` when it is a regular file there (no link, no
    // folder, no name leaving it); empty otherwise.
    static QString trigger_path(const QString& folder, const QString& name);

private:
    db::session& s_;
    nelv& config_;
    QString exchange_;
    std::function<bool(int)> progress_;
};

// What the synchronisation run does after its downloads: recalculates the formula prices of
// every house ("org" + "firm", 6 characters) whose downloads ran, writing one summary line
// per house (and one per failing formula) to the run log. No box ever waits.
void update_prices(db::session& s, nelv& config, const QStringList& houses, const QString& user,
                   const QString& exchange_folder = {});

}  // namespace engines::prices
