#include "allotments/m_float.h"

#include <QCloseEvent>
#include <QShowEvent>
#include <QTimer>

#include "framework/forms/messages.h"
#include "framework/forms/nelvprogressbar.h"
#include "framework/forms/nelvtextbox.h"
#include "framework/run_log.h"
#include "platform/xbase/convert.h"

namespace allotments {

m_float::m_float(const QString& org, const QString& firm, QWidget* parent)
    : nelvform(QStringLiteral("m_float"), parent), org_(org.trimmed().isEmpty() ? QString() : xbase::padr(org, 3)),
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
    build_.place(*this, stack({column({text(QStringLiteral("org")).unbound().width(60).then(shown_only).into(org_box),
                                       text(QStringLiteral("firm")).unbound().width(60).then(shown_only).into(firm_box)}),
                               label(QStringLiteral("label")),
                               widget([this](QWidget* p) -> QWidget* { return pbar = new nelvprogressbar(QStringLiteral("pbar"), p, 300, 16); })}));
    set_designed_size(360, 150);
}

void m_float::load()
{
    nelvform::load();
    if (!org_.isEmpty()) {
        corg = org_;
        cfirm = firm_;
        nelv1.set_house(corg, cfirm);
        position_house_row();
    }
    org_box->set_value(xbase::value(corg));
    firm_box->set_value(xbase::value(cfirm));
}

void m_float::showEvent(QShowEvent* e)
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

void m_float::closeEvent(QCloseEvent* e)
{
    if (started_ && !done_) {
        e->ignore();
        return;
    }
    nelvform::closeEvent(e);
}

void m_float::run()
{
    if (done_)
        return;
    engines::allotment_float work(session(), &nelv1, corg, cfirm);
    result_ = work.run([this](int percent) { pbar->update(percent); });
    pbar->update(100);
    done_ = true;
    if (!result_.ok) {
        framework::run_log::write(QStringLiteral("m_float"), result_.message);
        forms::messages::tell(QStringLiteral("Nelv - Bitte melden / Please notify"), result_.message, forms::notice_icon::none, this);
    }
}

}  // namespace allotments
