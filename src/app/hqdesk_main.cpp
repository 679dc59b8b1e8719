// hqdesk: the interactive front-office program.
#include <cstdio>
#include <iostream>
#include <string>

#include <termios.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QTextStream>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>

#include "app/every_form.h"
#include "engines/guests/mysql_mirror.h"
#include "framework/forms/event_errors.h"
// --- journal browser and void
// --- end journal browser and void
#include "framework/forms/form_builder.h"
#include "reports/report_services.h"
#include "shell/desk_program.h"
#include "shell/installation_setup.h"
#include "shell/start_arguments.h"
#include "shell/store_copy_command.h"

namespace {

// The first supervisor's password of a new installation, typed twice on the terminal
// without echo.
std::optional<QString> ask_on_terminal()
{
    // The settings found at the start are kept, and each prompt puts them back, so echo is off
    // only while a password line is being read.
    termios old{};
    tcgetattr(STDIN_FILENO, &old);
    termios quiet = old;
    quiet.c_lflag &= ~tcflag_t(ECHO);
    const auto read_line = [&](const char* prompt) {
        std::cerr << prompt << std::flush;
        tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
        std::string line;
        std::getline(std::cin, line);
        tcsetattr(STDIN_FILENO, TCSANOW, &old);
        // With echo off the user's Enter does not show, so the line break is written here to keep
        // the next prompt on its own line.
        std::cerr << '\n';
        return QString::fromStdString(line);
    };
    std::cerr << "This folder holds no installation yet. A new one is created with the supervisor "
              << shell::installation_setup::supervisor_code << ".\n";
    // Each try asks for both entries again. Two failed pairs followed by a good one still return
    // the password; a third failure returns nothing.
    for (int tries = 0; tries < 3; ++tries) {
        const QString a = read_line("Supervisor password: ");
        const QString b = read_line("Repeat the password: ");
        QString problem = shell::installation_setup::password_problem(a);
        // The comparison is made only for a password that passes the rules, so one problem is told
        // at a time.
        if (problem.isEmpty() && a != b)
            problem = QStringLiteral("The two passwords differ.");
        if (problem.isEmpty())
            return a;
        std::cerr << problem.toStdString() << '\n';
    }
    return std::nullopt;
}

// The same in a window, when the program was not started from a terminal. The installation
// does not exist yet, so its texts are not there to be read.
std::optional<QString> ask_in_window()
{
    QDialog d;
    d.setObjectName(QStringLiteral("m_newinst"));
    d.setWindowTitle(QStringLiteral("New installation"));
    auto* intro = new QLabel(QStringLiteral("This folder holds no installation yet.\nA new one is created with the supervisor %1.")
                                 .arg(QLatin1String(shell::installation_setup::supervisor_code)),
                             &d);
    auto* a = new QLineEdit(&d);
    auto* b = new QLineEdit(&d);
    for (QLineEdit* e : {a, b}) {
        e->setEchoMode(QLineEdit::Password);
        // Both fields stop at 10 characters, so a longer password cannot be typed here.
        e->setMaxLength(10);
    }
    auto* problem = new QLabel(&d);
    problem->setStyleSheet(QStringLiteral("color: #b00020;"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &d);
    using forms::widget;
    forms::form_builder().place(d, forms::stack({widget(intro),
                                                 forms::column({forms::row(new QLabel(QStringLiteral("Supervisor password")), {widget(a)}),
                                                                forms::row(new QLabel(QStringLiteral("Repeat the password")), {widget(b)})}),
                                                 widget(problem), widget(buttons)}));
    QObject::connect(buttons, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    // OK is not tied to accept directly. A bad entry puts its problem in the label and leaves the
    // window open for another attempt, so an accepted dialog means the password passed the rules
    // and both entries agree.
    QObject::connect(buttons, &QDialogButtonBox::accepted, &d, [&] {
        QString p = shell::installation_setup::password_problem(a->text());
        if (p.isEmpty() && a->text() != b->text())
            p = QStringLiteral("The two passwords differ.");
        if (p.isEmpty())
            d.accept();
        else
            problem->setText(p);
    });
    // Cancel and closing the window both end here and return no password.
    if (d.exec() != QDialog::Accepted)
        return std::nullopt;
    return a->text();
}

}  // namespace

int main(int argc, char* argv[])
{
    // Qt picks its platform when the application object is made, so this has to look at the raw
    // arguments before that. "--prepare" must match exactly, while the other two match by their
    // beginning because a value follows the equals sign.
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]) == "--prepare" || std::string(argv[i]).rfind("--store-copy=", 0) == 0 ||
            std::string(argv[i]).rfind("--seal-mirror-password=", 0) == 0)
            qputenv("QT_QPA_PLATFORM", "offscreen");  // no window: no screen needed
    // an error that leaves an event is told and the desk goes on (framework/forms/event_errors.h)
    forms::desk_application app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("hqdesk"));
    report_services::install(false);
    shell::desk_program::options o;
    // The first argument is the program's own name and is dropped before parsing.
    o.args = shell::start_arguments::parse(QApplication::arguments().mid(1));
    // Copying the store and sealing a password are complete commands. They return their exit code
    // from here, before any form is registered or the desk program is made.
    if (!o.args.store_copy.isEmpty()) {
        QTextStream out(stdout), err(stderr);
        return shell::store_copy_command::run(QDir::currentPath(), o.args.store_copy, o.args.replace, out, err);
    }
    if (!o.args.seal_mirror.isEmpty()) {
        // the clear password never reaches the command line or a file
        if (o.args.seal_mirror != u"mysql" && o.args.seal_mirror != u"myuser") {
            std::cerr << "hqdesk: --seal-mirror-password takes mysql or myuser.\n";
            return 2;
        }
        termios old{};
        // True only when input is a terminal whose settings could be read. Piped input therefore
        // gets no prompt, and no settings are changed or restored for it.
        const bool tty = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &old) == 0;
        if (tty) {
            termios quiet = old;
            quiet.c_lflag &= ~tcflag_t(ECHO);
            std::cerr << "Mirror password: " << std::flush;
            tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
        }
        std::string line;
        std::getline(std::cin, line);
        if (tty) {
            tcsetattr(STDIN_FILENO, TCSANOW, &old);
            std::cerr << '\n';
        }
        QString problem;
        const auto sealed = engines::guests::mirror_password::seal(QDir::currentPath(), o.args.seal_mirror, QString::fromStdString(line), problem);
        std::fill(line.begin(), line.end(), ' ');
        if (!sealed) {
            // Exit code 1 stands for a failed sealing, 2 for a wrong mirror name above and 0 for
            // success.
            std::cerr << "hqdesk: " << problem.toStdString() << '\n';
            return 1;
        }
        // The sealed text alone goes to standard output. Prompts and errors go to the error
        // stream, so a caller can capture the result without them.
        std::cout << sealed->toStdString() << '\n';
        return 0;
    }
    // A driven run reads its input from standard input, and "-" would read the password from the
    // same stream, so the combination is refused before anything starts.
    if (o.args.driven && o.args.supervisor_password_file == QLatin1String("-")) {
        std::cerr << "hqdesk: --driven takes standard input; the password cannot come from there too.\n";
        return 1;
    }
    // Without a window (--prepare) only a terminal can be asked.
    o.ask_password = [prepare = o.args.prepare]() -> std::optional<QString> {
        // A terminal is preferred even when a window could be shown. Without one, a prepare run
        // returns no password, since its offscreen window could never be answered. The flag is
        // captured by value because the options are moved into the program below.
        if (isatty(STDIN_FILENO))
            return ask_on_terminal();
        return prepare ? std::nullopt : ask_in_window();
    };
    // The forms must be in the registry before the desk program starts and asks for them.
    app::register_every_form();
    shell::desk_program program(std::move(o));
    return program.run();
}
