// The raw floor of a board type's save in its code-list editor: the rows the editor stored (the
// code, its descriptions, its article's dated prices), learnt once and inserted again by
// prepared statements under another code and article, in one transaction over hqfix and hqvar,
// atomic across the two files as the editor's save is.
#pragma once

#include <memory>

#include <QByteArray>
#include <QString>

#include "bench_raw.h"

namespace bench::code_lists {

class board_save {
public:
    board_save(const QString& hqfix, const QString& hqvar);
    ~board_save();
    // The rows of board type `code` (c_code, c_code_d) and the prices of `article`, learnt.
    void learn(const QByteArray& code, const QByteArray& article);
    // The learnt rows stored again as those of `code` and `article`.
    void save(const QByteArray& code, const QByteArray& article);
    // The rows of `code` and `article` as stored, for the two sides' answers: every column but
    // the record number, the code and the article.
    answer rows(const QByteArray& code, const QByteArray& article);

private:
    struct impl;
    std::unique_ptr<impl> d_;
};

}  // namespace bench::code_lists
