// A look at the shell's windows (not a test): shell_forms_show [read|write|designer] shows
// the messages form on its reading or writing page, or the layout designer, on a new
// installation with a few users and a message. Quits by itself after a moment.
#include <QApplication>
#include <QTimer>

#include "engines/common/user_messages.h"
#include "framework/forms/nelveditbox.h"
#include "framework/forms/nelvpageframe.h"
#include "framework/globals.h"
#include "framework/nelv.h"
#include "platform/report/layout.h"
#include "shell/m_designer.h"
#include "shell/s_msg.h"
#include "shell_fixture.h"

// Fills a temporary installation with users and one message, opens a single window on it and runs
// the event loop until a timer ends it. The first argument picks the window: "designer" builds,
// saves and opens a layout, "write" turns the messages form to its second page, and anything else
// leaves that form as it starts. The installation is handed to the forms before one is
// constructed, and the current user is switched between sending and showing.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("read");
    fixture::desk_installation inst;
    nelvform::set_installation(inst.inst);
    framework::g().run.g_autostart = true;
    for (const char* u : {"ANNA", "BERT", "CARLA", "DIEGO"}) {
        db::cursor& c = inst.table(QStringLiteral("c_user"));
        c.append();
        c.replace(QStringLiteral("usercode"), QString::fromLatin1(u));
        c.replace(QStringLiteral("seclevel"), QStringLiteral("20"));
        c.save();
    }
    nelv n(*inst.s, nelv::owner_info{QStringLiteral("screen"), false, {}, {}});
    // User codes are held ten wide, so "BERT" becomes four letters and six blanks. BERT sends; the
    // switch to ANNA below makes the form open for one of the recipients.
    framework::g().user.g_user = xbase::padr(QStringLiteral("BERT"), 10);
    engines::common::user_messages::sendmessage(n, framework::g(), *inst.s, QStringLiteral("ANNA\r\nCARLA"), false, false,
                                      QStringLiteral("The group from Porto arrives at six; rooms 101 to 104 are ready."));
    framework::g().user.g_user = xbase::padr(QStringLiteral("ANNA"), 10);
    // Declared after the application and the installation, so the window is destroyed before
    // either of them.
    std::unique_ptr<QWidget> shown;
    if (mode == QLatin1String("designer")) {
        report::layout l;
        l.title = QStringLiteral("Arrivals");
        report::element e;
        e.expression = QStringLiteral("guest_name");
        e.width = 20000;
        e.height = 2000;
        l.add(report::band_type::page_header, e);
        // The same element is added again with only its expression changed; the width and height
        // set above carry over.
        e.expression = QStringLiteral("room");
        l.add(report::band_type::detail, e);
        const QString path = inst.dir.filePath(QStringLiteral("arrivals.hqr"));
        l.save(path);
        auto* d = new shell::m_designer(QStringLiteral("Report layouts"), path, false, report::layout_kind::report);
        d->start();
        d->setWindowTitle(QStringLiteral("Report layouts"));
        d->select(QStringLiteral("e2"));
        d->resize(900, 560);
        d->show();
        shown.reset(d);
    } else {
        auto* f = new shell::s_msg;
        f->start();
        if (mode == QLatin1String("write")) {
            f->pages->setCurrentIndex(1);
            f->set_recipients(QStringLiteral("BERT\r\n*20"));
            f->i_msg->setPlainText(QStringLiteral("Breakfast moves to the garden room tomorrow."));
        }
        f->resize(720, 460);
        f->show();
        shown.reset(f);
    }
    QTimer::singleShot(12000, &app, &QApplication::quit);
    return app.exec();
}
