// f_hq: fitting a stay to a package (the current row of s_incl): its nights, arrival
// weekday and board. What changes the user did not type is told as warning lines.
#include "engines/common/row_fields.h"
#include "engines/reservation/f_hq.h"
#include "engines/reservation/f_hq_board.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"

using engines::common::row_fields;
using xbase::date;
using xbase::decimal;

namespace {

// Selects `c` for the scope and gives the work area back afterwards.
class selection {
public:
    // The previous work area is read before s.select(c) runs. If nothing was selected before,
    // before_ is null and the destructor leaves c selected.
    selection(db::session& s, db::cursor& c) : s_(s), before_(s.selected()) { s.select(c); }
    ~selection()
    {
        if (before_)
            s_.select(*before_);
    }

private:
    db::session& s_;
    db::cursor* before_;
};

}  // namespace

namespace {

// A warning line of code list "warning"; a path's lines name its running number.
void warn(nelv* n, QString& warnings, const QString& code, const db::cursor* path)
{
    // Without a nelv object the text is empty, but the line with its break is still added.
    QString line = n ? n->code_descript(QStringLiteral("warning"), xbase::value(code)).trimmed() : QString();
    if (path)
        line += u' ' + QString::number(path->number(QStringLiteral("count")).to_int());
    warnings += line + QStringLiteral("\r\n");
}

// The package's arrival weekday, 1 (Monday) to 7 (Sunday); 0 when it names none.
int package_weekday(const db::cursor& package)
{
    const QString weekday = package.text(QStringLiteral("weekday")).trimmed();
    // A single character between "1" and "7" counts. "0", "8", "12" or a blank field all give 0,
    // which callers treat as no weekday rule.
    return weekday.size() == 1 && weekday >= u"1" && weekday <= u"7" ? weekday.toInt() : 0;
}

// dow() counts from Sunday = 1, so Monday gives (2 + 5) % 7 + 1 = 1 and Sunday gives (1 + 5) % 7 +
// 1 = 7, the numbering of the package's weekday field.
int weekday_of(const xbase::datetime& t) { return (t.to_date().dow() + 5) % 7 + 1; }

}  // namespace

// Tests the stay without changing it. An empty alias means the reservation's current path,
// otherwise the row of the named cursor is tested.
bool f_hq::package_broken(const QString& alias)
{
    db::cursor& target = alias.isEmpty() ? ctx_->s_reser_p() : ctx_->at(alias);
    const db::cursor& package = ctx_->at(QStringLiteral("s_incl"));
    const long long nights = target.number(QStringLiteral("nights")).to_int();
    const long long least = package.number(QStringLiteral("incmin")).to_int();
    const long long most = package.number(QStringLiteral("incmax")).to_int();
    const long long fix = package.number(QStringLiteral("incfix")).to_int();
    const int weekday = package_weekday(package);
    const xbase::datetime arrival = target.stamp(QStringLiteral("arrival"));
    // A limit of 0 is switched off, and the zero test before the modulo also prevents a division
    // by zero. With incfix 7, 14 nights fit and 10 do not, since 10 % 7 = 3. An empty arrival
    // skips the weekday test.
    return (least != 0 && least > nights) || (most != 0 && most < nights) || (fix != 0 && nights % fix != 0)
           || (weekday != 0 && !arrival.empty() && weekday_of(arrival) != weekday);
}

void f_hq::inclnights(QString& warnings, const QString& alias)
{
    db::cursor& target = alias.isEmpty() ? ctx_->s_reser_p() : ctx_->at(alias);
    db::cursor& package = ctx_->at(QStringLiteral("s_incl"));
    // Keeps the target selected for the whole call; the early return below gives the work area
    // back too.
    selection sel(s_, target);
    const xbase::datetime arr = target.stamp(QStringLiteral("arrival"));
    const xbase::datetime dep = target.stamp(QStringLiteral("departure"));
    if (arr.empty() || dep.empty())
        return;
    const long long nights = target.number(QStringLiteral("nights")).to_int();
    long long n = nights;
    const long long fix = package.number(QStringLiteral("incfix")).to_int();
    const long long least = package.number(QStringLiteral("incmin")).to_int();
    const long long most = package.number(QStringLiteral("incmax")).to_int();
    if (fix != 0 && n % fix != 0) {
        // Rounds to the nearest multiple of incfix: with 7, 10 nights give 1.43, so 7, and 11 give
        // 1.57, so 14. A short stay such as 3 nights rounds to 0 and is raised to one full period
        // below.
        n = (decimal(n) / decimal(fix)).round(0).to_int() * fix;
        if (n == 0)
            n = fix;
    }
    if (least != 0 && n < least)
        n = least;
    // The maximum is applied last, so it wins when the two limits contradict each other.
    if (most != 0 && n > most)
        n = most;
    xbase::datetime a = arr;
    // Departure is rebuilt from the arrival date plus the nights and keeps its own time of day.
    xbase::datetime d = xbase::datetime::from_parts(arr.to_date().add_days(n)).add_seconds(dep.seconds_of_day());
    // only "1" (Monday) .. "7" (Sunday) name a day; anything else moves nothing
    if (const int want = package_weekday(package); want != 0 && package.text(QStringLiteral("addday")).trimmed().isEmpty()) {
        // Moves the stay forward, never back, and by the same days at both ends, so the nights
        // stay as set. From a Wednesday (3) to a wanted Saturday (6) takes three steps. It ends
        // after six at most because want lies between 1 and 7.
        while (weekday_of(a) != want) {
            a = a.add_seconds(86400);
            d = d.add_seconds(86400);
        }
    }
    // Must run before the fields are written. It also warns when the nights already fitted but the
    // old departure did not match arrival plus nights.
    if (n != nights || a != arr || d != dep)
        warn(nelv1_, warnings, QStringLiteral("P"), alias.isEmpty() ? &target : nullptr);
    row_fields::put(target, QStringLiteral("nights"), decimal(n));
    row_fields::put(target, QStringLiteral("arrival"), a);
    row_fields::put(target, QStringLiteral("departure"), d);
}

void f_hq::inclboard(QString& warnings, const QString& alias)
{
    db::cursor& target = alias.isEmpty() ? ctx_->s_reser_p() : ctx_->at(alias);
    db::cursor& package = ctx_->at(QStringLiteral("s_incl"));
    selection sel(s_, target);
    const QString start = package.text(QStringLiteral("boardstart"));
    const QString boards = package.text(QStringLiteral("boardtype"));
    const QString own = target.text(QStringLiteral("boardtype"));
    // The package's texts are padded or cut to the width of the target's fields first, so
    // differences in trailing blanks alone give no warning.
    if (target.text(QStringLiteral("boardstart")) != xbase::padr(start, target.text(QStringLiteral("boardstart")).size())
        || own != xbase::padr(boards.left(own.size()), own.size()))
        warn(nelv1_, warnings, QStringLiteral("V"), alias.isEmpty() ? &target : nullptr);
    row_fields::put(target, QStringLiteral("boardstart"), start);
    row_fields::put(target, QStringLiteral("boardtype"), boards.left(2));
    // The target's field takes the first two characters; a longer board list is handed on whole,
    // and only for the reservation's own path.
    if (alias.isEmpty() && boards.trimmed().size() > 2)
        board_->package_board(boards);
}
