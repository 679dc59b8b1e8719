#include "prices/m_price.h"

#include <QCloseEvent>
#include <QShowEvent>
#include <QTimer>

#include "framework/forms/messages.h"
#include "framework/forms/nelvprogressbar.h"
#include "framework/forms/nelvtextbox.h"
#include "framework/globals.h"
#include "framework/run_log.h"
#include "platform/db/installation.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"

namespace prices {

m_price::m_price(const QString& org, const QString& firm, QWidget* parent)
    : nelvform(QStringLiteral("m_price"), parent), org_(org.trimmed().isEmpty() ? QString() : xbase::padr(org, 3)),
      firm_(firm.trimmed().isEmpty() ? QString() : xbase::padr(firm, 3))
{
    modal = true;
    // no close, minimise or maximise box: the window closes itself after the run
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    open_table(QStringLiteral("s_firm"), QStringLiteral("s_firm"), QStringLiteral("lkey"));

    using namespace forms;
    const auto shown_only = [](QWidget* w) {
        auto* b = static_cast<nelvtextbox*>(w);
        b->setReadOnly(true);
        b->setFocusPolicy(Qt::NoFocus);
    };
    build_.place(*this, stack({column({text(QStringLiteral("org")).unbound().width(60).then(shown_only).into(i_org),
                                       text(QStringLiteral("firm")).unbound().width(60).then(shown_only).into(i_firm)}),
                               label(QStringLiteral("label")),
                               widget([this](QWidget* p) -> QWidget* { return bar = new nelvprogressbar(QStringLiteral("nelvprogressbar1"), p, 300, 16); })}));
    set_designed_size(360, 150);
}

void m_price::load()
{
    nelvform::load();
    if (!org_.isEmpty()) {
        corg = org_;
        cfirm = firm_;
        nelv1.set_house(corg, cfirm);
        position_house_row();
    }
    i_org->set_value(xbase::value(corg));
    i_firm->set_value(xbase::value(cfirm));
    engines::formula_prices work(session(), nelv1);
    QString why;
    const bool may = work.may_start(corg, framework::g().user.g_user, os::clock::now(), why);
    wanted_ = may && !work.work_list(corg, cfirm, os::clock::today()).empty();
    if (!wanted_)
        outcome_.skipped = may ? QStringLiteral("no formula prices from today on") : why;
}

void m_price::init()
{
    nelvform::init();
}

void m_price::showEvent(QShowEvent* e)
{
    nelvform::showEvent(e);
    if (started_)
        return;
    started_ = true;
    // after the window is drawn, so the bar shows while the run goes
    QTimer::singleShot(0, this, [this] {
        run();
        close();
    });
}

void m_price::closeEvent(QCloseEvent* e)
{
    // the window cannot be closed while it works
    if (started_ && !done_) {
        e->ignore();
        return;
    }
    nelvform::closeEvent(e);
}

void m_price::run()
{
    if (done_)
        return;
    if (wanted_) {
        engines::formula_prices work(session(), nelv1);
        work.set_progress([this](int percent) {
            bar->update(percent);
            return true;
        });
        try {
            outcome_ = work.run(corg, cfirm, os::clock::today());
        } catch (const std::exception& e) {
            outcome_.ran = true;
            outcome_.stopped = true;
            outcome_.store_error = QStringLiteral("%1 %2").arg(1000, 5).arg(QString::fromUtf8(e.what()));
        }
        bar->update(100);
    }
    done_ = true;
    if (!outcome_.failures.empty())
        forms::messages::tell(QStringLiteral("Change Expression"), failures_text(), forms::notice_icon::warning, this);
    if (outcome_.stopped)
        forms::messages::tell(QStringLiteral("Nelv"), store_text(), forms::notice_icon::critical, this);
    if (outcome_.ran)
        framework::run_log::write(QStringLiteral("m_price"), outcome_.summary(corg, cfirm));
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
