// The copy's read-back: the server table walked by Recno beside the local records in record
// order, each local field compared with the column of its name.
#include "engines/guests/mysql_copy.h"

#include <QFile>

#include "platform/db/cursor.h"
#include "platform/db/field_def.h"
#include "platform/db/session.h"
#include "platform/db/table_def.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/decimal.h"
#include "platform/xbase/value.h"

namespace engines::guests {

namespace {

using xbase::kind;

// Whether the server's text of a column holds the local value, read as the local field.
bool same(const db::field_def& f, const xbase::value& local, const std::optional<QByteArray>& server)
{
    const QString text = server ? QString::fromUtf8(*server) : QString();
    switch (f.type) {
    case kind::text: return local.text() == text.leftJustified(f.width, u' ', true);
    case kind::memo: return local.text() == text;
    case kind::logical:
        if (text == u"X")
            return local.logical();
        if (text == u"O")
            return !local.logical();
        return false;
    case kind::number:
    case kind::integer:
    case kind::currency: {
        const auto n = xbase::decimal::parse(text.trimmed());
        return n && *n == local.number();
    }
    default: return mysql_copy::value_text(f, local) == text;
    }
}

}  // namespace

bool mysql_copy::verify_table(const db::table_def& t, mirror::mysql_client& reader)
{
    db::cursor& c = local_.at(source_alias_name());
    if (c.reccount() == 0) {
        drop_recno(t);
        return true;
    }
    out(QStringLiteral("Reading MySQL table's data"));
    long long rows = 0;
    reader.query(QStringLiteral("SELECT COUNT(*) FROM ") + mirror::mysql_client::quoted(t.name()),
                 [&](const std::vector<QString>&, const mirror::mysql_client::row& r) {
                     if (!r.empty() && r[0])
                         rows = r[0]->toLongLong();
                 });
    out(QStringLiteral("Verifying MySQL table's data"));
    std::vector<int> column;  // per local field its column in the server's rows
    long long n = 0;
    int differences = 0;
    bool local_done = !c.go_top() || c.eof();
    bool more = false, stopped = false;
    const bool read = reader.query(
        QStringLiteral("SELECT * FROM ") + mirror::mysql_client::quoted(t.name()) + QStringLiteral(" ORDER BY Recno"),
        [&](const std::vector<QString>& names, const mirror::mysql_client::row& r) {
            if (stopped)
                return;
            if (column.empty())
                for (int i = 0; i < t.field_count(); ++i) {
                    int at = -1;
                    for (size_t k = 0; k < names.size(); ++k)
                        if (names[k].compare(t.field(i).name, Qt::CaseInsensitive) == 0)
                            at = int(k);
                    column.push_back(at);
                }
            ++n;
            if (hooks_.progress && n % 1000 == 0)
                hooks_.progress(QStringLiteral("Record: %1/%2").arg(n).arg(rows));
            const bool behind = local_done;
            QStringList fields;
            for (int i = 0; i < t.field_count(); ++i) {
                const db::field_def& f = t.field(i);
                const xbase::value local = behind ? f.blank() : c.get(i);
                const std::optional<QByteArray> none;
                if (!same(f, local, column[size_t(i)] >= 0 ? r[size_t(column[size_t(i)])] : none))
                    fields << f.name;
            }
            if (!fields.isEmpty()) {
                out(QStringLiteral("ERROR: Difference found in record %1, field(s) ").arg(n) + fields.join(QStringLiteral(", ")));
                if (++differences > 10) {
                    out(QStringLiteral("ERROR: Too many differences found, skipping remaining records"));
                    local_done = true;
                    stopped = true;
                    return;
                }
            }
            if (behind) {
                out(QStringLiteral("ERROR: MySQL table has MORE records than LBQ table"));
                more = true;
                stopped = true;
                return;
            }
            c.skip();
            local_done = c.eof();
        });
    bool ok = false;
    if (!read || n == 0) {
        out(QStringLiteral("ERROR: Could not read MySQL table ") + t.name());
    } else {
        const bool less = !local_done;
        if (less)
            out(QStringLiteral("ERROR: MySQL table has LESS records than LBQ table"));
        if (differences == 0 && !more && !less) {
            out(QStringLiteral("MySQL table ") + t.name() + QStringLiteral(" verified successfully"));
            QFile::remove(dump_path(t.name()));
            ok = true;
        }
    }
    drop_recno(t);
    return ok;
}

}  // namespace engines::guests
