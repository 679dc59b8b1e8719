// The guest form over one guest file used by three houses, names rich in Soundex
// collisions (50,000 guests; `bench_guest 1000000` for a million), against the raw SQL of
// the same reads and writes over the same file (QtSql's SQLite driver, the indexes named):
//   open lkey     the form opened on its list, painted; the floor builds the same window
//                 with plain Qt (the page tabs, the list's columns with the row buttons, the
//                 record bar's buttons, with the form's texts) and fills it by raw SQL
//                 (the list alone in an open view, the earlier floor, printed beside it)
//   list match1   the list switched to match-code order, painted
//   type-ahead    one keystroke of type-ahead in the match-code column, painted, with the
//                 found row's place in the whole list for the scroll bar
//   next sound    the next guest with page 2 shown, its duplicates by sound searched
//   next match    the same, duplicates by match code
//   save new      a new guest typed and saved (number drawn, row written)
// Both sides run in turn in every round; each line gives the medians and the median of
// the per-round ratios.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <vector>

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPainter>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include "data/schema_loader.h"
#include "framework/forms/form_control.h"
#include "framework/forms/messages.h"
#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvgrid.h"
#include "framework/globals.h"
#include "guests/s_guest.h"
#include "guests/address_page.h"
#include "platform/db/cursor.h"
#include "platform/db/installation.h"
#include "platform/db/schema.h"
#include "platform/db/session.h"
#include "bench_timing.h"
#include "sound_floor.h"

namespace {

using bench::median;
using bench::ms;


void paint(QAbstractItemView& v) { v.viewport()->grab(); }

// Last names that sound alike in groups (Meyer, Meier, Mayer ...), so that the sound search
// meets long runs of one code.
const char* const last_names[] = {"Meyer", "Meier", "Mayer", "Maier", "Myers", "Smith", "Smyth", "Schmidt", "Schmitt",
                                  "Miller", "Muller", "Moller", "Johnson", "Jonson", "Jansen", "Janssen", "Brown",
                                  "Braun", "Bruhn", "Fischer", "Fisher", "Visser", "Taylor", "Tailor", "Peters",
                                  "Pieters", "Petersen", "Clark", "Clarke", "Klerk", "Robert", "Rupert", "Roberts"};
const char* const first_names[] = {"Jan", "Jon", "John", "Joanna", "Anna", "Anne", "Ann", "Peter", "Piet", "Pieter",
                                   "Maria", "Marie", "Mary", "Paul", "Paula", "Karl", "Carl", "Carla", "Eva", "Eve"};

QString no(long long n) { return QString::number(n).rightJustified(10, u' '); }

const char* const list_columns = "guest, match1, match2, nation1, zip, note, city, name2, name3, street, email, country, "
                                 "user01, user02, user, cdate, wdate";

// What the guest form shows as it opens, taken from a form opened before the rounds: its
// texts come from the installation's label table, which a plain program would hold as it
// holds its own texts.
struct form_look {
    QStringList tabs;
    struct button {
        QString text, tip;
        bool shown = true, enabled = true;
        int width = 0;
    };
    std::vector<button> buttons;  // the record bar's, with its choice of list
    int choice_width = 0;
    std::vector<std::pair<QString, int>> columns;  // the list's headers and widths
    QString select_text;  // of the rows' buttons
    int row_height = 0;
    bool row_header = false;
};

form_look look_of(guests::s_guest& f)
{
    form_look look;
    if (auto* tabs = f.findChild<QTabWidget*>())
        for (int i = 0; i < tabs->count(); ++i)
            look.tabs << tabs->tabText(i);
    for (QPushButton* b : f.bar->findChildren<QPushButton*>())
        look.buttons.push_back({b->text(), b->toolTip(), !b->isHidden(), b->isEnabled(), b->width()});
    if (auto* choice = f.bar->findChild<QComboBox*>())
        look.choice_width = choice->isHidden() ? 0 : choice->width();
    if (auto* select = f.grid->findChild<QAbstractButton*>(QStringLiteral("cmdsel")))
        look.select_text = select->text();
    look.row_header = f.grid->verticalHeader()->isVisible();
    QAbstractItemModel* m = f.grid->model();
    for (int c = 0; c < m->columnCount(); ++c)
        look.columns.emplace_back(m->headerData(c, Qt::Horizontal).toString(), f.grid->columnWidth(c));
    look.row_height = f.grid->verticalHeader()->defaultSectionSize();
    return look;
}

// The list's rows with the note in red, as the form's list shows it.
class floor_model : public QSqlQueryModel {
public:
    using QSqlQueryModel::QSqlQueryModel;
    int note = -1;
    QVariant data(const QModelIndex& i, int role) const override
    {
        if (role == Qt::ForegroundRole && i.column() == note)
            return QColor(Qt::red);
        return QSqlQueryModel::data(i, role);
    }
};

// The select button of every row.
class button_cells : public QStyledItemDelegate {
public:
    button_cells(QString text, QObject* parent) : QStyledItemDelegate(parent), text_(std::move(text)) {}
    void paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex&) const override
    {
        QStyleOptionButton b;
        b.rect = o.rect;
        b.text = text_;
        b.state = QStyle::State_Enabled | QStyle::State_Raised;
        o.widget->style()->drawControl(QStyle::CE_PushButton, &b, p, o.widget);
    }

private:
    QString text_;
};

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int total = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 50'000;
    QTemporaryDir tmp;
    const QString root = argc > 2 ? QString::fromLocal8Bit(argv[2]) : tmp.path();
    auto inst = std::make_shared<db::installation>(root, data::schema_loader::load());
    data::schema_loader::prepare(*inst);
    nelvform::set_installation(inst);
    framework::g() = {};
    framework::g().user.g_user = QStringLiteral("BENCH     ");
    framework::g().user.g_seclevel = QStringLiteral("90");
    framework::g().run.g_autostart = true;  // no question waits
    const int last_count = int(std::size(last_names)), first_count = int(std::size(first_names));
    {
        db::session s(inst);
        s.execute(QStringLiteral("DELETE FROM s_firm"));
        db::cursor& firm = s.open(QStringLiteral("s_firm"));
        for (const char* f : {"001", "002", "003"}) {
            firm.append();
            firm.replace(QStringLiteral("org"), QStringLiteral("001"));
            firm.replace(QStringLiteral("firm"), QString::fromLatin1(f));
            firm.replace(QStringLiteral("orgc"), QStringLiteral("001"));
            firm.replace(QStringLiteral("firmc"), QStringLiteral("001"));
            firm.replace(QStringLiteral("descript"), QStringLiteral("House ") + QString::fromLatin1(f));
        }
        firm.save();
        db::cursor& c = s.open(QStringLiteral("s_guest"));
        if (c.reccount() == 0) {
            const double build = ms([&] {
                for (int n = 0; n < total;) {
                    for (int k = 0; k < 20'000 && n < total; ++k, ++n) {
                        const QString last = QString::fromLatin1(last_names[n % last_count]) + (n % 7 == 0 ? QStringLiteral("-") + QString::number(n % 97) : QString());
                        const QString first = QString::fromLatin1(first_names[(n / last_count) % first_count]);
                        c.append();
                        c.replace(QStringLiteral("org"), QStringLiteral("001"));
                        c.replace(QStringLiteral("firm"), QStringLiteral("001"));
                        c.replace(QStringLiteral("guest"), no(n + 1));
                        c.replace(QStringLiteral("lastname"), last);
                        c.replace(QStringLiteral("firstname"), first);
                        c.replace(QStringLiteral("name2"), first + u' ' + last);
                        c.replace(QStringLiteral("match1"), (last + QStringLiteral(", ") + first).toUpper());
                        c.replace(QStringLiteral("zip"), QString::number(10000 + n % 9000));
                        c.replace(QStringLiteral("city"), QStringLiteral("Town %1").arg(n % 500));
                        c.replace(QStringLiteral("street"), QStringLiteral("Street %1").arg(n % 3000));
                        c.replace(QStringLiteral("email"), QStringLiteral("guest%1@example.org").arg(n));
                    }
                    c.save();
                }
            });
            std::printf("(building %d guests through the layer: %.0f ms)\n", total, build);
        }
        s.execute(QStringLiteral("UPDATE c_number SET nnumber = ? WHERE field = ?"),
                  {xbase::value(xbase::decimal(total + 10)), xbase::value(QStringLiteral("guest"))});
    }
    {
        // The guests came in over earlier days, whose desks' sessions closed behind them: the
        // layer's upkeep at a session's end has given the planner its statistics by now.
        db::session earlier(inst);
        db::cursor& c = earlier.open(QStringLiteral("s_guest"));
        c.set_order(QStringLiteral("match1"));
        c.seek(QStringLiteral("001001MEY"));
        c.set_order(QStringLiteral("lkey"));
        c.seek(QStringLiteral("001001") + no(1000));
    }

    QSqlDatabase sql = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
    sql.setDatabaseName(inst->database_file(QStringLiteral("hqshared")));
    if (!sql.open()) {
        std::printf("cannot open the file\n");
        return 1;
    }
    QSqlQuery attach(sql);
    attach.exec(QStringLiteral("ATTACH DATABASE '%1' AS hqvar").arg(inst->database_file(QStringLiteral("hqvar"))));

    std::map<QString, std::vector<double>> layer_ms, raw_ms, ratio;
    std::vector<double> place_ms;  // the floor's place of the found row, within its type-ahead
    std::vector<double> list_only_ms, list_only_ratio;  // the earlier floor of the open: the list alone
    form_look look;
    {
        guests::s_guest f;
        f.resize(900, 600);
        f.start();
        f.show();
        paint(*f.grid);
        look = look_of(f);
        f.bar->cmdexit_click();
    }
    QWidget warm;
    warm.show();
    warm.grab();
    const QString mey = QStringLiteral("MEY");
    // HQ_BENCH_SHOTS: a folder for pictures of the form and of the floor's window, as opened
    const QString shots = qEnvironmentVariable("HQ_BENCH_SHOTS");
    // HQ_BENCH_ROUNDS: more rounds for a profile
    const int rounds = qEnvironmentVariableIntValue("HQ_BENCH_ROUNDS") > 0 ? qEnvironmentVariableIntValue("HQ_BENCH_ROUNDS") : 7;
    for (int round = 0; round < rounds; ++round) {
        std::map<QString, double> g, q;
        // --- the guest form -------------------------------------------------------------
        {
            std::unique_ptr<guests::s_guest> f;
            g["open lkey"] = ms([&] {
                f = std::make_unique<guests::s_guest>();
                f->resize(900, 600);
                f->start();
                f->show();
                paint(*f->grid);
            });
            if (round == 0 && !shots.isEmpty())
                f->grab().save(shots + QStringLiteral("/form.png"));
            db::cursor& c = *f->cursor(QStringLiteral("s_guest"));
            g["list match1"] = ms([&] {
                c.set_order(QStringLiteral("match1"));
                c.seek(QStringLiteral("001001"));
                f->grid->refresh_grid();
                paint(*f->grid);
            });
            g["type-ahead"] = ms([&] {
                const double a = ms([&] { c.seek(QStringLiteral("001001") + mey); });
                const double b = ms([&] { f->grid->refresh_grid(); });
                const double p = ms([&] { paint(*f->grid); });
                if (getenv("HQ_BENCH_PARTS"))
                    std::printf("  seek %.1f refresh %.1f paint %.1f\n", a, b, p);
            });
            c.set_order(QStringLiteral("lkey"));
            c.seek(QStringLiteral("001001") + no(1000 + round * 10));
            f->bar->navrefresh();
            f->show_page(2);
            f->page2()->set_exact(false);
            // The page searches the duplicates once the moves pause (a timer): timed here at
            // once, as a desk sees the list filled.
            const auto next_and_search = [&] {
                f->bar->cmdnext_click();
                if (f->page2()->search_pending())
                    f->page2()->search_duplicates();
            };
            g["next sound"] = ms(next_and_search);
            f->page2()->exact = true;
            g["next match"] = ms(next_and_search);
            g["save new"] = ms([&] {
                const double a = ms([&] { f->bar->cmdadd_click(); });
                const double b = ms([&] { forms::input(*f->page2()->i_name2, xbase::value(QStringLiteral("Meyer"))); });
                const double c2 = ms([&] { forms::input(*f->page2()->i_firstname, xbase::value(QStringLiteral("Jan"))); });
                const double d = ms([&] { f->bar->cmdadd_click(); });
                if (getenv("HQ_BENCH_PARTS"))
                    std::printf("  add %.1f last %.1f first %.1f save %.1f\n", a, b, c2, d);
            });
            if (f->bar->editmode())
                std::printf("the new guest was not saved: %s\n", qPrintable(f->bar->last_findings()));
            f->bar->cmdexit_click();
        }
        // --- the raw SQL of the same reads and writes -----------------------------------
        {
            QSqlQueryModel model;
            QTableView view;
            view.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
            view.resize(900, 560);
            const auto list = [&](const QString& index, const QString& order, const QString& from) {
                model.setQuery(QStringLiteral("SELECT %1 FROM s_guest INDEXED BY %2 WHERE _del = 0 AND org = '001' AND firm = '001'%3 "
                                              "ORDER BY _del, org, firm, %4, _recno LIMIT 64")
                                   .arg(QLatin1String(list_columns), index, from, order),
                               sql);
                view.setModel(&model);
                view.show();
                paint(view);
            };
            list_only_ms.push_back(ms([&] { list(QStringLiteral("s_guest__lkey"), QStringLiteral("guest"), {}); }));
            std::unique_ptr<QWidget> window;
            q["open lkey"] = ms([&] {
                window = std::make_unique<QWidget>();
                auto* rows = new QVBoxLayout(window.get());
                auto* tabs = new QTabWidget;
                auto* first = new QWidget;
                auto* in_first = new QVBoxLayout(first);
                in_first->setContentsMargins(0, 0, 0, 0);
                auto* grid = new QTableView;
                in_first->addWidget(grid);
                for (int i = 0; i < look.tabs.size(); ++i)
                    tabs->addTab(i == 0 ? first : new QWidget, look.tabs[i]);
                rows->addWidget(tabs, 1);
                auto* bar = new QWidget;
                auto* in_bar = new QHBoxLayout(bar);
                in_bar->setContentsMargins(0, 0, 0, 0);
                in_bar->setSpacing(2);
                for (const form_look::button& b : look.buttons) {
                    auto* button = new QPushButton(b.text);
                    button->setToolTip(b.tip);
                    button->setEnabled(b.enabled);
                    if (b.width > 0)
                        button->setFixedWidth(b.width);
                    in_bar->addWidget(button);
                    button->setVisible(b.shown);
                }
                if (look.choice_width > 0) {
                    auto* choice = new QComboBox;
                    choice->setFixedWidth(look.choice_width);
                    in_bar->addWidget(choice);
                }
                in_bar->addStretch(1);
                rows->addWidget(bar);
                auto* m = new floor_model(grid);
                m->note = 6;
                m->setQuery(QStringLiteral("SELECT '' AS sel, %1 FROM s_guest INDEXED BY s_guest__lkey WHERE _del = 0 AND org = '001' "
                                           "AND firm = '001' ORDER BY _del, org, firm, guest, _recno LIMIT 64")
                                .arg(QLatin1String(list_columns)),
                            sql);
                for (int c = 0; c < int(look.columns.size()) && c < m->columnCount(); ++c)
                    m->setHeaderData(c, Qt::Horizontal, look.columns[size_t(c)].first);
                grid->setModel(m);
                grid->setItemDelegateForColumn(0, new button_cells(look.select_text, grid));
                grid->verticalHeader()->setVisible(look.row_header);
                grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
                if (look.row_height > 0)
                    grid->verticalHeader()->setDefaultSectionSize(look.row_height);
                for (int c = 0; c < int(look.columns.size()) && c < m->columnCount(); ++c)
                    grid->setColumnWidth(c, look.columns[size_t(c)].second);
                window->resize(900, 600);
                window->show();
                paint(*grid);
            });
            if (round == 0 && !shots.isEmpty())
                window->grab().save(shots + QStringLiteral("/floor.png"));
            list_only_ratio.push_back(0);  // set below, against the form's open of this round
            q["list match1"] = ms([&] { list(QStringLiteral("s_guest__match1"), QStringLiteral("_k_match1_1"), {}); });
            // A list of every guest shows the found row's place in its scroll bar: it needs
            // the number of rows, which a list counts once, when a row far from its top is
            // first asked for, and keeps while it is open. This list, like the form's, was
            // opened in this round: its first far row is the type-ahead's.
            // The scroll bar also shows where the found row stands in the whole list: its
            // place, which the cheapest plan estimates from 256 rows sampled by record number
            // (an exact count of the index range before it reads about half of the index,
            // 10-15 ms): the share of the sampled visible rows that come before the key.
            long long guest_count = -1;
            double place = -1;
            q["type-ahead"] = ms([&] {
                if (guest_count < 0) {
                    QSqlQuery all(sql);
                    all.exec(QStringLiteral("SELECT count(*) FROM s_guest"));
                    all.next();
                    guest_count = all.value(0).toLongLong();
                }
                list(QStringLiteral("s_guest__match1"), QStringLiteral("_k_match1_1"), QStringLiteral(" AND _k_match1_1 >= 'MEY'"));
                const auto place_started = std::chrono::steady_clock::now();
                QSqlQuery span(sql);
                span.exec(QStringLiteral("SELECT (SELECT min(_recno) FROM s_guest), (SELECT max(_recno) FROM s_guest)"));
                span.next();
                const long long lo = span.value(0).toLongLong(), hi = span.value(1).toLongLong();
                QSqlQuery sample(sql);
                sample.prepare(QStringLiteral(
                    "WITH RECURSIVE s(at) AS (SELECT ? UNION ALL SELECT at + ? FROM s WHERE at + ? <= ?) "
                    "SELECT sum(w), sum(w * b) FROM (SELECT CASE WHEN _del = 0 AND org = '001' AND firm = '001' THEN 1 ELSE 0 END AS w, "
                    "CASE WHEN _k_match1_1 < 'MEY' THEN 1 ELSE 0 END AS b FROM s CROSS JOIN s_guest WHERE _recno = at)"));
                const long long stride = std::max(1LL, (hi - lo + 1) / 256);
                for (long long v : {lo, stride, stride, hi})
                    sample.addBindValue(v);
                sample.exec();
                sample.next();
                place = sample.value(0).toDouble() > 0 ? sample.value(1).toDouble() / sample.value(0).toDouble() : -1;
                place_ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - place_started).count());
            });
            if (place < 0.2 || place > 0.8)
                std::printf("the floor's place of the found guest: %.2f\n", place);
            // The next guest read whole, then its duplicates by the key the form builds from
            // that guest's names: the index range of the key, the guest itself and other
            // post codes left out by the statement, the rest sorted as the list shows them.
            const auto next = [&](const QString& after, bool sound) {
                QSqlQuery r(sql);
                r.prepare(QStringLiteral("SELECT * FROM s_guest INDEXED BY s_guest__lkey WHERE _del = 0 AND org = '001' AND firm = '001' "
                                         "AND guest > ? ORDER BY _del, org, firm, guest, _recno LIMIT 1"));
                r.addBindValue(no(after.toLongLong()));
                r.exec();
                r.next();
                const QString own = r.value(QStringLiteral("guest")).toString();
                const QString last = r.value(QStringLiteral("lastname")).toString(), first = r.value(QStringLiteral("firstname")).toString().trimmed();
                const QString zip = r.value(QStringLiteral("zip")).toString().trimmed();
                const QString key = sound ? QString::fromLatin1(bench::sound_of(last) + (first.size() > 2 ? bench::sound_of(first) : QByteArray()))
                                          : r.value(QStringLiteral("match1")).toString().trimmed().toUpper();
                QSqlQuery d(sql);
                d.prepare(QStringLiteral("SELECT guest, lastname, firstname, name3, street, zip, city, note, phone%1 FROM s_guest INDEXED BY %2 "
                                         "WHERE _del = 0 AND org = '001' AND firm = '001' AND guestma = '          ' AND %3 >= ? AND %3 < ? "
                                         "AND guest <> ? AND substr(zip, 1, ?) = ? LIMIT 501")
                              .arg(sound ? QString() : QStringLiteral(", match1"), sound ? QStringLiteral("s_guest__sound") : QStringLiteral("s_guest__matchdup"),
                                   sound ? QStringLiteral("_k_sound_1") : QStringLiteral("_k_matchdup_1")));
                d.addBindValue(key);
                d.addBindValue(key + QChar(0xff));
                d.addBindValue(own);
                d.addBindValue(int(zip.size()));
                d.addBindValue(zip);
                d.exec();
                std::vector<std::pair<QString, QString>> found;
                while (d.next()) {
                    const QString cl = d.value(1).toString(), cf = d.value(2).toString();
                    found.emplace_back(sound ? QString(cl.left(8).compare(last.left(8), Qt::CaseInsensitive) == 0 ? u' ' : u'X') + cl + cf
                                             : d.value(9).toString() + cf,
                                       d.value(0).toString());
                }
                std::stable_sort(found.begin(), found.end());
            };
            q["next sound"] = ms([&] { next(QString::number(1000 + round * 10), true); });
            q["next match"] = ms([&] { next(QString::number(1000 + round * 10 + 1), false); });
            q["save new"] = ms([&] {
                sql.transaction();
                QSqlQuery u(sql);
                u.exec(QStringLiteral("UPDATE hqvar.c_number SET nnumber = nnumber + 1, _ver = _ver + 1 WHERE field = 'guest     ' "
                                      "RETURNING nnumber"));
                const long long drawn = u.next() ? u.value(0).toLongLong() : 0;
                u.finish();
                sql.commit();
                sql.transaction();
                QSqlQuery i(sql);
                i.prepare(QStringLiteral("INSERT INTO s_guest (org, firm, guest, lastname, firstname, name2, match1, _k_match1_1, _k_sound_1, "
                                         "_k_matchdup_1) VALUES ('001', '001', ?, 'Meyer', 'Jan', 'Jan Meyer', 'MEYER', 'MEYER', 'M600', 'MEYER')"));
                i.addBindValue(no(9'000'000 + drawn));
                if (!i.exec())
                    std::printf("raw insert: %s\n", qPrintable(i.lastError().text()));
                sql.commit();
            });
        }
        list_only_ratio.back() = list_only_ms.back() > 0 ? g["open lkey"] / list_only_ms.back() : 0;
        for (const auto& [name, v] : g) {
            layer_ms[name].push_back(v);
            raw_ms[name].push_back(q[name]);
            ratio[name].push_back(q[name] > 0 ? v / q[name] : 0);
        }
    }
    std::printf("guests: %d\n", total);
    for (const char* name : {"open lkey", "list match1", "type-ahead", "next sound", "next match", "save new"}) {
        const QString n = QString::fromLatin1(name);
        std::printf("%s: form %.1f ms, raw %.1f ms, ratio %.2f\n", name, median(layer_ms[n]), median(raw_ms[n]), median(ratio[n]));
    }
    std::printf("(the raw type-ahead's place of the found row: %.2f ms)\n", median(place_ms));
    std::printf("(open lkey against the earlier floor, the list alone in an open view: raw %.1f ms, ratio %.2f)\n",
                median(list_only_ms), median(list_only_ratio));
    return 0;
}
