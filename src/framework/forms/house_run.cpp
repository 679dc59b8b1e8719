#include "framework/forms/house_run.h"

#include <QCloseEvent>
#include <QShowEvent>

#include "framework/forms/drawn_run.h"
#include "framework/forms/nelvprogressbar.h"
#include "framework/forms/nelvtextbox.h"
#include "framework/house_key.h"
#include "platform/xbase/convert.h"

namespace forms {

house_run::house_run(const QString& form, const QString& org, const QString& firm, const QString& bar_name, QWidget* parent)
    : nelvform(form, parent), org_(org.trimmed().isEmpty() ? QString() : framework::house_key(org, firm).org()),
      firm_(firm.trimmed().isEmpty() ? QString() : framework::house_key(org, firm).firm())
{
    modal = true;
    // no close, minimise or maximise box: the window closes itself after the run
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    open_table(QStringLiteral("s_firm"), QStringLiteral("s_firm"), QStringLiteral("lkey"));

    const auto shown_only = [](QWidget* w) {
        auto* b = static_cast<nelvtextbox*>(w);
        b->setReadOnly(true);
        b->setFocusPolicy(Qt::NoFocus);
    };
    build_.place(*this, stack({column({text(QStringLiteral("org")).unbound().width(60).then(shown_only).into(i_org),
                                       text(QStringLiteral("firm")).unbound().width(60).then(shown_only).into(i_firm)}),
                               label(QStringLiteral("label")),
                               widget([this, bar_name](QWidget* p) -> QWidget* { return bar = new nelvprogressbar(bar_name, p, 300, 16); })}));
    set_designed_size(360, 150);
}

void house_run::load()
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
}

void house_run::showEvent(QShowEvent* e)
{
    nelvform::showEvent(e);
    // the bar shows while the run goes
    run_when_drawn(*this, started_, [this] {
        run();
        close();
    });
}

void house_run::closeEvent(QCloseEvent* e)
{
    // the window cannot be closed while it works
    if (started_ && !done_) {
        e->ignore();
        return;
    }
    nelvform::closeEvent(e);
}

void house_run::run()
{
    // a message of the run waits in its own event loop, where the start queued by the
    // showing would begin the run a second time
    if (done_ || running_)
        return;
    running_ = true;
    work();
    running_ = false;
    done_ = true;
}

}  // namespace forms
