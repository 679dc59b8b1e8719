/*
 * Prepares one UPDATE of a guest's mirror row and runs it again for each push, with a static
 * read-back of the row for comparing. Its placeholders are positional, so push must bind in the
 * order the constructor's statement lists them.
 */
#include "mirror_push_floor.h"

#include <QSqlError>
#include <QSqlRecord>

namespace bench::mirror_push {

raw_update::raw_update(const QSqlDatabase& db, const QStringList& columns, QVariantList values, int name_at, const QVariantList& key,
                       const QString& orgfirm)
    : update_(db), values_(std::move(values)), key_(key), name_at_(name_at), orgfirm_(orgfirm)
{
    // the mirror keeps a text as wide as its field, as the guest's values came
    name_width_ = int(values_.value(name_at_).toString().size());
    QStringList sets;
    for (const QString& c : columns)
        sets << u'`' + c + QStringLiteral("` = ?");
    // Columns a and b give "`a` = ?,`b` = ?"; NOW() takes no placeholder, so nothing is bound for
    // it.
    if (!update_.prepare(QStringLiteral("UPDATE s_guest SET %1, `sy_deleted` = ?, `sy_datetime` = NOW(), `sy_orgfirm` = ? "
                                        "WHERE `org` = ? AND `firm` = ? AND `guest` = ?")
                             .arg(sets.join(u','))))
        qFatal("floor: %s", qPrintable(update_.lastError().text()));
}

void raw_update::push(const QString& name)
{
    // Padding never cuts: at width 5 "Ann" gains two blanks, while a longer name goes out whole.
    for (int i = 0; i < values_.size(); ++i)
        update_.addBindValue(i == name_at_ ? QVariant(name.leftJustified(name_width_, u' ')) : values_[i]);
    update_.addBindValue(QStringLiteral(" "));
    update_.addBindValue(orgfirm_);
    for (const QVariant& k : key_)
        update_.addBindValue(k);
    if (!update_.exec())
        qFatal("floor: %s", qPrintable(update_.lastError().text()));
}

answer raw_update::row(const QSqlDatabase& db, const QVariantList& key)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT * FROM s_guest WHERE `org` = ? AND `firm` = ? AND `guest` = ?"));
    for (const QVariant& k : key)
        q.addBindValue(k);
    answer a;
    // A failed query gives the same empty answer as an absent row.
    if (!q.exec())
        return a;
    while (q.next()) {
        const QSqlRecord r = q.record();
        // NOW() differs between writes, so its column would make equal rows compare unequal.
        for (int i = 0; i < r.count(); ++i)
            if (r.fieldName(i) != QLatin1String("sy_datetime"))
                a.row(r.fieldName(i), q.value(i).toString());
    }
    return a;
}

}  // namespace bench::mirror_push
