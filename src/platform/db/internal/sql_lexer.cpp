/*
 * Cuts the text into tokens in one pass from left to right, each with its start offset and an
 * upper-cased copy that the parser compares keywords with. Keywords come out as plain identifiers.
 * The list closes with an end token, so it is not empty even for an empty statement, and the
 * parser's peek and take can clamp to its last element.
 */
#include "platform/db/internal/sql_lexer.h"

#include "platform/db/error.h"

namespace db::sql {

std::vector<token> lex(const QString& s)
{
    std::vector<token> out;
    qsizetype i = 0;
    const qsizetype n = s.size();
    auto fail = [&](const QString& why) {
        return error(errc::sql, {}, {}, QStringLiteral("position %1: %2").arg(i + 1).arg(why));
    };
    while (i < n) {
        QChar c = s[i];
        if (c.isSpace()) {
            ++i;
            continue;
        }
        token tk;
        tk.pos = int(i);
        if (c.isLetter() || c == u'_') {
            qsizetype j = i;
            while (j < n && (s[j].isLetterOrNumber() || s[j] == u'_'))
                ++j;
            tk.k = token::t::ident;
            tk.text = s.mid(i, j - i);
            i = j;
        } else if (c.isDigit() || (c == u'.' && i + 1 < n && s[i + 1].isDigit())) {
            // The run of digits and points is taken whole: 1.2.3 is one token, left to
            // decimal::parse to judge, while 1e5 gives the number 1 and the name e5.
            qsizetype j = i;
            while (j < n && (s[j].isDigit() || s[j] == u'.'))
                ++j;
            tk.k = token::t::number;
            tk.text = s.mid(i, j - i);
            i = j;
        } else if (c == u'\'') {
            QString v;
            ++i;
            for (;;) {
                if (i >= n)
                    throw fail(QStringLiteral("unterminated text"));
                if (s[i] == u'\'') {
                    // A doubled quote stands for one quote inside the text: 'it''s' yields it's.
                    if (i + 1 < n && s[i + 1] == u'\'') {
                        v += u'\'';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                v += s[i++];
            }
            tk.k = token::t::string;
            tk.text = v;
        } else if (c == u'?') {
            tk.k = token::t::param;
            tk.text = QStringLiteral("?");
            ++i;
        } else {
            static const QStringList two{QStringLiteral("<="), QStringLiteral(">="), QStringLiteral("<>"),
                                         QStringLiteral("!="), QStringLiteral("=="), QStringLiteral("||")};
            // Two characters are tried first, otherwise <= would be read as < and =.
            QString op = s.mid(i, 2);
            if (two.contains(op)) {
                tk.text = op;
                i += 2;
            } else if (QStringLiteral("=<>+-*/%(),.").contains(c)) {
                tk.text = QString(c);
                ++i;
            } else {
                throw fail(QStringLiteral("unexpected character '%1'").arg(c));
            }
            tk.k = token::t::op;
        }
        tk.upper = tk.text.toUpper();
        out.push_back(tk);
    }
    token e;
    e.pos = int(n);
    out.push_back(e);
    return out;
}

}  // namespace db::sql
