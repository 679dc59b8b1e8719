// Shows the framework's dialogs for a look at them: the date picker ("calendar"), the
// calculator ("calc"), the validation-message list ("errors") or a question ("question"),
// over a small form. Quits by itself after a moment. Not a test.
#include <QApplication>
#include <QTimer>
#include <QVBoxLayout>

#include "forms_fixture.h"
#include "framework/forms/m_calc.h"
#include "framework/forms/m_calendar.h"
#include "framework/forms/m_errormsg.h"
#include "framework/forms/messages.h"
#include "framework/forms/nelvprompt.h"
#include "framework/forms/nelvtextbox.h"
#include "platform/db/cursor.h"
#include "platform/db/installation.h"
#include "platform/os/clock.h"

// Builds a form over one unsaved t_room record and opens one dialog above it, chosen by the first
// command-line argument. The installation comes first, since forms_installation also registers
// itself for forms, and the labels are written before the form is started. The dialog is opened
// from a timer, once the event loop runs and the form is on screen. The calculator and the date
// picker are opened for the form's own text boxes, the other two just lie over it.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // An unknown word is not refused: it ends in the last branch below and shows the calendar, as
    // no argument does.
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("calendar");
    framework::g() = {};
    fixture::forms_installation h;
    for (const char* file : {"forms.tsv", "controls.tsv", "shell.tsv"})
        h.inst->seed(QStringLiteral("c_label"), QStringLiteral(HQ_SEED_DIR "/hqfix/c_label/") + QLatin1String(file), true);
    h.label("LA", "", "", "arrival", "Arrival:");
    h.label("LA", "", "", "beds", "Amount:");
    nelvform f(QStringLiteral("s_room"));
    f.lorgfirm = false;
    db::cursor& rooms = f.open_table(QStringLiteral("t_room"));
    rooms.append();
    // Forty days is more than the longest month, so the date falls in a later month than today's.
    rooms.replace("arrival", xbase::value(os::clock::today().add_days(40)));
    rooms.replace("beds", xbase::value(xbase::decimal(12)));
    auto* l = new QVBoxLayout(&f);
    l->addWidget(new nelvprompt(QStringLiteral("arrival"), &f));
    auto* arrival = new nelvtextbox(QStringLiteral("i_arrival"), &f, QStringLiteral("arrival"));
    l->addWidget(arrival);
    l->addWidget(new nelvprompt(QStringLiteral("beds"), &f));
    auto* beds = new nelvtextbox(QStringLiteral("i_beds"), &f, QStringLiteral("beds"));
    l->addWidget(beds);
    l->addStretch(1);
    f.set_designed_size(320, 200);
    f.start();
    f.refresh_form();
    f.show();
    QTimer::singleShot(300, [&] {
        if (mode == QLatin1String("calc")) {
            // The calculator starts from 100.00 and belongs to the beds box. The keys then arrive
            // one at a time as if typed, and no equals key is among them.
            m_calc* c = m_calc::open_for(QStringLiteral("100.00"), beds);
            for (int k : {'5', '+', '2', '*', '3', '-', '1', '.', '5'})
                c->keypress(k);
        } else if (mode == QLatin1String("errors")) {
            // Each message ends with a carriage return and line feed, the last one too.
            m_errormsg::show_messages(QStringLiteral("The room number is missing.\r\nBeds must lie between 1 and 12.\r\n"));
        } else if (mode == QLatin1String("question")) {
            forms::messages::ask(f.nelv1, QStringLiteral("msgbox01"), &f);
        } else {
            arrival->calendar_button_pressed();
        }
    });
    // The time counts from here and not from the opening of the dialog, which therefore stays up
    // for about 3.7 seconds.
    QTimer::singleShot(4000, &app, &QApplication::quit);
    return app.exec();
}
