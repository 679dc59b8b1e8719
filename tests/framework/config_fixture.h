// A fresh installation holding only the configuration tables, in a temporary folder, with
// one data session over it and helpers that write rows as a test states them.
#pragma once

#include <initializer_list>
#include <memory>
#include <utility>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "framework/globals.h"
#include "platform/db/cursor.h"
#include "platform/db/installation.h"
#include "platform/db/schema.h"
#include "platform/db/session.h"
#include "platform/db/table_def.h"
#include "fixtures/test_store.h"

namespace fixture {

using field_values = std::initializer_list<std::pair<const char*, xbase::value>>;

// Parses each listed table from its .tbl file under HQ_SCHEMA_DIR and then adds the two
// change-count scripts. Each call builds a new schema, so a caller such as forms_schema() can add
// tables of its own without touching another test's schema.
inline std::shared_ptr<db::schema> config_schema()
{
    // The first name is the folder and the second the table: {"hqvar", "c_user"} reads
    // hqvar/c_user.tbl, and the folder name is handed to the parser as well.
    static const char* tables[][2] = {
        {"hqfix", "c_genera"}, {"hqfix", "c_label"},   {"hqfix", "c_check"}, {"hqfix", "c_check_d"},
        {"hqfix", "c_code"},   {"hqfix", "c_code_d"},  {"hqfix", "c_pool"},  {"hqfix", "c_printer"},
        {"hqvar", "c_number"}, {"hqvar", "c_user"},    {"hqvar", "s_firm"},
    };
    auto s = std::make_shared<db::schema>();
    for (const auto& t : tables) {
        const QString file = QStringLiteral(HQ_SCHEMA_DIR "/%1/%2.tbl").arg(QLatin1String(t[0]), QLatin1String(t[1]));
        QFile f(file);
        // qFatal ends the program here, so a wrong schema path shows up by its file name and not
        // later as a table that cannot be opened.
        if (!f.open(QIODevice::ReadOnly))
            qFatal("schema file %s missing", qPrintable(file));
        s->add(db::table_def::parse(QString::fromUtf8(f.readAll()), QLatin1String(t[0]), file));
    }
    // The change counts of the configuration's tables, as an installation's file keeps them.
    for (const bool server : {false, true}) {
        // Both passes add a script under the same name, changes.sql. With server false the text
        // comes from hqfix/changes.sql, with server true from hqfix/postgresql/changes.sql; the
        // flag passed along tells the two apart.
        const QString file = QStringLiteral(HQ_SCHEMA_DIR "/hqfix/%1changes.sql").arg(server ? QStringLiteral("postgresql/") : QString());
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            qFatal("script %s missing", qPrintable(file));
        s->add_script({QStringLiteral("hqfix"), QStringLiteral("changes.sql"), QString::fromUtf8(f.readAll()), server});
    }
    return s;
}

// The order of the members matters: they are destroyed from the last to the first, so the session
// goes before this hold on the installation, and the temporary folder is removed after both.
struct installation {
    QTemporaryDir dir;
    std::shared_ptr<db::installation> inst;
    std::unique_ptr<db::session> s;

    // Without a root the temporary folder is filled and its tables are created. With a root the
    // installation there is opened as it stands: nothing is placed in it and create_or_update() is
    // not run, so a test can open an existing folder a second time.
    explicit installation(const QString& root = {}, std::shared_ptr<db::schema> tables = config_schema())
    {
        if (root.isEmpty())
            test_store::place(dir.path());
        inst = std::make_shared<db::installation>(root.isEmpty() ? dir.path() : root, std::move(tables));
        if (root.isEmpty())
            inst->create_or_update();
        s = std::make_unique<db::session>(inst);
    }

    // Appends one stored row to `table` (written at once, through a cursor of its own).
    void row(const QString& table, field_values values)
    {
        // One cursor per table is opened at the first row and reused after that, as fx_c_label for
        // c_label. The prefix keeps it apart from cursors that tests open under the table's own
        // name, and amend() finds the row again through the same alias.
        const QString alias = QStringLiteral("fx_") + table;
        db::cursor& c = s->is_open(alias) ? s->at(alias) : s->open(table, alias);
        c.append();
        for (const auto& [name, v] : values)
            c.replace(QString::fromLatin1(name), v);
        c.save();
    }

    // Writes a label for language "E ", two characters wide with its blank. Fields given in
    // `more`, such as header or width, go onto the same row in a second save.
    void label(const QString& section, const QString& pool, const QString& form, const QString& field,
               const QString& text, field_values more = {})
    {
        row(QStringLiteral("c_label"), {{"section", section}, {"pool", pool}, {"form", form}, {"field", field},
                                        {"language", QStringLiteral("E ")}, {"label", text}});
        amend(QStringLiteral("c_label"), more);
    }
    // Pool and form come last, so a call that states them must also pass the control and `more`,
    // if need be as {}.
    void code(const QString& list_field, const QString& code, const QString& control = {}, field_values more = {},
              const QString& pool = {}, const QString& form = {})
    {
        row(QStringLiteral("c_code"), {{"pool", pool}, {"form", form}, {"field", list_field}, {"code", code},
                                       {"control", control}});
        amend(QStringLiteral("c_code"), more);
    }
    // The text is tied to its code by field, code and language; pool and form are not written
    // here.
    void descript(const QString& list_field, const QString& code, const QString& text,
                  const QString& language = QStringLiteral("E "))
    {
        row(QStringLiteral("c_code_d"), {{"field", list_field}, {"code", code}, {"language", language}, {"descript", text}});
    }
    // Writes the check itself; its text is a separate c_check_d row, which message() writes under
    // the same pool, form and field.
    void rule(const QString& pool, const QString& form, const QString& field, field_values more = {})
    {
        row(QStringLiteral("c_check"), {{"pool", pool}, {"form", form}, {"field", field}});
        amend(QStringLiteral("c_check"), more);
    }
    void message(const QString& pool, const QString& form, const QString& field, const QString& text)
    {
        row(QStringLiteral("c_check_d"), {{"pool", pool}, {"form", form}, {"field", field},
                                          {"language", QStringLiteral("E ")}, {"errorm", text}});
    }
    // A marked row is still written and stays in the table; it merely carries "Y" in its `delete`
    // field, which is otherwise empty.
    void pool(const QString& org, const QString& firm, const QString& field, const QString& pool, bool marked = false)
    {
        row(QStringLiteral("c_pool"), {{"org", org}, {"firm", firm}, {"field", field}, {"pool", pool},
                                       {"delete", QString(marked ? QStringLiteral("Y") : QString())}});
    }

private:
    // Changes further fields of the row just written.
    void amend(const QString& table, field_values more)
    {
        if (more.size() == 0)
            return;
        // Relies on the cursor still standing on the row that row() has just appended. Call it
        // directly after row() for the same table, or another row is changed.
        db::cursor& c = s->at(QStringLiteral("fx_") + table);
        for (const auto& [name, v] : more)
            c.replace(QString::fromLatin1(name), v);
        c.save();
    }
};

// The control `name` of kind W on a form; the test stops when the form has none.
template <class W>
W& input(QObject& form, const char* name)
{
    // The search goes through all levels below the form, so controls on pages are found too. Both
    // the object name and the class must match.
    W* w = form.findChild<W*>(QString::fromLatin1(name));
    if (!w)
        qFatal("no input %s", name);
    return *w;
}

// The time defaults to midnight here but to noon in qt_at(): at(2026, 3, 10) is 00:00 and
// qt_at(2026, 3, 10) is 12:00. State the hour in both when comparing them.
inline xbase::datetime at(int y, int m, int d, int h = 0, int mi = 0)
{
    return xbase::datetime::from_parts(xbase::date::from_ymd(y, m, d), h, mi);
}

inline QDateTime qt_at(int y, int m, int d, int h = 12, int mi = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, mi));
}

}  // namespace fixture
