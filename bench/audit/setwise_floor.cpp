/*
 * Changes the description of every undeleted room with one statement and logs each change as its
 * own row. The old values are held in memory between the read and the log inserts, since the
 * update overwrites them. The log numbers are drawn as one block, sized by the rows read, and
 * handed out in reading order. The constant columns come from learn_constants, which should run
 * before update, or the log rows carry empty ones.
 */
#include "setwise_floor.h"

#include <string>
#include <utility>
#include <vector>

namespace bench::audit {

namespace {

// The texts of a change line as the log stores them ("~" inside a value becomes "¬").
void put_value(std::string& out, const std::string& v)
{
    // Going byte by byte is sound for UTF-8, as the tilde's byte does not occur inside a longer
    // character. The text is appended to out, which is not cleared.
    for (char ch : v) {
        if (ch == '~')
            out += "\xc2\xac";
        else
            out += ch;
    }
}

}  // namespace

setwise_floor::setwise_floor(const QString& folder, const QString& hqfix, const QString& hqvar)
    : raw_(folder, {{"hqfix", hqfix}, {"hqvar", hqvar}})
{
    read_ = raw_.prepare("SELECT org, firm, room, descript FROM hqvar.s_room WHERE _del = 0");
    upd_ = raw_.prepare("UPDATE hqvar.s_room SET descript = ?, _ver = _ver + 1 WHERE _del = 0");
    draw_ = raw_.prepare("UPDATE hqfix.nelv_log_k SET inextkey = inextkey + ?");
    drawn_ = raw_.prepare("SELECT inextkey FROM hqfix.nelv_log_k");
    // every field the code writes; the others take their defaults, as the code's do
    ins_ = raw_.prepare("INSERT INTO hqfix.nelv_log (ilog_key, ctran_type, cdbc_drive, cdbc_path, cdbc_name, ctbl_drive, ctbl_path, "
                        "ctbl_name, ctag_name, ckey_type, crec_key, mactions, lmemos, cusermsg1, cusermsg2, cupd_who, tupd_when) "
                        "VALUES (?, 'U', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?, ?, ?, ?)");
}

void setwise_floor::learn_constants(const QString& hqfix)
{
    raw_db r(hqfix);
    sqlite3_stmt* st = r.prepare("SELECT cdbc_drive, cdbc_path, cdbc_name, ctbl_drive, ctbl_path, ctbl_name, ctag_name, ckey_type, "
                                 "cusermsg1, cusermsg2, cupd_who, tupd_when FROM nelv_log ORDER BY ilog_key DESC LIMIT 1");
    // With an empty log the columns stay empty and the time 0; nothing stops the run here.
    c_ = constants();
    each_row(st, [&](sqlite3_stmt* row) {
        for (int i = 0; i < 11; ++i)
            c_.cols[i] = bytes(row, i);
        c_.when = integer(row, 11);
    });
}

// The texts are bound without a copy, so rkey, act and the constants must stay unchanged until the
// insert has run; update runs it right after this call. Parameter 10 is the record key and 11 the
// change line, which is why the constants are bound in two stretches.
void setwise_floor::bind_log(long long key, const std::string& rkey, const std::string& act)
{
    sqlite3_reset(ins_);
    sqlite3_bind_int64(ins_, 1, key);
    for (int i = 0; i < 8; ++i)
        sqlite3_bind_text(ins_, 2 + i, c_.cols[i].constData(), int(c_.cols[i].size()), SQLITE_STATIC);
    sqlite3_bind_text(ins_, 10, rkey.data(), int(rkey.size()), SQLITE_STATIC);
    sqlite3_bind_text(ins_, 11, act.data(), int(act.size()), SQLITE_STATIC);
    for (int i = 8; i < 11; ++i)
        sqlite3_bind_text(ins_, 4 + i, c_.cols[i].constData(), int(c_.cols[i].size()), SQLITE_STATIC);
    sqlite3_bind_int64(ins_, 15, c_.when);
}

void setwise_floor::update(int round)
{
    std::string value = "round " + std::to_string(round);
    // "round 7" has 7 characters and gets 33 spaces.
    value.resize(40, ' ');
    raw_.exec_kept("BEGIN");
    // the old values and the keys first, as the log takes them
    std::vector<std::pair<std::string, std::string>> before;
    while (sqlite3_step(read_) == SQLITE_ROW) {
        std::string key;
        // org, firm and room are joined without separators, so a reader of the log has to cut the
        // key by their widths.
        for (int i = 0; i < 3; ++i)
            key.append(reinterpret_cast<const char*>(sqlite3_column_text(read_, i)), size_t(sqlite3_column_bytes(read_, i)));
        key.resize(67, ' ');
        before.emplace_back(std::move(key), std::string(reinterpret_cast<const char*>(sqlite3_column_text(read_, 3)),
                                                        size_t(sqlite3_column_bytes(read_, 3))));
    }
    sqlite3_reset(read_);
    sqlite3_bind_text(upd_, 1, value.data(), int(value.size()), SQLITE_STATIC);
    run(upd_);
    sqlite3_bind_int64(draw_, 1, (long long)before.size());
    run(draw_);
    sqlite3_step(drawn_);
    // The counter is read after it was raised: at 500 with 3 rooms it becomes 503, and the rows
    // get 500, 501 and 502.
    long long key = sqlite3_column_int64(drawn_, 0) - (long long)before.size();
    sqlite3_reset(drawn_);
    std::string act;
    for (const auto& [rkey, old] : before) {
        // The line is built anew for each room, as C~DESCRIPT~old~new~ and a carriage return. Both
        // values are escaped, so the tildes left in it are separators only.
        act.assign("C~DESCRIPT~");
        put_value(act, old);
        act += '~';
        put_value(act, value);
        act += "~\r";
        bind_log(key++, rkey, act);
        run(ins_);
    }
    raw_.exec_kept("COMMIT");
}

}  // namespace bench::audit
