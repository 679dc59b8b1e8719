/*
 * Recalculates formula prices behind a progress window, in two steps. load() asks formula_prices
 * whether there is work and keeps the answer in wanted_, with the reason for a skip in outcome_.
 * work() relies on that answer, so load() has to come first; it runs the job and turns outcome_
 * into notices and a run log entry.
 */
#include "prices/m_price.h"

#include "framework/forms/messages.h"
#include "framework/forms/nelvprogressbar.h"
#include "framework/globals.h"
#include "framework/run_log.h"
#include "platform/db/installation.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"

namespace prices {

m_price::m_price(const QString& org, const QString& firm, QWidget* parent)
    : forms::house_run(QStringLiteral("m_price"), org, firm, QStringLiteral("nelvprogressbar1"), parent)
{
}

void m_price::load()
{
    forms::house_run::load();
    engines::prices::formula_prices work(session(), nelv1);
    QString why;
    const bool may = work.may_start(corg, framework::g().user.g_user, os::clock::now(), why);
    // The work list is asked for only when may_start agrees, so a refusal keeps its own reason in
    // `why`.
    wanted_ = may && !work.work_list(framework::house_key(corg, cfirm), os::clock::today()).empty();
    if (!wanted_)
        outcome_.skipped = may ? QStringLiteral("no formula prices from today on") : why;
}

void m_price::work()
{
    if (wanted_) {
        engines::prices::formula_prices work(session(), nelv1);
        work.set_progress([this](int percent) {
            bar->update(percent);
            return true;
        });
        try {
            outcome_ = work.run(framework::house_key(corg, cfirm), os::clock::today());
        } catch (const std::exception& e) {
            // When run() throws, nothing has been assigned to outcome_, so the flags are set by
            // hand: `stopped` brings up the store notice and `ran` gets the failure into the run
            // log.
            outcome_.ran = true;
            outcome_.stopped = true;
            outcome_.store_error = QStringLiteral("%1 %2").arg(1000, 5).arg(QString::fromUtf8(e.what()));
        }
        bar->update(100);
    }
    if (!outcome_.failures.empty())
        forms::messages::tell(QStringLiteral("Change Expression"), failures_text(), forms::notice_icon::warning, this);
    if (outcome_.stopped)
        forms::messages::tell(QStringLiteral("Nelv"), store_text(), forms::notice_icon::critical, this);
    if (outcome_.ran)
        framework::run_log::write(QStringLiteral("m_price"), outcome_.summary(framework::house_key(corg, cfirm)));
}

QString m_price::failures_text() const
{
    QStringList lines;
    for (const auto& f : outcome_.failures)
        lines << QStringLiteral("Article: %1  Date: %2  %3").arg(xbase::alltrim(f.article), xbase::dtoc(f.pricedate), f.message);
    return lines.join(u'\n');
}

QString m_price::store_text() const
{
    return QStringLiteral("Error:%1\nTable: s_pricelist\nPrice update\n").arg(outcome_.store_error);
}

}  // namespace prices
