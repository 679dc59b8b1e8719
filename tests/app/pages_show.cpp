// A look at every registered form (not a test): pages_show OUT_DIR [FORM...] opens each form
// (all registered ones without names) on a new installation as the menu opens it and saves
// each page of its page frames as OUT_DIR/<form>-<n>.png and its focus chain, once every
// page was shown, as OUT_DIR/<form>.txt, so that two builds can be compared page by page.
#include <QApplication>
#include <QDir>
#include <QMdiSubWindow>
#include <QFile>
#include <QTabWidget>
#include <QTextStream>

#include "app/every_form.h"
#include "framework/forms/form_registry.h"
#include "framework/forms/messages.h"
#include "framework/forms/nelvform.h"
#include "framework/globals.h"
#include "shell/desk_dialogs.h"
#include "shell/desk_program.h"
#include "shell/main_window.h"
#include "shell/signon.h"
#include "new_desk.h"

namespace {

// The form's widgets in their focus chain, each with its place on its parent.
void write_tree(QWidget& form, const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return;
    QTextStream t(&file);
    QWidget* w = &form;
    do {
        if (!w->objectName().isEmpty() && !w->objectName().startsWith(QLatin1String("qt_")))
            t << w->metaObject()->className() << ' ' << w->objectName() << ' ' << w->geometry().x() << ',' << w->geometry().y() << ' '
              << w->geometry().width() << 'x' << w->geometry().height() << '\n';
        w = w->nextInFocusChain();
    } while (w && w != &form);
}

void settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    const QDir out(QString::fromLocal8Bit(argv[1]));
    QStringList wanted;
    for (int i = 2; i < argc; ++i)
        wanted << QString::fromLocal8Bit(argv[i]);
    app::register_every_form();
    forms::messages::set_responder([](const forms::question&) { return 1; });
    QTemporaryDir dir;
    const std::unique_ptr<shell::desk_program> desk = fixture::new_desk(dir.path());
    shell::desk_program& p = *desk;
    if (!p.start())
        return 1;
    shell::signon s(p.session(), p.root(), p.throttle());
    if (!s.sign_on(QStringLiteral("SUPERVISOR"), QStringLiteral("Secret1"), {}).signed_on)
        return 1;
    p.after_sign_on();
    for (nelvform* open : p.window().findChildren<nelvform*>())
        delete open;
    p.window().resize(1400, 900);
    p.window().show();
    settle();
    for (const QString& name : forms::form_registry::names()) {
        if (!wanted.isEmpty() && !wanted.contains(name))
            continue;
        if (!forms::form_registry::can_make(name))
            continue;
        nelvform* f = forms::form_registry::make(name, {});
        if (!f)
            continue;
        f->show_form(&p.window().area());
        settle();
        QWidget* shown = f->parentWidget() ? f->parentWidget() : f;
        int n = 0;
        shown->grab().save(out.filePath(QStringLiteral("%1-%2.png").arg(name).arg(++n)));
        for (QTabWidget* t : f->findChildren<QTabWidget*>())
            for (int i = 1; i < t->count(); ++i) {
                t->setCurrentIndex(i);
                settle();
                shown->grab().save(out.filePath(QStringLiteral("%1-%2.png").arg(name).arg(++n)));
            }
        // pages made on their first entry are in the chain now
        write_tree(*f, out.filePath(name + QStringLiteral(".txt")));
        if (auto* sub = qobject_cast<QMdiSubWindow*>(f->parentWidget()))
            delete sub;
        else
            delete f;
        settle();
    }
    return 0;
}
