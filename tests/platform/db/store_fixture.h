// The stores the store tests run on: SQLite always, PostgreSQL when the test run started
// its server (HQ_PG_SERVER names the file holding the server's socket folder). Each
// place is fresh: a temporary installation folder, on the server a database of its own.
#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <map>
#include <memory>

#include "fixtures/test_store.h"
#include "platform/db/installation.h"
#include "platform/db/internal/pg_store.h"
#include "platform/db/internal/field_codec.h"
#include "platform/db/internal/sqlite_store.h"
#include "platform/db/internal/table_layout.h"

namespace store_test {

// The socket folder of the run's server; empty when the run has none.
inline QString pg_server() { return test_store::server_folder(); }

inline db::store_settings pg_settings(const QString& database) { return test_store::server_settings(database); }

inline QStringList kinds()
{
    QStringList k{QStringLiteral("sqlite")};
    if (!pg_server().isEmpty())
        k << QStringLiteral("postgresql");
    return k;
}

class place {
public:
    place(const QString& kind, std::shared_ptr<const db::schema> s)
        : kind_(kind), inst_(std::make_shared<db::installation>(dir_.path(), s)), schema_(std::move(s))
    {
        if (kind_ == QLatin1String("postgresql")) {
            static int seq = 0;
            database_ = QStringLiteral("hq_test_%1_%2").arg(QCoreApplication::applicationPid()).arg(++seq);
            db::pg_store(pg_settings(QStringLiteral("postgres"))).exec("CREATE DATABASE " + database_.toStdString());
        }
    }
    ~place()
    {
        if (!database_.isEmpty()) {
            try {
                db::pg_store(pg_settings(QStringLiteral("postgres")))
                    .exec("DROP DATABASE IF EXISTS " + database_.toStdString() + " WITH (FORCE)");
            } catch (...) {
            }
        }
    }
    place(const place&) = delete;
    place& operator=(const place&) = delete;

    std::unique_ptr<db::store> open()
    {
        if (!database_.isEmpty())
            return std::make_unique<db::pg_store>(pg_settings(database_));
        return std::make_unique<db::sqlite_store>(*inst_, dir_.filePath(QStringLiteral("session%1.db").arg(++sessions_)));
    }
    // What another process needs to open a store of this place (see opened_elsewhere).
    QStringList address() const { return {kind_, dir_.path(), database_}; }

    // A store of the place at `address` for a child process, with the installation it
    // opens the SQLite files of (kept alive by the caller).
    static std::unique_ptr<db::store> opened_elsewhere(const QStringList& address, std::shared_ptr<const db::schema> s,
                                                       std::shared_ptr<db::installation>& inst)
    {
        if (address.value(0) == QLatin1String("postgresql"))
            return std::make_unique<db::pg_store>(pg_settings(address.value(2)));
        inst = std::make_shared<db::installation>(address.value(1), std::move(s));
        return std::make_unique<db::sqlite_store>(
            *inst, QDir(address.value(1)).filePath(QStringLiteral("child%1.db").arg(QCoreApplication::applicationPid())));
    }

private:
    QString kind_;
    QTemporaryDir dir_;
    std::shared_ptr<db::installation> inst_;
    std::shared_ptr<const db::schema> schema_;
    QString database_;
    int sessions_ = 0;
};

// One table created in a store (where missing), with rows written and read in
// their stored forms as the cursors write and read them.
struct table_in_store {
    db::store& st;
    QString database;
    db::table_layout layout;
    std::string qualified;

    table_in_store(db::store& s, const db::table_def& def)
        : st(s), database(def.database()), layout(def), qualified(s.qualified(database, def.name()))
    {
        st.open_database(database);
        if (!st.has_table(database, def.name()))
            st.create_table(database, layout);
    }

    // `fields` by name; the others blank.
    void insert(long long recno, const std::map<QString, xbase::value>& fields, bool deleted = false)
    {
        const db::table_def& def = layout.def();
        std::vector<xbase::value> row;
        for (const db::field_def& f : def.fields()) {
            auto it = fields.find(f.name);
            row.push_back(it == fields.end() ? f.blank() : f.conform(it->second, def.name()));
        }
        std::vector<db::sql_value> params{db::sql_value::integer(recno), db::sql_value::integer(deleted ? 1 : 0), db::sql_value::integer(1)};
        for (int i = 0; i < def.field_count(); ++i)
            params.push_back(db::field_codec::encode(def.field(i), row[size_t(i)], layout.map()));
        std::vector<db::sql_value> kept;
        layout.compute_maintained(row, kept);
        params.insert(params.end(), kept.begin(), kept.end());
        st.run(layout.insert_sql(qualified), params, def.name());
    }

    // `field` of the live rows in the order of `tag`.
    QStringList column_in_order(const QString& tag, const QString& field)
    {
        const int plan = layout.plan_index(tag);
        const db::table_layout::plan_sql& s = layout.sql(plan);
        const int fi = layout.def().field_index(field);
        const db::field_def& f = layout.def().field(fi);
        db::store::result r = st.rows("SELECT " + s.select_list + " FROM " + qualified + " WHERE " + s.where_live + " ORDER BY "
                                      + s.order_asc,
                                  {}, layout.def().name());
        QStringList out;
        for (size_t i = 0; i < r.rows(); ++i) {
            const db::sql_value& c = r.at(i, layout.field_cell(plan, fi));
            xbase::value v = c.is_text ? db::field_codec::decode_text(f, c.t.constData(), int(c.t.size()), layout.map())
                                : db::field_codec::decode_int(f, c.i);
            out << (v.is_text() ? v.text() : v.is_date() ? QString::number(v.as_date().jdn()) : v.number().to_qstring());
        }
        return out;
    }

    long long count()
    {
        return st.rows("SELECT count(*) FROM " + qualified, {}, layout.def().name()).at(0, 0).i;
    }
};

}  // namespace store_test
