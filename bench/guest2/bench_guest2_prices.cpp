// The special-prices page's grid against the raw SQL of the same reads over the same file
// (the sqlite3 C API, statements prepared once), both sides in turn in every round:
//   grid 500 / 10,000   one fill of the grid of a price date: 500 articles open to guest
//                       prices, each with 20 dated list prices (10,000 rows), and the
//                       guest's stored row of every article (SQL: the articles in code
//                       order, then per article the newest list price not after the date
//                       and the stored row by its key, each article's row of the grid kept:
//                       its code, name, list price and stored values)
// Goal: ratio at most 2, the grid under 100 ms.
// HQ_BENCH_ROUNDS=n runs n rounds in place of 9 (for a profiler).
#include <array>
#include <cstdio>
#include <vector>

#include <sqlite3.h>

#include <QApplication>

#include "bench_timing.h"
#include "fixtures/house_fixture.h"
#include "framework/forms/form_page.h"
#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvform.h"
#include "framework/globals.h"
#include "guests/s_guest.h"
#include "guests/s_guest7.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"

using fixtures::house_fixture;

namespace {

QString s(const char* t) { return QString::fromLatin1(t); }

class raw_db {
public:
    explicit raw_db(const QString& file)
    {
        if (sqlite3_open_v2(file.toUtf8().constData(), &db_, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
            qFatal("floor: %s", sqlite3_errmsg(db_));
    }
    ~raw_db()
    {
        for (sqlite3_stmt* st : st_)
            sqlite3_finalize(st);
        sqlite3_close(db_);
    }
    sqlite3_stmt* prepare(const char* sql)
    {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db_, sql, -1, &st, nullptr) != SQLITE_OK)
            qFatal("floor: %s: %s", sqlite3_errmsg(db_), sql);
        st_.push_back(st);
        return st;
    }
    static void bind(sqlite3_stmt* st, int i, const QByteArray& b) { sqlite3_bind_text(st, i, b.constData(), int(b.size()), SQLITE_TRANSIENT); }

private:
    sqlite3* db_ = nullptr;
    std::vector<sqlite3_stmt*> st_;
};

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rounds = qEnvironmentVariableIntValue("HQ_BENCH_ROUNDS") > 0 ? qEnvironmentVariableIntValue("HQ_BENCH_ROUNDS") : 9;
    framework::g().user.g_user = s("BENCH     ");
    house_fixture h;
    h.house();
    const QString guest = house_fixture::guest_no(1);
    const xbase::date day = fixtures::ymd(2030, 6, 10);
    h.guest(guest, s("ABC"));
    h.hold_rows();
    for (int a = 0; a < 500; ++a) {
        const QString art = QStringLiteral("A%1").arg(a, 5, 10, QChar(u'0'));
        h.article(art, {{s("guestp"), s("Y")}, {s("artd1"), QStringLiteral("Article %1").arg(a)}, {s("vat"), s("19")}});
        for (int p = 0; p < 20; ++p)
            h.insert(s("s_pricelist"), {{s("article"), art}, {s("pricedate"), fixtures::ymd(2020 + p / 2, 1 + (p % 2) * 6, 1)},
                                        {s("pricea"), xbase::decimal(10 + a % 50 + p)}});
        h.insert(s("s_guest_p"), {{s("guest"), guest}, {s("orgc"), h.org()}, {s("firmc"), h.firm()}, {s("article"), art},
                                  {s("pricedate"), day}, {s("guestpr"), s("P ")}, {s("jdiscount"), xbase::decimal(a % 7)}});
    }
    h.release_rows();

    nelvform::set_installation(h.installation());
    guests::s_guest f(guests::s_guest::options{h.org(), h.firm(), nullptr});
    f.start();
    if (!f.session().at(s("s_guest")).seek(h.org() + h.firm() + guest, db::seek_mode::exact))
        qFatal("no guest");
    f.bar->navrefresh();
    f.show_page(7);
    auto* page = forms::find_page<guests::s_guest7>(f);
    if (!page || page->entries() != 1 || page->i_grid1->rows() != 500)
        qFatal("the grid shows %d rows", page ? page->i_grid1->rows() : -1);

    raw_db raw(h.root() + s("/DATA_VAR/hqvar.db"));
    sqlite3_stmt* articles = raw.prepare(
        "SELECT article, artd1, vat FROM s_article WHERE _del = 0 AND org = ?1 AND firm = ?2 AND guestp = 'Y' "
        "AND st_payment <> 'Y' AND \"delete\" <> 'Y' AND disable <> 'Y' ORDER BY article");
    sqlite3_stmt* price = raw.prepare(
        "SELECT pricea FROM s_pricelist WHERE _del = 0 AND org = ?1 AND firm = ?2 AND article = ?3 AND pricedate <= ?4 "
        "ORDER BY pricedate DESC LIMIT 1");
    sqlite3_stmt* stored = raw.prepare(
        "SELECT jdiscount, jdis1, jdis2, jdis3, jdis4, jdis5, jdis6, jdis7, jdisa, jdisb, jdisc, jdisd, jdise, jdisf, guestpr "
        "FROM s_guest_p WHERE _del = 0 AND org = ?1 AND firm = ?2 AND guest = ?3 AND orgc = ?1 AND firmc = ?2 "
        "AND article = ?4 AND pricedate = ?5");
    const QByteArray org = h.org().toLatin1(), firm = h.firm().toLatin1(), owner = guest.toLatin1();
    const long long jdn = day.jdn();
    double sum = 0;
    // the grid's rows as the floor keeps them: the texts as read, the numbers as doubles
    struct grid_row {
        QByteArray article, name;
        double price = 0;
        std::array<double, 14> values{};
        QByteArray mode;
    };
    std::vector<grid_row> kept;
    const auto text = [](sqlite3_stmt* st, int i) {
        return QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(st, i)), sqlite3_column_bytes(st, i));
    };
    const auto floor = [&] {
        kept.clear();
        raw_db::bind(articles, 1, org);
        raw_db::bind(articles, 2, firm);
        while (sqlite3_step(articles) == SQLITE_ROW) {
            grid_row& row = kept.emplace_back();
            row.article = text(articles, 0);
            row.name = text(articles, 1);
            raw_db::bind(price, 1, org);
            raw_db::bind(price, 2, firm);
            raw_db::bind(price, 3, row.article);
            sqlite3_bind_int64(price, 4, jdn);
            if (sqlite3_step(price) == SQLITE_ROW)
                row.price = sqlite3_column_double(price, 0);
            sqlite3_reset(price);
            raw_db::bind(stored, 1, org);
            raw_db::bind(stored, 2, firm);
            raw_db::bind(stored, 3, owner);
            raw_db::bind(stored, 4, row.article);
            sqlite3_bind_int64(stored, 5, jdn);
            if (sqlite3_step(stored) == SQLITE_ROW) {
                for (int i = 0; i < 14; ++i)
                    row.values[size_t(i)] = sqlite3_column_double(stored, i);
                row.mode = text(stored, 14);
            }
            sqlite3_reset(stored);
            sum += row.price + row.values[0];
        }
        sqlite3_reset(articles);
    };
    const bench::comparison r = bench::compare("grid 500 / 10,000", [&] { page->i_grid1->fillgrid(); }, floor, rounds);
    std::printf("goal: ratio at most 2 (%s), grid under 100 ms (%s)\n", r.ratio <= 2 ? "met" : "missed",
                r.code < 100 ? "met" : "missed");
    return sum < 0 ? 1 : 0;
}
