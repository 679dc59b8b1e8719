/*
 * Connects the audit engine to the screen. va_asker wraps message boxes and the progress window in
 * callbacks, which the engine calls without knowing any widget. engine_of looks up the engine for
 * a log number, and varnakthermo draws the progress those callbacks report. The callbacks keep
 * plain pointers to the parent and the progress window, so both must outlive the asker.
 */
#include "admin/va_parts.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <cmath>

#include "engines/admin/audit_trail.h"
#include "framework/forms/form_builder.h"
#include "framework/forms/messages.h"
#include "framework/forms/nelvprompt.h"

using namespace engines::admin;

namespace admin {

asker va_asker(QWidget* parent, varnakthermo* thermo)
{
    asker a;
    a.tell = [parent](const QString& title, const QString& text, asker::icon i) {
        // Three icons are matched by name and whatever is left falls to information, so an icon
        // added to the engine's list shows as information until it gets its own case here.
        const forms::notice_icon icon = i == asker::icon::stop          ? forms::notice_icon::critical
                                        : i == asker::icon::exclamation ? forms::notice_icon::warning
                                        : i == asker::icon::question    ? forms::notice_icon::question
                                                                        : forms::notice_icon::information;
        forms::messages::tell(title, text, icon, parent, QStringLiteral("varnak"));
    };
    a.question = [parent](const QString& title, const QString& text) {
        forms::question q;
        q.source = QStringLiteral("varnak");
        q.caption = title;
        q.message = text;
        q.buttons = {QStringLiteral("&Yes"), QStringLiteral("&No")};
        // The second button, &No, is the default, so pressing Enter by habit does not agree to a
        // run.
        q.code = QStringLiteral("2");
        q.icon = forms::notice_icon::question;
        return forms::messages::ask(q, parent);
    };
    if (thermo)
        a.progress = [thermo](double p, const QString& m) {
            // The first report below 100 brings the window up. A run whose only report is 100
            // never flashes it, and a report below 100 after it has hidden shows it again.
            if (!thermo->isVisible() && p < 100)
                thermo->show();
            thermo->UpdateBar(p, m);
        };
    return a;
}

varnak* engine_of(int log) { return audit_trail::object(log); }

varnakthermo::varnakthermo(QWidget* parent) : nelvform(QStringLiteral("varnakthermo"), parent)
{
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    using namespace forms;
    form_builder build(*this, nullptr, QString());
    build.place(*this, stack({make<nelvprompt>(QStringLiteral("lbltitle")).into(lblTitle),
                              widget([this](QWidget* p) -> QWidget* { return lblMsg = new QLabel(p); }),
                              widget([this](QWidget* p) -> QWidget* {
                                  shpTherm = new QProgressBar(p);
                                  shpTherm->setObjectName(QStringLiteral("shpTherm"));
                                  shpTherm->setRange(0, 100);
                                  shpTherm->setTextVisible(false);
                                  shpTherm->setFixedWidth(315);
                                  return shpTherm;
                              }),
                              widget([this](QWidget* p) -> QWidget* { return lblPct = new QLabel(QStringLiteral("0%"), p); })}));
    lblMsg->setObjectName(QStringLiteral("lblMsg"));
    lblPct->setObjectName(QStringLiteral("lblPct"));
    lblPct->setAlignment(Qt::AlignCenter);
    set_designed_size(440, 110);
}

void varnakthermo::UpdateBar(double percent, const QString& message)
{
    // The bar and label use the rounded value but hiding uses the unrounded one: 99.6 shows "100%"
    // and the window stays until a report reaches 100, while 130 is cut to 100 and hides it.
    const double p = percent < 0 ? 0 : percent > 100 ? 100 : percent;
    if (!message.isEmpty())
        lblMsg->setText(message);
    const int whole = int(std::lround(p));
    lblPct->setText(QString::number(whole) + u'%');
    shpTherm->setValue(whole);
    if (isVisible()) {
        raise();
        // Paints at once instead of queueing an update, so the bar moves even while the run keeps
        // the event loop from turning.
        repaint();
    }
    if (p >= 100)
        hide();
}

// A close is let through once the "releasing" property is true. UpdateBar's hide() sends no close
// event, so it is not held up here.
void varnakthermo::closeEvent(QCloseEvent* e)
{
    // the run it belongs to closes it, never the user
    if (!property("releasing").toBool())
        e->ignore();
}

}  // namespace admin
