/*
 * Cuts the text of an expression or a script into tokens in one pass from left to right. tokens()
 * calls next() and appends what it gets to out_, and next() looks back at the last token there to
 * settle what "[", ".", "$" and a leading "*" mean, so a token must be stored before the next one
 * is read. The literal readers start with i_ on the first character and leave it just past the
 * last. Text that fits no form ends the pass with a syntax_error holding an offset into the
 * source.
 */
#include "platform/expr/lexer.h"

#include "platform/expr/syntax_error.h"

namespace expr {

namespace {

bool ident_start(QChar c) { return c.isLetter() || c == u'_'; }
bool ident_char(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

// After these words a "[" opens a text literal, not an array index.
bool word_before_text(const QString& w)
{
    // The short forms of RETURN and STORE are listed because the lexer sees the word as typed. A
    // name spelled like one of these words cannot be indexed with brackets.
    static const char* const words[] = {"and", "or", "not", "if", "case", "while", "with", "to",
                                        "step", "return", "retu", "retur", "store", "stor"};
    const QString l = w.toLower();
    for (const char* x : words)
        if (l == QLatin1String(x))
            return true;
    return false;
}

// AND, OR and NOT written as words are operators, not names.
bool word_operator(const token& t)
{
    // Such words stay identifier tokens; this test only keeps them from counting as operands. The
    // length check spares longer names the lower-case copy.
    if (t.k != token::kind::identifier || t.text.size() > 3)
        return false;
    const QString l = t.text.toLower();
    return l == u"and" || l == u"or" || l == u"not";
}

}  // namespace

lexer::lexer(QStringView text, bool script) : s_(text), script_(script) {}

// Past the end this gives a null character, which equals none of the characters compared with it,
// so callers can look ahead without checking the length.
QChar lexer::peek(int ahead) const
{
    const int j = i_ + ahead;
    return j < s_.size() ? s_[j] : QChar();
}

bool lexer::at_statement_start() const
{
    return out_.empty() || out_.back().k == token::kind::eol;
}

// Stops on the line end without consuming it, so next() still sees it and can close the statement.
void lexer::skip_line()
{
    while (i_ < s_.size() && s_[i_] != u'\n' && s_[i_] != u'\r')
        ++i_;
}

void lexer::skip_blanks()
{
    while (i_ < s_.size() && (s_[i_] == u' ' || s_[i_] == u'\t' || s_[i_] == u'\f' || s_[i_] == u'\v'))
        ++i_;
}

// ";" followed by nothing but blanks (and perhaps a "&&" comment) up to the line end joins
// the next line to this one.
bool lexer::continuation()
{
    // i_ moves only on success. On failure the ";" is still there and next() rejects it as an
    // unexpected character. The end of the text counts as a line end too.
    int j = i_ + 1;
    while (j < s_.size() && (s_[j] == u' ' || s_[j] == u'\t'))
        ++j;
    if (j + 1 < s_.size() && s_[j] == u'&' && s_[j + 1] == u'&')
        while (j < s_.size() && s_[j] != u'\n' && s_[j] != u'\r')
            ++j;
    if (j < s_.size() && s_[j] != u'\n' && s_[j] != u'\r')
        return false;
    // The two tests in turn take "\r\n" as one line end, as well as either character alone.
    if (j < s_.size() && s_[j] == u'\r')
        ++j;
    if (j < s_.size() && s_[j] == u'\n')
        ++j;
    i_ = j;
    return true;
}

// The result ends with one end token, never starts with an eol and never has two in a row. out_ is
// moved away, so a lexer gives its tokens once.
std::vector<token> lexer::tokens()
{
    for (;;) {
        token t = next();
        const bool end = t.k == token::kind::end;
        if (t.k == token::kind::eol && at_statement_start())
            continue;  // empty lines and comment lines
        out_.push_back(std::move(t));
        if (end)
            break;
    }
    return std::move(out_);
}

token lexer::next()
{
    for (;;) {
        skip_blanks();
        if (i_ >= s_.size()) {
            token t;
            t.k = token::kind::end;
            t.position = static_cast<int>(s_.size());
            return t;
        }
        const QChar c = s_[i_];
        if (c == u'\n' || c == u'\r') {
            token t;
            t.k = token::kind::eol;
            t.position = i_;
            // Length is 1 even for "\r\n", although both characters are consumed.
            t.length = 1;
            if (c == u'\r' && peek(1) == u'\n')
                ++i_;
            ++i_;
            if (script_)
                return t;
            continue;  // an expression may span lines
        }
        if (c == u'&' && peek(1) == u'&') {
            skip_line();
            continue;
        }
        if (c == u';' && continuation())
            continue;
        // Only at the start of a statement is "*" a comment. A line joined by ";" is not a new
        // start, so "a = 2 ;" followed by "* 3" multiplies.
        if (script_ && at_statement_start()) {
            if (c == u'*') {
                skip_line();
                continue;
            }
            // The character after the word must not continue a name, so "notes = 1" is still an
            // assignment.
            if ((c == u'n' || c == u'N') && s_.mid(i_, 4).compare(u"note", Qt::CaseInsensitive) == 0
                && !ident_char(peek(4))) {
                skip_line();
                continue;
            }
        }
        break;
    }

    const int start = i_;
    const QChar c = s_[i_];
    // The token's text may differ from the source, as "#" and "!=" both become "<>" and "**"
    // becomes "^", which spares the parser the variants. len is the length in the source, so
    // positions stay right.
    auto op = [&](const char* text, int len) {
        token t;
        t.k = token::kind::op;
        t.position = start;
        t.length = len;
        t.text = QString::fromLatin1(text);
        i_ += len;
        return t;
    };
    const token* prev = out_.empty() ? nullptr : &out_.back();
    // True when the last token can end a value. Then "[" is an index, "." does not begin a
    // fraction and "$" is an operator: "a $5" has an operator, while "= $5" has a currency amount.
    const bool after_operand = prev
        && ((prev->k == token::kind::identifier && !word_operator(*prev)) || prev->k == token::kind::literal || prev->k == token::kind::macro
            || prev->is_op(u")") || prev->is_op(u"]"));

    if (ident_start(c)) {
        while (i_ < s_.size() && ident_char(s_[i_]))
            ++i_;
        token t;
        t.k = token::kind::identifier;
        t.position = start;
        t.length = i_ - start;
        t.text = s_.mid(start, i_ - start).toString();
        return t;
    }
    if (c.isDigit() || (c == u'.' && peek(1).isDigit() && !after_operand))
        return number_literal();
    if (c == u'"' || c == u'\'')
        return string_literal(c);
    if (c == u'[') {
        const bool index = after_operand && !(prev->k == token::kind::identifier && word_before_text(prev->text));
        if (!index)
            return string_literal(u']');
        return op("[", 1);
    }
    if (c == u'{')
        return date_literal();
    if (c == u'.') {
        token t = dotted_word();
        // Kind end means that no dotted word was recognised and i_ has not moved, so the dot
        // becomes an operator of its own.
        if (t.k != token::kind::end)
            return t;
        return op(".", 1);
    }
    if (c == u'&') {
        ++i_;
        if (!ident_start(peek()))
            throw syntax_error(i_, QStringLiteral("a variable name after '&'"), peek().isNull() ? QString() : QString(peek()));
        const int name_start = i_;
        while (i_ < s_.size() && ident_char(s_[i_]))
            ++i_;
        token t;
        t.k = token::kind::macro;
        t.position = start;
        // The name is stored in lower case without "&" or the closing dot, while the length covers
        // both: "&tot.x" gives the text "tot" with length 5, then the identifier x.
        t.text = s_.mid(name_start, i_ - name_start).toString().toLower();
        if (peek() == u'.')
            ++i_;  // "&name." ends the name
        t.length = i_ - start;
        return t;
    }
    if (c == u'$' && !after_operand && (peek(1).isDigit() || peek(1) == u'.')) {
        ++i_;
        token t = number_literal();
        // number_literal began after the "$", so position and length are set again to take it in:
        // "$12.5" has length 5, not 4.
        t.position = start;
        t.length = i_ - start;
        try {
            t.value = xbase::value::currency(t.value.number());
        } catch (const xbase::numeric_error&) {
            // four decimals of a currency do not fit beside the digits
            throw syntax_error(start, QStringLiteral("a number within range"), s_.mid(start, i_ - start).toString());
        }
        return t;
    }
    switch (c.unicode()) {
    case u'+': return op("+", 1);
    case u'-': return peek(1) == u'>' ? op("->", 2) : op("-", 1);
    case u'*': return peek(1) == u'*' ? op("^", 2) : op("*", 1);
    case u'/': return op("/", 1);
    case u'%': return op("%", 1);
    case u'^': return op("^", 1);
    case u'$': return op("$", 1);
    case u'(': return op("(", 1);
    case u')': return op(")", 1);
    case u']': return op("]", 1);
    case u',': return op(",", 1);
    case u'#': return op("<>", 1);
    case u'!': return peek(1) == u'=' ? op("<>", 2) : op("NOT", 1);
    case u'=': return peek(1) == u'=' ? op("==", 2) : op("=", 1);
    case u'<':
        if (peek(1) == u'=') return op("<=", 2);
        if (peek(1) == u'>') return op("<>", 2);
        return op("<", 1);
    case u'>': return peek(1) == u'=' ? op(">=", 2) : op(">", 1);
    default: break;
    }
    throw syntax_error(start, QStringLiteral("an expression"), QString(c));
}

// Texts have no escapes: the first closing character ends them, so a quote inside needs another
// delimiter. They cannot span lines, and the error points to where the search stopped. For "[" the
// caller passes "]".
token lexer::string_literal(QChar close)
{
    const int start = i_;
    ++i_;
    while (i_ < s_.size() && s_[i_] != close && s_[i_] != u'\n' && s_[i_] != u'\r')
        ++i_;
    if (i_ >= s_.size() || s_[i_] != close)
        throw syntax_error(i_, QStringLiteral("the closing %1 of the text begun at position %2").arg(close).arg(start),
                           i_ < s_.size() ? QString(s_[i_]) : QString());
    token t;
    t.k = token::kind::literal;
    t.position = start;
    t.value = xbase::value(s_.mid(start + 1, i_ - start - 1).toString());
    ++i_;
    t.length = i_ - start;
    return t;
}

token lexer::number_literal()
{
    const int start = i_;
    while (i_ < s_.size() && s_[i_].isDigit())
        ++i_;
    if (peek() == u'.' && peek(1).isDigit()) {
        ++i_;
        while (i_ < s_.size() && s_[i_].isDigit())
            ++i_;
    } else if (peek() == u'.' && !ident_start(peek(1))) {
        ++i_;  // "12." is a number
    }
    const QString mantissa = s_.mid(start, i_ - start).toString();
    int exponent = 0;
    bool has_exponent = false;
    // An "e" counts as an exponent only when a digit follows, directly or after a sign. Otherwise
    // it is left for the next token.
    if ((peek() == u'e' || peek() == u'E')
        && (peek(1).isDigit() || ((peek(1) == u'+' || peek(1) == u'-') && peek(2).isDigit()))) {
        int j = i_ + 1;
        int sign = 1;
        if (s_[j] == u'+' || s_[j] == u'-') {
            sign = s_[j] == u'-' ? -1 : 1;
            ++j;
        }
        int e = 0;
        // The bound keeps e at 9999 or less, so the int cannot overflow and the scaling loops
        // below stay short.
        while (j < s_.size() && s_[j].isDigit() && e < 1000)
            e = e * 10 + s_[j++].digitValue();
        i_ = j;
        exponent = sign * e;
        has_exponent = true;
    }
    QString m = mantissa;
    if (m.endsWith(u'.'))
        m.chop(1);
    std::optional<xbase::decimal> d = xbase::decimal::parse(m);
    try {
        if (d && has_exponent) {
            const xbase::decimal ten(10);
            // At most one of the two loops runs: "5e3" is multiplied by ten three times, "5e-2"
            // divided twice. An exception on the way, such as overflow, clears d and becomes the
            // syntax error below.
            for (int k = 0; k < exponent; ++k)
                *d = *d * ten;
            for (int k = 0; k > exponent; --k)
                *d = *d / ten;
        }
    } catch (const std::exception&) {
        d.reset();
    }
    if (!d)
        throw syntax_error(start, QStringLiteral("a number within range"), s_.mid(start, i_ - start).toString());
    token t;
    t.k = token::kind::literal;
    t.position = start;
    t.length = i_ - start;
    t.value = xbase::value(*d);
    return t;
}

// {^yyyy-mm-dd}, {^yyyy-mm-dd hh:mm[:ss] [AM|PM]}; {} and { / / } are the empty date,
// {:} and { / / :} the empty date-time.
token lexer::date_literal()
{
    const int start = i_;
    int close = i_ + 1;
    // The closing brace must be on the same line, so a forgotten one does not swallow the
    // statements that follow.
    while (close < s_.size() && s_[close] != u'}' && s_[close] != u'\n' && s_[close] != u'\r')
        ++close;
    if (close >= s_.size() || s_[close] != u'}')
        throw syntax_error(start, QStringLiteral("a date in the {^yyyy-mm-dd} form"), QStringLiteral("{"));
    const QString inner = s_.mid(start + 1, close - start - 1).toString();
    QString compact = inner;
    compact.remove(u' ');
    token t;
    t.k = token::kind::literal;
    t.position = start;
    t.length = close + 1 - start;
    // i_ is moved before the contents are checked; this is harmless to the errors because they use
    // start.
    i_ = close + 1;
    if (compact.isEmpty() || compact == u"//") {
        t.value = xbase::value(xbase::date());
        return t;
    }
    if (compact == u":" || compact == u"//:") {
        t.value = xbase::value(xbase::datetime());
        return t;
    }
    // Always throws; the return type is there so that the branches can be written as return
    // fail().
    auto fail = [&]() -> token {
        throw syntax_error(start, QStringLiteral("a date in the {^yyyy-mm-dd} form"), s_.mid(start, close + 1 - start).toString());
    };
    QString body = inner.trimmed();
    if (!body.startsWith(u'^'))
        return fail();
    body = body.mid(1).trimmed();
    // Date part: three numbers separated by - / or .
    int k = 0;
    int parts[3] = {0, 0, 0};
    // Each number has one to four digits, which also keeps toInt in range, and the separators need
    // not match: "2024-3/5" is accepted.
    for (int p = 0; p < 3; ++p) {
        if (p > 0) {
            if (k >= body.size() || !(body[k] == u'-' || body[k] == u'/' || body[k] == u'.'))
                return fail();
            ++k;
        }
        const int ds = k;
        while (k < body.size() && body[k].isDigit())
            ++k;
        if (k == ds || k - ds > 4)
            return fail();
        parts[p] = body.mid(ds, k - ds).toInt();
    }
    // An empty date is how from_ymd answers numbers that form no date.
    const xbase::date d = xbase::date::from_ymd(parts[0], parts[1], parts[2]);
    if (d.empty())
        return fail();
    QString rest = body.mid(k).trimmed();
    // A "T" or a comma may stand between date and time, as well as blanks.
    if (rest.startsWith(u'T') || rest.startsWith(u't') || rest.startsWith(u','))
        rest = rest.mid(1).trimmed();
    if (rest.isEmpty()) {
        t.value = xbase::value(d);
        return t;
    }
    int hms[3] = {0, 0, 0};
    int q = 0;
    for (int p = 0; p < 3; ++p) {
        if (p > 0) {
            // Minutes and seconds may be missing and then stay 0. For "10 PM" the loop stops at
            // the blank with the hour 10, and the suffix makes it 22:00:00.
            if (q >= rest.size() || rest[q] != u':')
                break;
            ++q;
        }
        const int ds = q;
        while (q < rest.size() && rest[q].isDigit())
            ++q;
        if (q == ds || q - ds > 2)
            return fail();
        hms[p] = rest.mid(ds, q - ds).toInt();
    }
    // Whatever follows the numbers must be a known suffix or nothing, so a fourth part such as
    // ":4" in "1:2:3:4" is refused here.
    const QString suffix = rest.mid(q).trimmed().toUpper();
    if (suffix == u"PM" || suffix == u"P") {
        if (hms[0] < 1 || hms[0] > 12)
            return fail();
        // Twelve is the exception on both sides: 12:30 PM stays 12:30, while 12:30 AM becomes
        // 0:30.
        if (hms[0] < 12)
            hms[0] += 12;
    } else if (suffix == u"AM" || suffix == u"A") {
        if (hms[0] < 1 || hms[0] > 12)
            return fail();
        if (hms[0] == 12)
            hms[0] = 0;
    } else if (!suffix.isEmpty()) {
        return fail();
    }
    // Checked after the suffix has been applied, so it covers both the 24-hour form and the
    // converted hours.
    if (hms[0] > 23 || hms[1] > 59 || hms[2] > 59)
        return fail();
    t.value = xbase::value(xbase::datetime::from_parts(d, hms[0], hms[1], hms[2]));
    return t;
}

// .T. .F. .Y. .N. .NULL. .AND. .OR. .NOT. ; kind end when the dot starts none of them.
token lexer::dotted_word()
{
    int j = i_ + 1;
    while (j < s_.size() && s_[j].isLetter())
        ++j;
    token t;
    // i_ is left alone until a word is accepted, which lets next() fall back on the plain dot.
    if (j >= s_.size() || s_[j] != u'.' || j == i_ + 1)
        return t;
    const QString w = s_.mid(i_ + 1, j - i_ - 1).toString().toUpper();
    const token* prev = out_.empty() ? nullptr : &out_.back();
    // "alias.t." is a name; "IF .T." a keyword and a literal
    const bool after_name = prev && prev->k == token::kind::identifier && !word_operator(*prev)
        && prev->end_position() == i_;
    t.position = i_;
    t.length = j + 1 - i_;
    // Operators are tested before after_name, so "x.AND.y" is read as an operator even though the
    // dot touches the name.
    if (w == u"AND" || w == u"OR" || w == u"NOT") {
        t.k = token::kind::op;
        t.text = w;
    } else if (after_name) {
        return token();  // alias.t is a name
    } else if (w == u"T" || w == u"Y") {
        t.k = token::kind::literal;
        t.value = xbase::value(true);
    } else if (w == u"F" || w == u"N") {
        t.k = token::kind::literal;
        t.value = xbase::value(false);
    } else if (w == u"NULL") {
        t.k = token::kind::literal;
        t.value = xbase::value::null();
    } else {
        return token();
    }
    i_ = j + 1;
    return t;
}

}  // namespace expr
