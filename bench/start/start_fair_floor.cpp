// bench_start_fair: bench_start's fair floor, the start's same work by the shortest plan, in a
// program linked with Qt Widgets and SQLite alone. It opens the installation's three data files
// on one connection of the raw kit (the first, with the other two attached, each set up as the
// layer sets up its files, as a session holds them), and under one read transaction checks
// that each file's schema is the one it expects by one read of the file's schema text
// (hashed and compared with the digest the parent wrote: the read parses the file's schema, as
// any first statement must), reads the rows the sign-on form shows (its four texts and the
// first user in code order), and shows a main window and over it a dialog with the sign-on
// form's widgets (the title, two labels, two line edits, two buttons). It prints the monotonic
// clock once the dialog is shown, and then two zeros (bench_start reads three lines).
//
// bench_start_fair <root> <digests> [texts]: <digests> holds one line per file, "<path> <hex
// digest>"; with "texts", the dialog's texts are printed in place of the times (what
// bench_start compares with the sign-on form's before it times them).
#include <cstdio>

#include <sqlite3.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWindow>

#include "bench_raw.h"
#include "bench_timing.h"
#include "schema_digest_floor.h"
#include "widget_texts_floor.h"

namespace {

QString one_text(sqlite3* db, const char* sql, const QByteArray& a, const QByteArray& b)
{
    sqlite3_stmt* st = nullptr;
    QString out;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK)
        return out;
    sqlite3_bind_text(st, 1, a.constData(), int(a.size()), SQLITE_STATIC);
    if (!b.isNull())
        sqlite3_bind_text(st, 2, b.constData(), int(b.size()), SQLITE_STATIC);
    if (sqlite3_step(st) == SQLITE_ROW)
        out = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))).trimmed();
    sqlite3_finalize(st);
    return out;
}

}  // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    if (argc < 3)
        return 2;
    const QString root = QString::fromLocal8Bit(argv[1]);
    QFile digests(QString::fromLocal8Bit(argv[2]));
    if (!digests.open(QIODevice::ReadOnly))
        return 2;
    const QList<QByteArray> lines = digests.readAll().trimmed().split('\n');
    if (lines.size() != 3)
        return 2;
    static const char* const names[3] = {"main", "var", "shared"};
    bench::raw_writer conn(QString::fromLocal8Bit(lines[0].split(' ').value(0)));
    sqlite3* const db = conn.handle();
    for (int i = 1; i < 3; ++i)
        conn.attach(names[i], QString::fromLocal8Bit(lines[i].split(' ').value(0)));
    // the schemas checked and the sign-on form's rows read under one read transaction: one
    // lock and one journal check of each file for all of them
    int refused = 0;
    QString user_text, password_text, ok_text, quit_text;
    conn.in_read_transaction([&] {
        for (int i = 0; i < 3; ++i)
            if (bench::schema_digest(db, names[i]) != lines[i].split(' ').value(1)) {
                refused = 4;  // not the schema this program expects
                return;
            }
        // the sign-on form's rows: its texts and the first user in code order
        // a text of the form, else the one of every form (the keys as stored, padded to width)
        const char* label_sql = "SELECT label FROM main.c_label WHERE _del = 0 AND section = ? AND pool = '      ' AND form IN "
                                "('m_signon  ', '          ') AND field = ? AND language = 'E ' ORDER BY form DESC LIMIT 1";
        user_text = one_text(db, label_sql, "LA", "user      ");
        password_text = one_text(db, label_sql, "LA", "passwd    ");
        ok_text = one_text(db, label_sql, "BC", "cmdcont   ");
        quit_text = one_text(db, label_sql, "BC", "cmdquit   ");
        if (user_text.isEmpty() || password_text.isEmpty() || ok_text.isEmpty() || quit_text.isEmpty() ||
            one_text(db, "SELECT usercode FROM var.c_user WHERE _del = 0 AND usercode >= ? ORDER BY usercode LIMIT 1", "", {}).isEmpty())
            refused = 5;  // not the rows the sign-on form shows
    });
    if (refused)
        return refused;

    QMainWindow w;
    w.resize(1280, 800);
    w.show();
    QDialog dlg(&w);
    auto* title = new QLabel(QStringLiteral("Hostel Quarters"), &dlg);
    auto* user = new QLineEdit(&dlg);
    user->setMaxLength(10);
    auto* password = new QLineEdit(&dlg);
    password->setEchoMode(QLineEdit::Password);
    password->setMaxLength(10);
    auto* ok = new QPushButton(ok_text, &dlg);
    ok->setDefault(true);
    auto* quit = new QPushButton(quit_text, &dlg);
    auto* column = new QVBoxLayout(&dlg);
    column->addWidget(title);
    auto* r1 = new QHBoxLayout;
    r1->addWidget(new QLabel(user_text, &dlg));
    r1->addWidget(user);
    auto* r2 = new QHBoxLayout;
    r2->addWidget(new QLabel(password_text, &dlg));
    r2->addWidget(password);
    auto* bar = new QHBoxLayout;
    bar->addWidget(ok);
    bar->addWidget(quit);
    column->addLayout(r1);
    column->addLayout(r2);
    column->addLayout(bar);
    user->setFocus();
    dlg.show();
    QElapsedTimer wait;
    wait.start();
    while (!(dlg.windowHandle() && dlg.windowHandle()->isExposed()) && wait.elapsed() < 5000)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    QApplication::processEvents();
    if (argc > 3 && QByteArray(argv[3]) == "texts")
        std::fputs(bench::widget_texts(dlg).constData(), stdout);
    else
        std::printf("%.3f\n0\n0\n", bench::clock_ms());
    return 0;
}
