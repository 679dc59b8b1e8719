/*
 * Copies a stored board type by pattern: learn() reads its rows of c_code, c_code_d and
 * hqvar.s_pricelist into three row patterns, save() inserts those patterns under a new code and
 * article, and rows() reads the result back as text to compare. learn() has to come before save(),
 * which has only the learnt patterns to insert.
 */
#include "board_save_floor.h"

namespace bench::code_lists {

namespace {

const char* const code_of = "SELECT * FROM c_code WHERE _del = 0 AND field = 'boardtype ' AND code = ?1 ORDER BY _recno";
const char* const descriptions_of = "SELECT * FROM c_code_d WHERE _del = 0 AND field = 'boardtype ' AND code = ?1 ORDER BY _recno";
const char* const prices_of = "SELECT * FROM hqvar.s_pricelist WHERE _del = 0 AND article = ?1 ORDER BY _recno";

}  // namespace

struct board_save::impl {
    raw_files files;
    row_pattern code, descriptions, prices;
    QByteArray key, article;   // bound for the columns drawn anew
    impl(const QString& hqfix, const QString& hqvar) : files({{"hqfix", hqfix}, {"hqvar", hqvar}}) {}
};

board_save::board_save(const QString& hqfix, const QString& hqvar) : d_(std::make_unique<impl>(hqfix, hqvar)) {}
// Defined here because unique_ptr can delete impl only where the type is complete.
board_save::~board_save() = default;

void board_save::learn(const QByteArray& code, const QByteArray& article)
{
    raw_writer& j = d_->files.joint();
    d_->code.learn(j, "c_code", bind_all(j.prepare(code_of), code), true);
    d_->descriptions.learn(j, "c_code_d", bind_all(j.prepare(descriptions_of), code), true);
    d_->prices.learn(j, "hqvar.s_pricelist", bind_all(j.prepare(prices_of), article), true);
}

void board_save::save(const QByteArray& code, const QByteArray& article)
{
    d_->key = code;
    d_->article = article;
    // Binds the two columns that change from save to save; false hands any other column back to
    // the pattern. It reads key and article through `this`, so both are set before the inserts
    // run.
    const auto drawn = [this](const QByteArray& name, sqlite3_stmt* st, int i) {
        if (name == "code")
            bind(st, i, d_->key);
        else if (name == "article")
            bind(st, i, d_->article);
        else
            return false;
        return true;
    };
    d_->files.write({"hqfix", "hqvar"}, [&] {
        d_->code.insert_all(drawn);
        d_->descriptions.insert_all(drawn);
        d_->prices.insert_all(drawn);
    });
}

answer board_save::rows(const QByteArray& code, const QByteArray& article)
{
    raw_writer& j = d_->files.joint();
    answer a;
    const std::vector<QByteArray> skip{"code", "article"};
    // Pairs each statement with its own key: the first two are looked up by code, the prices by
    // article.
    for (const auto& [sql, key] : {std::pair{code_of, code}, {descriptions_of, code}, {prices_of, article}}) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(j.handle(), sql, -1, &st, nullptr) != SQLITE_OK)
            qFatal("floor: %s", sqlite3_errmsg(j.handle()));
        bind(st, 1, key);
        while (sqlite3_step(st) == SQLITE_ROW)
            a.line(drawn_row_text(st, skip));
        sqlite3_finalize(st);
    }
    return a;
}

}  // namespace bench::code_lists
