#include "shell_floor.h"

#include <set>
#include <vector>

#include <QHash>
#include <QRegularExpression>

#include <sqlite3.h>

namespace bench {

namespace {

QString text_of(sqlite3_stmt* st, int col)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, col)), sqlite3_column_bytes(st, col));
}

// Whether a house list allows `house` (org + firm, 6 characters): its entries split at commas,
// semicolons and line ends, each entry a run of houses of 6 characters; an empty list allows
// every house.
bool house_allowed(const QString& limit, const QString& house)
{
    static const QRegularExpression separators(QStringLiteral("[,;\\r\\n]"));
    const QString wanted = house.toUpper();
    bool any = false;
    for (const QString& piece : limit.split(separators, Qt::SkipEmptyParts)) {
        qsizetype end = piece.size();
        while (end > 0 && piece[end - 1] == u' ')
            --end;
        for (qsizetype i = 0; i < end; i += 6) {
            const QString one = piece.mid(i, std::min<qsizetype>(6, end - i)).leftJustified(6, u' ');
            if (one.trimmed().isEmpty())
                continue;
            any = true;
            if (one.toUpper() == wanted)
                return true;
        }
    }
    return !any;
}

}  // namespace

struct shell_floor::impl {
    explicit impl(const QString& file) : db(file) {}
    raw_writer db;
    QString house, own;
    long long now = 0, presence = 0;
    sqlite3_stmt *users = nullptr, *boxes = nullptr;
    sqlite3_stmt *level_users = nullptr, *read_box = nullptr, *write_box = nullptr;
    std::vector<sqlite3_stmt*> marks;
    sqlite3_stmt* head = nullptr;
};

shell_floor::shell_floor(const QString& file, const QString& house, const QString& own, long long now, long long presence)
    : d_(std::make_unique<impl>(file))
{
    impl& d = *d_;
    d.house = house;
    d.own = own;
    d.now = now;
    d.presence = presence;
    d.users = d.db.prepare("SELECT usercode, seclevel, limitfirm FROM c_user WHERE _del = 0 AND seclevel <= '29' ORDER BY usercode");
    d.boxes = d.db.prepare("SELECT usercode, lastmsg, lastread, lastcheck FROM s_msg WHERE _del = 0");
    d.level_users = d.db.prepare("SELECT usercode FROM c_user WHERE _del = 0 AND seclevel = ?1 ORDER BY usercode");
    d.read_box = d.db.prepare(
        "SELECT msg01, msg02, msg03, msg04, msg05, msg06, msg07, msg08, msg09, msg10, msg11, msg12, msg13, msg14, msg15, "
        "msg16, msg17, msg18, msg19, msg20 FROM s_msg WHERE _del = 0 AND usercode = ?1");
    d.write_box = d.db.prepare(
        "UPDATE s_msg SET msg01 = ?1, msg02 = ?2, lastmsg = ?3, msgurgent = 0, _ver = _ver + 1 WHERE _del = 0 AND usercode = ?4");
    for (const char* t : {"s_reser_d", "s_reser_hq", "s_reser_p"})
        d.marks.push_back(d.db.prepare(QByteArray("UPDATE ") + t
                                       + " SET _del = 1, _ver = _ver + 1 WHERE _del = 0 AND org = ?1 AND firm = ?2 AND ident = ?3 AND position = ?4"));
    d.marks.push_back(d.db.prepare("UPDATE s_reser_bo SET _del = 1, _ver = _ver + 1 WHERE _del = 0 AND org = ?1 AND firm = ?2 AND ident = ?3 AND pos = ?4"));
    d.head = d.db.prepare("UPDATE s_reser SET count = ?4, _ver = _ver + 1 WHERE _del = 0 AND org = ?1 AND firm = ?2 AND ident = ?3");
}

shell_floor::~shell_floor() = default;

raw_writer& shell_floor::connection() { return d_->db; }

size_t shell_floor::recipients(answer* listed)
{
    impl& d = *d_;
    struct stamps {
        long long lastmsg, lastread, lastcheck;
    };
    struct entry {
        QString code, picture;
        bool mailbox = false;
        long long lastread = 0;
    };
    std::vector<entry> out;
    d.db.in_read_transaction([&] {
        QHash<QString, stamps> by_code;
        by_code.reserve(512);
        each_row(d.boxes, [&](sqlite3_stmt* st) {
            by_code.insert(text_of(st, 0).trimmed(), {sqlite3_column_int64(st, 1), sqlite3_column_int64(st, 2), sqlite3_column_int64(st, 3)});
        });
        out.reserve(size_t(by_code.size()) + 16);
        std::set<QString> levels;
        QHash<QString, bool> judged;
        static const QString pictures[] = {QStringLiteral("usermsg00"), QStringLiteral("usermsg01"), QStringLiteral("usermsg10"),
                                           QStringLiteral("usermsg11")};
        each_row(d.users, [&](sqlite3_stmt* st) {
            levels.insert(text_of(st, 1));
            const QString limit = text_of(st, 2);
            if (!limit.trimmed().isEmpty()) {
                auto j = judged.constFind(limit);
                if (j == judged.constEnd())
                    j = judged.insert(limit, house_allowed(limit, d.house) || house_allowed(limit, d.own));
                if (!*j)
                    return;
            }
            entry e{text_of(st, 0).trimmed(), pictures[0]};
            if (auto b = by_code.constFind(e.code); b != by_code.constEnd()) {
                const bool here = b->lastcheck != 0 && b->lastcheck + d.presence > d.now;
                const bool news = b->lastmsg != 0 && b->lastmsg > b->lastread;
                e.picture = pictures[(here ? 2 : 0) + (news ? 1 : 0)];
                e.mailbox = true;
                e.lastread = b->lastread;
            }
            out.push_back(std::move(e));
        });
        for (const QString& level : levels)
            out.push_back({u'*' + level, pictures[0]});
    });
    if (listed)
        for (const entry& e : out)
            listed->row(e.code, e.picture, e.mailbox ? 1 : 0, e.lastread);
    return out.size();
}

void shell_floor::send_to_level(const QByteArray& level, const QByteArray& header_and_body)
{
    impl& d = *d_;
    std::vector<QByteArray> codes;
    d.db.in_read_transaction([&] { each_row(bind_all(d.level_users, level), [&](sqlite3_stmt* st) { codes.push_back(bytes(st, 0)); }); });
    for (const QByteArray& c : codes)
        d.db.in_write_transaction([&] {
            QByteArray old;
            each_row(bind_all(d.read_box, c), [&](sqlite3_stmt* st) {
                for (int k = 0; k < 20; ++k)
                    old += bytes(st, k);
            });
            const QByteArray all = header_and_body + "\r\n\r\n" + old;
            run(bind_all(d.write_box, all.left(254), all.mid(254, 254), d.now, c));
        });
}

void shell_floor::delete_path(const QByteArray& org, const QByteArray& firm, const QByteArray& ident, int position, int count)
{
    impl& d = *d_;
    d.db.in_write_transaction([&] {
        for (sqlite3_stmt* st : d.marks)
            run(bind_all(st, org, firm, ident, position));
        run(bind_all(d.head, org, firm, ident, count));
    });
}

}  // namespace bench
