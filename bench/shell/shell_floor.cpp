/*
 * Runs raw SQLite versions of three shell operations: listing message recipients, prepending a
 * message to each mailbox of a level, and marking a reservation position deleted. The constructor
 * prepares the statements once on two connections, a writable one for the data and one for the
 * configuration, and the methods then only bind and step them. A send first refreshes the cached
 * header labels, then handles mailboxes one by one under a record lock and a write transaction.
 * The current time and presence span are fixed at construction, so an instance judges presence and
 * stamps messages by that one moment.
 */
#include "shell_floor.h"

#include <set>
#include <vector>

#include <QHash>
#include <QLocale>
#include <QRegularExpression>

#include <sqlite3.h>

namespace bench {

namespace {

// A NULL column gives a null pointer with length 0, so it reads as an empty string; a NULL house
// limit therefore counts as no limit.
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
        // Only trailing blanks are dropped. Leading and inner blanks hold the 6-character grid in
        // place: "AB  01CD  02" splits into "AB  01" and "CD  02", and trimming the front would
        // shift every later house.
        qsizetype end = piece.size();
        while (end > 0 && piece[end - 1] == u' ')
            --end;
        for (qsizetype i = 0; i < end; i += 6) {
            // A last run shorter than 6 characters is padded, so an entry whose trailing blanks
            // were cut above still compares equal. `house` itself is not padded here and must
            // arrive at full width.
            const QString one = piece.mid(i, std::min<qsizetype>(6, end - i)).leftJustified(6, u' ');
            if (one.trimmed().isEmpty())
                continue;
            // Set only by a non-blank house, so a list of nothing but separators and blanks allows
            // everyone, just like an empty one.
            any = true;
            if (one.toUpper() == wanted)
                return true;
        }
    }
    return !any;
}

// Unlike trimmed(), this keeps leading blanks and removes nothing but spaces at the end, so line
// breaks in a message body survive.
QString right_trimmed(const QString& s)
{
    qsizetype n = s.size();
    while (n > 0 && s[n - 1] == u' ')
        --n;
    return s.left(n);
}

// The first value of a one-row statement, -1 when it gives none.
long long value_of(sqlite3_stmt* st)
{
    long long v = -1;
    each_row(st, [&](sqlite3_stmt* r) {
        v = integer(r, 0);
        return false;
    });
    return v;
}

}  // namespace

struct shell_floor::impl {
    impl(const QString& file, const QString& configuration) : db(file), fix(configuration) {}
    raw_writer db;
    raw_db fix;  // the configuration file, read only
    QByteArray language;
    // the header's labels, kept while the configuration file's version, and when it moved the
    // change counts of its rules, codes and code texts, stand
    sqlite3_stmt *fix_version = nullptr, *fix_counts = nullptr, *labels_of = nullptr;
    // Both start at -2, which value_of's fallback of -1 cannot equal, so the first labels_current
    // always gets as far as reading the labels.
    long long version_seen = -2, counts_seen = -2, label_reads = 0;
    QString labels[3];
    int lock_fd = -1;  // the description the record locks are held on, open for the program's life
    long long msg_start = 0;
    void labels_current();
    QString house, own;
    long long now = 0, presence = 0;
    sqlite3_stmt *users = nullptr, *boxes = nullptr;
    sqlite3_stmt *level_users = nullptr, *read_box = nullptr, *write_box = nullptr;
    // One statement per detail table, all taking org, firm, ident and position as ?1 to ?4, so
    // delete_path can bind them in one loop.
    std::vector<sqlite3_stmt*> marks;
    sqlite3_stmt* head = nullptr;
};

shell_floor::shell_floor(const QString& file, const QString& configuration, const QString& language, const QString& house,
                         const QString& own, long long now, long long presence)
    : d_(std::make_unique<impl>(file, configuration))
{
    impl& d = *d_;
    d.house = house;
    d.own = own;
    d.now = now;
    d.presence = presence;
    d.users = d.db.prepare("SELECT usercode, seclevel, limitfirm FROM c_user WHERE _del = 0 AND seclevel <= '29' ORDER BY usercode");
    d.boxes = d.db.prepare("SELECT usercode, lastmsg, lastread, lastcheck FROM s_msg WHERE _del = 0");
    // the level's users that have a mailbox, with its record number, in the users' order
    d.level_users = d.db.prepare(
        "SELECT m._recno FROM c_user u JOIN s_msg m ON m._del = 0 AND m.usercode = u.usercode "
        "WHERE u._del = 0 AND u.seclevel = ?1 ORDER BY u.usercode");
    d.read_box = d.db.prepare(
        "SELECT msg01, msg02, msg03, msg04, msg05, msg06, msg07, msg08, msg09, msg10, msg11, msg12, msg13, msg14, msg15, "
        "msg16, msg17, msg18, msg19, msg20 FROM s_msg WHERE _recno = ?1 AND _del = 0");
    // Parts are ?1 to ?20, the stamp ?21 and the record number ?22; send_to_level binds by these
    // numbers, so the two must change together.
    d.write_box = d.db.prepare(
        "UPDATE s_msg SET msg01 = ?1, msg02 = ?2, msg03 = ?3, msg04 = ?4, msg05 = ?5, msg06 = ?6, msg07 = ?7, msg08 = ?8, msg09 = ?9, "
        "msg10 = ?10, msg11 = ?11, msg12 = ?12, msg13 = ?13, msg14 = ?14, msg15 = ?15, msg16 = ?16, msg17 = ?17, msg18 = ?18, "
        "msg19 = ?19, msg20 = ?20, lastmsg = ?21, msgurgent = 0, _ver = _ver + 1 WHERE _recno = ?22");
    d.language = language.toUtf8();
    // SQLite moves this number when another connection commits to the file. It is comparable only
    // between reads on the same connection, which is why it is prepared on the one that also reads
    // the labels.
    d.fix_version = d.fix.prepare("PRAGMA data_version");
    long long counted = 0;
    // The change-count table may be absent, and preparing a statement on a missing table fails, so
    // its existence is checked first. Without it fix_counts stays null and each move of the data
    // version causes a fresh label read.
    d.fix.in_read_transaction(
        [&] { counted = value_of(d.fix.prepare("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = '_hq_changes'")); });
    if (counted > 0)
        d.fix_counts = d.fix.prepare("SELECT sum(n) FROM _hq_changes WHERE tab IN ('c_check', 'c_code', 'c_code_d')");
    // the list's first live code of each of the three, and its first text in the language
    d.labels_of = d.fix.prepare(
        "SELECT c.code, (SELECT t.descript FROM c_code_d t WHERE t._del = 0 AND t.pool = c.pool AND t.form = c.form AND "
        "t.field = c.field AND t.code = c.code AND t.language = ?2 ORDER BY t._recno LIMIT 1) "
        "FROM c_code c WHERE c._del = 0 AND c.pool = '      ' AND c.form = '          ' AND c.field = 'msgheader ' "
        "AND c.code IN (?1, ?3, ?4) AND substr(c.\"delete\", 1, 1) <> 'Y' "
        "ORDER BY c.code, c._recno");
    d.lock_fd = ::open(file.toUtf8().constData(), O_RDWR | O_CLOEXEC);
    if (d.lock_fd < 0)
        qFatal("floor: no lock descriptor of %s", qPrintable(file));
    d.msg_start = record_lock_byte("s_msg", 0);
    for (const char* t : {"s_reser_d", "s_reser_hq", "s_reser_p"})
        d.marks.push_back(d.db.prepare(QByteArray("UPDATE ") + t
                                       + " SET _del = 1, _ver = _ver + 1 WHERE _del = 0 AND org = ?1 AND firm = ?2 AND ident = ?3 AND position = ?4"));
    // Prepared apart from the other three because its column is named pos, not position.
    d.marks.push_back(d.db.prepare("UPDATE s_reser_bo SET _del = 1, _ver = _ver + 1 WHERE _del = 0 AND org = ?1 AND firm = ?2 AND ident = ?3 AND pos = ?4"));
    d.head = d.db.prepare("UPDATE s_reser SET count = ?4, _ver = _ver + 1 WHERE _del = 0 AND org = ?1 AND firm = ?2 AND ident = ?3");
}

// the lock descriptor stays open: closing a descriptor of the file would drop SQLite's own locks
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
            // Codes are trimmed here and at the lookup below, so differing padding still matches.
            // If two live mailboxes share a code, the later row replaces the earlier.
            by_code.insert(text_of(st, 0).trimmed(), {sqlite3_column_int64(st, 1), sqlite3_column_int64(st, 2), sqlite3_column_int64(st, 3)});
        });
        out.reserve(size_t(by_code.size()) + 16);
        std::set<QString> levels;
        QHash<QString, bool> judged;
        static const QString pictures[] = {QStringLiteral("usermsg00"), QStringLiteral("usermsg01"), QStringLiteral("usermsg10"),
                                           QStringLiteral("usermsg11")};
        each_row(d.users, [&](sqlite3_stmt* st) {
            // Collected before the house check, so a level is listed even when all its users are
            // filtered out. The set removes duplicates and gives the level entries in text order.
            levels.insert(text_of(st, 1));
            const QString limit = text_of(st, 2);
            if (!limit.trimmed().isEmpty()) {
                // The verdict is cached by the untrimmed limit text; matching either of the two
                // houses is enough.
                auto j = judged.constFind(limit);
                if (j == judged.constEnd())
                    j = judged.insert(limit, house_allowed(limit, d.house) || house_allowed(limit, d.own));
                if (!*j)
                    return;
            }
            entry e{text_of(st, 0).trimmed(), pictures[0]};
            if (auto b = by_code.constFind(e.code); b != by_code.constEnd()) {
                // With lastcheck 1000 and presence 60, a user is present at 1059 but no longer at
                // 1060. A zero stamp means neither present nor news.
                const bool here = b->lastcheck != 0 && b->lastcheck + d.presence > d.now;
                const bool news = b->lastmsg != 0 && b->lastmsg > b->lastread;
                // The picture's two digits are presence and news: present without news gives index
                // 2, "usermsg10"; absent with news gives 1, "usermsg01".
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

void shell_floor::impl::labels_current()
{
    const long long version = value_of(fix_version);
    if (version == version_seen)
        return;
    // The version is taken before the read transaction opens, so a commit landing in between shows
    // as another move on the next call and is checked again.
    version_seen = version;
    fix.in_read_transaction([&] {
        const long long counts = fix_counts ? value_of(fix_counts) : -1;
        // Read in the same transaction as the labels, so the count belongs to the texts kept. The
        // -1 used without a count table never passes this test.
        if (counts >= 0 && counts == counts_seen)
            return;
        counts_seen = counts;
        ++label_reads;
        static const QByteArray code_1 = QByteArray("1").leftJustified(15), code_2 = QByteArray("2").leftJustified(15),
                                code_3 = QByteArray("3").leftJustified(15);
        bool found[3] = {false, false, false};
        for (QString& l : labels)
            l = QString(16, u' ');  // a code or text not there: a blank label
        // The language is the statement's ?2, hence its place between the first and second code.
        each_row(bind_all(labels_of, code_1, language, code_2, code_3), [&](sqlite3_stmt* st) {
            const int k = int(bytes(st, 0).trimmed().toInt()) - 1;
            // Rows come ordered by code and record number, so the first row of a code wins and
            // later duplicates are skipped. A code that is not a number converts to 0, giving k =
            // -1, and is dropped.
            if (k < 0 || k > 2 || found[k])
                return;
            found[k] = true;
            if (sqlite3_column_type(st, 1) != SQLITE_NULL)
                labels[k] = text(st, 1).leftJustified(16, u' ', true);
        });
    });
}

long long shell_floor::label_reads() const { return d_->label_reads; }

void shell_floor::send_to_level(const QByteArray& level, const QString& sender, const QString& to, const QString& body,
                                const QDateTime& when)
{
    impl& d = *d_;
    d.labels_current();
    static const QString crlf = QStringLiteral("\r\n");
    const QByteArray message = (d.labels[0] + QLocale::c().toString(when, QStringLiteral("yyyy-MM-dd HH:mm:ss")) + crlf + d.labels[1]
                                + right_trimmed(sender) + crlf + d.labels[2] + to + crlf + crlf + right_trimmed(body) + crlf + crlf)
                                   .toUtf8();
    std::vector<long long> boxes;
    // Record numbers are gathered first and the read transaction ended before any write
    // transaction begins.
    d.db.in_read_transaction([&] { each_row(bind_all(d.level_users, level), [&](sqlite3_stmt* st) { boxes.push_back(integer(st, 0)); }); });
    for (const long long recno : boxes) {
        // the record's lock as the layer takes it: the gate, the record, the gate let go
        const long long byte = d.msg_start | static_cast<long long>(uint32_t(recno));
        if (!take_record_lock(d.lock_fd, byte))
            qFatal("floor: record lock refused");
        // The old text is read inside the write transaction, so no other writer can change it
        // between the read and the update. Each mailbox commits on its own; a fatal stop midway
        // leaves the earlier ones delivered.
        d.db.in_write_transaction([&] {
            QByteArray old;
            each_row(bind_all(d.read_box, recno), [&](sqlite3_stmt* st) {
                for (int k = 0; k < 20; ++k)
                    old += bytes(st, k);
            });
            qsizetype n = old.size();
            // The stored parts are padded, so without this cut the old text would carry its blanks
            // along and fill the box sooner.
            while (n > 0 && old[n - 1] == ' ')
                --n;
            // the text in its 20 parts, each padded to its width as the layer stores it
            const QByteArray all = message + old.left(n);
            // SQLite refuses to bind to a statement that has been stepped and not reset.
            sqlite3_reset(d.write_box);
            // The box holds 20 × 254 = 5080 bytes with the newest message in front. A 100-byte
            // message before 5000 old bytes makes 5100, and the last 20, the oldest text, fall
            // off.
            for (int k = 0; k < 20; ++k)
                bind(d.write_box, k + 1, all.mid(k * 254, 254).leftJustified(254, ' ', true));
            // The stamp is the instance's fixed time, not `when`, which appears only in the
            // message header; recipients compares this stamp with lastread to show news.
            bind(d.write_box, 21, d.now);
            bind(d.write_box, 22, recno);
            run(d.write_box);
        });
        // Released only after the transaction has ended, so the next holder of the lock reads the
        // new text.
        byte_lock(d.lock_fd, F_UNLCK, byte, 1);
    }
}

void shell_floor::delete_path(const QByteArray& org, const QByteArray& firm, const QByteArray& ident, int position, int count)
{
    impl& d = *d_;
    d.db.in_write_transaction([&] {
        for (sqlite3_stmt* st : d.marks)
            run(bind_all(st, org, firm, ident, position));
        // Here ?4 is the count, not the position. It is set as given rather than decremented, so a
        // repeated call marks no further rows but still raises the head's _ver.
        run(bind_all(d.head, org, firm, ident, count));
    });
}

}  // namespace bench
