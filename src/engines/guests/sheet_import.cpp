/*
 * Turns the rows of a workbook sheet into guest records, with one expression per target field that
 * refers to columns as "(n)". load() fills the rows, evaluate() and example() try an expression on
 * one row, and import() runs the mapping over the whole sheet and saves guest by guest, so one
 * refused row does not take back the others. The import remembers its drawn numbers, its stamp and
 * the counter's starting value, and undo() uses these to delete the guests and, where possible,
 * set the counter back. Mappings are kept per file name in c_code.
 */
#include "engines/guests/sheet_import.h"

#include <cmath>

#include <QDateTime>
#include <QFileInfo>
#include <QRegularExpression>

#include "data/schema_loader.h"
#include "engines/common/workbook_reader.h"
#include "engines/guests/guest_mirror.h"
#include "engines/guests/guest_numbers.h"
#include "engines/guests/guest_rules.h"
#include "engines/guests/mirror_push.h"
#include "framework/general_procedures.h"
#include "framework/globals.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/error.h"
#include "platform/db/session.h"
#include "platform/expr/expr.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/plain_text.h"

namespace engines::guests {

namespace {

const QString error_text = QStringLiteral("Error evaluating expression: ");

// The fields the import sets itself.
const QStringList own_fields{QStringLiteral("org"),      QStringLiteral("firm"),       QStringLiteral("name1"),
                             QStringLiteral("name2"),    QStringLiteral("name3"),      QStringLiteral("lastname"),
                             QStringLiteral("firstname"), QStringLiteral("zip_city"),  QStringLiteral("zip_city_c"),
                             QStringLiteral("user"),     QStringLiteral("wdate"),      QStringLiteral("cdate"),
                             QStringLiteral("guest"),    QStringLiteral("pkey")};

// The single place that forms the variable's name: program_of() writes it into the expression and
// run() binds the cell under it, so both must get the same text.
QString column_variable(int n) { return QStringLiteral("_col%1").arg(n); }

// A text of a cell into a field of another kind: a number, a date (yyyy-mm-dd as workbooks
// give them, or the display form) or a logical; nullopt when it reads as none.
std::optional<xbase::value> as_kind(const xbase::value& v, xbase::kind k, const xbase::settings& set)
{
    // An expression may already give a number, date or logical; such a value passes unchanged and
    // is left to the field's conform().
    if (!v.is_text())
        return v;
    const QString t = v.text().trimmed();
    switch (k) {
    case xbase::kind::number:
    case xbase::kind::integer:
    case xbase::kind::currency: {
        if (t.isEmpty())
            return xbase::value(xbase::decimal(0));
        // A decimal comma is read as a point, so "12,5" becomes 12.5.
        const auto d = xbase::decimal::parse(QString(t).replace(u',', u'.'));
        return d ? std::optional<xbase::value>(xbase::value(*d)) : std::nullopt;
    }
    case xbase::kind::date:
    case xbase::kind::datetime: {
        if (t.isEmpty())
            return xbase::value(xbase::date());
        // The first ten characters are enough for the ISO form, so a time after the date does not
        // spoil it. A text that is not ISO is read in the display format of the settings.
        const QDate iso = QDate::fromString(t.left(10), Qt::ISODate);
        const xbase::date d = iso.isValid() ? xbase::date::from_qdate(iso) : xbase::ctod(t, set);
        if (d.empty())
            return std::nullopt;
        // A datetime field gets the date alone; a time in the cell is not carried over.
        return k == xbase::kind::date ? xbase::value(d) : xbase::value(xbase::datetime::from_parts(d));
    }
    case xbase::kind::logical: {
        const QString u = t.toUpper();
        if (u == u"TRUE" || u == u"T" || u == u".T." || u == u"Y" || u == u"1")
            return xbase::value(true);
        // An empty cell counts as false, in line with 0 for numbers and the empty date above; it
        // is not treated as unreadable.
        if (u.isEmpty() || u == u"FALSE" || u == u"F" || u == u".F." || u == u"N" || u == u"0")
            return xbase::value(false);
        return std::nullopt;
    }
    default:
        return v;
    }
}

// A value that is not text becomes the empty text, so a number handed to getguestwithkey or
// get_code counts as an empty argument.
QString text_of(const xbase::value& v) { return v.is_text() ? v.text() : QString(); }

}  // namespace

// One expression, compiled once and then run for many rows. A failed compilation is kept as well,
// so a bad expression is not compiled again for each row.
struct sheet_import::compiled {
    QString handed;  // the text as the evaluator gets it, columns as variables
    std::optional<expr::program> program;
    bool broken = false;
};

sheet_import::sheet_import(db::session& s, const framework::globals& state) : s_(s), state_(state) {}
sheet_import::~sheet_import() = default;

QString sheet_import::name_part(const QString& file)
{
    QString base = QFileInfo(file).fileName();
    if (const qsizetype dot = base.lastIndexOf(u'.'); dot >= 0)
        base = base.left(dot);
    base.replace(u' ', u'_');
    // The name takes the width of the code field less the digits of the row number, so that name
    // and number together fill the code exactly. "guest list.xlsx" becomes "guest_list" plus
    // padding. Files whose names agree up to that width share one mapping.
    static const int width = data::schema_loader::declared_width(QStringLiteral("c_code"), QStringLiteral("code")) - row_digits;
    return xbase::padr(base, width);
}

std::vector<sheet_import::target> sheet_import::targets(kind k) const
{
    // The order matters beyond display: save_mapping() numbers its rows by their position in the
    // list it is given. The first entries are pseudo targets that store_guest() works into the
    // name fields and the key table.
    std::vector<target> out{{QStringLiteral("masterkey"), {}}};
    const auto add = [&](std::initializer_list<const char*> names) {
        for (const char* n : names)
            out.push_back({QString::fromLatin1(n), {}});
    };
    if (k != kind::individuals)
        add({"org_main", "org_sub", "org_contact"});
    if (k != kind::organisations)
        add({"ind_last", "ind_first"});
    for (const db::field_def& f : s_.inst().tables().at(QStringLiteral("s_guest")).fields())
        if (!own_fields.contains(f.name))
            out.push_back({f.name.toLower(), {}});
    return out;
}

std::vector<sheet_import::target> sheet_import::saved_mapping(const QString& file, kind k)
{
    // Starting from the full target list means that a saved row for a field not offered for this
    // kind finds no match and is ignored.
    std::vector<target> out = targets(k);
    if (file.trimmed().isEmpty())
        return out;
    const QString part = name_part(file);
    s_.read_rows(QStringLiteral("SELECT code, control FROM c_code WHERE pool = ? AND form = ? AND field = ? ORDER BY code"),
                 {xbase::value(s_.padded(QStringLiteral("c_code"), QStringLiteral("pool"), {})), xbase::value(s_.padded(QStringLiteral("c_code"), QStringLiteral("form"), {})), xbase::value(QStringLiteral("gimport"))},
                 [&](const std::vector<xbase::value>& r) {
                     // The code of a saved row is the name part followed by its row number, so the
                     // prefix picks out this file's rows.
                     if (!r[0].text().startsWith(part))
                         return true;
                     const QString control = r[1].text();
                     // The split is at the first "=", because the expression may hold more of
                     // them: from "city =iif((2)='x',(3),(4))" the name is city and everything
                     // after the first sign stays together.
                     const qsizetype eq = control.indexOf(u'=');
                     if (eq < 0)
                         return true;
                     const QString name = control.left(eq).trimmed().toLower();
                     for (target& t : out)
                         if (t.fieldname == name)
                             t.expr = control.mid(eq + 1).trimmed();  // the last one read wins
                     return true;
                 });
    return out;
}

void sheet_import::save_mapping(const QString& file, const std::vector<target>& rows)
{
    if (file.trimmed().isEmpty())
        return;
    const QString part = name_part(file);
    // One transaction covers the deletions, updates and inserts, so that the mapping is committed
    // as a whole.
    db::transaction_guard t(s_, QStringLiteral("c_code"));
    const std::vector<xbase::value> list{xbase::value(s_.padded(QStringLiteral("c_code"), QStringLiteral("pool"), {})), xbase::value(s_.padded(QStringLiteral("c_code"), QStringLiteral("form"), {})),
                                         xbase::value(QStringLiteral("gimport"))};
    for (size_t i = 0; i < rows.size(); ++i) {
        // Row 0 of the list gets number 1, filled with zeros to row_digits. An emptied expression
        // deletes the row at its position and leaves the other numbers as they are.
        const QString code = part + QStringLiteral("%1").arg(int(i) + 1, row_digits, 10, QChar(u'0'));
        std::vector<xbase::value> key = list;
        key.emplace_back(code);
        const QString e = rows[i].expr.trimmed();
        if (e.isEmpty()) {
            s_.execute(QStringLiteral("DELETE FROM c_code WHERE pool = ? AND form = ? AND field = ? AND code = ?"), key);
            continue;
        }
        std::vector<xbase::value> set{xbase::value(xbase::padr(rows[i].fieldname, 15) + u'=' + e),
                                      xbase::value(state_.user.g_user), xbase::value(os::clock::now_value())};
        // The key values go behind the three new ones because the UPDATE names its placeholders in
        // that order. When no row was changed, the INSERT takes the same seven values with the key
        // first.
        set.insert(set.end(), key.begin(), key.end());
        if (s_.execute(QStringLiteral("UPDATE c_code SET control = ?, user = ?, wdate = ? WHERE pool = ? AND form = ? AND field = ? AND code = ?"),
                       set) == 0)
            s_.execute(QStringLiteral("INSERT INTO c_code (pool, form, field, code, control, user, wdate) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                       {key[0], key[1], key[2], key[3], set[0], set[1], set[2]});
    }
    t.commit();
}

void sheet_import::clear()
{
    // cells_ points at variables inside ctx_, so both go together. Compiled programs may stay,
    // since their key holds the column count. The numbers, stamp and counter value that undo()
    // needs are not touched here.
    ctx_.reset();
    cells_.clear();
    bound_row_ = -1;
    rows_.clear();
    unreadable_.clear();
    encoding_.clear();
    columns_ = 0;
    loaded_ = false;
}

bool sheet_import::load(const QString& file, int row_start, QString* error)
{
    clear();
    if (file.trimmed().isEmpty())
        return false;
    const engines::common::workbook_sheet sheet = engines::common::read_workbook_sheet(file, QString(), s_.settings().code_page);
    if (!sheet.ok) {
        if (error)
            *error = sheet.error;
        return false;
    }
    // row_start counts from 1, and values below 1 count as 1. With row_start 3, drop is 2 and the
    // sheet's third row becomes rows_[0].
    const size_t drop = size_t(qMax(1, row_start) - 1);
    for (size_t i = drop; i < sheet.rows.size(); ++i) {
        rows_.push_back(sheet.rows[i]);
        columns_ = qMax(columns_, int(sheet.rows[i].size()));
    }
    for (int r : sheet.unreadable)
        if (r > int(drop))
            unreadable_.insert(r - int(drop) - 1);
    encoding_ = sheet.encoding;
    loaded_ = true;
    return true;
}

sheet_import::compiled& sheet_import::program_of(const QString& expression)
{
    // The column count belongs to the key because it decides which "(n)" are columns: the same
    // expression can compile differently for a wider sheet.
    const QString key = expression.trimmed() + u'\x1f' + QString::number(columns_);
    if (compiled* c = by_text_.value(key))
        return *c;
    auto c = std::make_unique<compiled>();
    // every "(n)" of a column, also inside a literal, becomes the column's variable
    static const QRegularExpression ref(QStringLiteral("\\((\\d+)\\)"));
    QString handed;
    qsizetype at = 0;
    for (auto it = ref.globalMatch(expression); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        bool ok = false;
        const int n = m.captured(1).toInt(&ok);
        handed += expression.mid(at, m.capturedStart() - at);
        // The parentheses stay, so a function call keeps its form: with five columns, "upper(3)"
        // becomes "upper(_col3)", while "(9)" remains the number 9. A number too large for an int
        // is also left as written.
        handed += ok && n >= 1 && n <= columns_ ? u'(' + column_variable(n) + u')' : m.captured(0);
        at = m.capturedEnd();
    }
    handed += expression.mid(at);
    c->handed = handed.trimmed();
    try {
        c->program = expr::program::compile_expression(c->handed);
    } catch (const std::exception&) {
        c->broken = true;
    }
    compiled& out = *c;
    // by_text_ holds a plain pointer and programs_ owns the object. The object sits on the heap,
    // so the returned reference stays valid while programs_ grows.
    by_text_.insert(key, c.get());
    programs_.push_back(std::move(c));
    return out;
}

xbase::value sheet_import::run(compiled& p, int row)
{
    // Errors come back as a text value, not as an exception, both here and when the run itself
    // fails. Callers therefore see them in the example or as the field's text.
    if (p.broken || !p.program)
        return xbase::value(error_text + p.handed);
    if (!ctx_) {
        // one context for the sheet: the columns are its variables, set once per row
        ctx_ = std::make_unique<expr::context>(framework::settings().values);
        cells_.clear();
        for (int i = 1; i <= columns_; ++i)
            cells_.push_back(&ctx_->variable(column_variable(i)));
        ctx_->set_function(QStringLiteral("getguestwithkey"), [this](expr::args a) {
            const QString key = a.empty() ? QString() : xbase::rtrim(text_of(a[0])).left(30);
            if (key.trimmed().isEmpty())
                return xbase::value(QString());
            // Only rows handled so far are in master_keys_, so a row that others refer to has to
            // stand above them in the sheet. Outside an import, as in an example, a key that is
            // not empty gives NOT_FOUND.
            const auto it = master_keys_.constFind(key);
            return xbase::value(importing_ && it != master_keys_.cend() ? *it : QStringLiteral("NOT_FOUND"));
        });
        ctx_->set_function(QStringLiteral("get_code"), [this](expr::args a) {
            return get_code(a.size() > 0 ? text_of(a[0]) : QString(), a.size() > 1 ? text_of(a[1]) : QString());
        });
        bound_row_ = -1;
    }
    // A mapping runs many expressions on the same row, and the cells are bound just for the first.
    // Short rows are filled with empty texts, else the variables would still hold the cells of the
    // row before.
    if (bound_row_ != row) {
        const QStringList& cells = rows_[size_t(row)];
        for (int i = 0; i < columns_; ++i)
            *cells_[size_t(i)] = xbase::value(i < cells.size() ? cells[i] : QString());
        bound_row_ = row;
    }
    try {
        return p.program->run(*ctx_);
    } catch (const std::exception&) {
        return xbase::value(error_text + p.handed);
    }
}

xbase::value sheet_import::evaluate(const QString& expression, int row)
{
    // row is an index into the loaded rows, counted from 0 after the dropped ones. An index
    // outside them, or an empty expression, gives an empty text and not an error.
    if (!loaded_ || expression.trimmed().isEmpty() || row < 0 || size_t(row) >= rows_.size())
        return xbase::value(QString());
    return run(program_of(expression), row);
}

QString sheet_import::example(const QString& expression, int row)
{
    const xbase::value v = evaluate(expression, row);
    if (v.is_null())
        return QStringLiteral("NULL");
    if (v.is_text())
        return v.text();
    // Numbers are shown rounded to whole ones, halves away from zero: 2.5 shows as 3. The import
    // itself uses the unrounded value.
    if (v.is_numeric())
        return QString::number(std::llround(v.number().to_double()));
    if (v.is_date())
        return xbase::dtoc(v.as_date(), framework::settings().values);
    if (v.is_datetime())
        return xbase::ttoc(v.as_datetime(), framework::settings().values);
    return {};
}

// The code of list `field` (code rows of any pool and form whose field begins with it) whose
// description in any language holds the text; "*" and "?" stand for any run and any one
// character, every other character for itself.
xbase::value sheet_import::get_code(const QString& field, const QString& text)
{
    const QString f = field.trimmed().toLower();
    // The rows of a list are read once and kept for later calls, since this function may run for
    // each row of the sheet. A failed read is not kept, so the next call tries again.
    auto it = descriptions_.find(f);
    if (it == descriptions_.end()) {
        std::vector<std::pair<QString, QString>> rows;
        try {
            s_.read_rows(QStringLiteral("SELECT field, code, descript FROM c_code_d ORDER BY pkey"), {},
                         [&](const std::vector<xbase::value>& r) {
                             if (r[0].text().trimmed().toLower().startsWith(f))
                                 rows.emplace_back(r[1].text().trimmed(), r[2].text().toLower());
                             return true;
                         });
        } catch (const db::error&) {
            return xbase::value(QStringLiteral("Error in expression! SQL command failed!"));
        }
        it = descriptions_.insert(f, std::move(rows));
    }
    QString pattern;
    // "ger*y" becomes "ger.*y" and finds "germany". The pattern is not tied to the start or end,
    // and the lowercase on both sides makes the case irrelevant. The first hit in pkey order gives
    // the code.
    for (QChar c : text.trimmed().toLower())
        pattern += c == u'*' ? QStringLiteral(".*") : c == u'?' ? QStringLiteral(".") : QRegularExpression::escape(QString(c));
    const QRegularExpression re(pattern, QRegularExpression::DotMatchesEverythingOption);
    for (const auto& [code, descript] : *it)
        if (re.match(descript).hasMatch())
            return xbase::value(code);
    return xbase::value(QString());
}

QString sheet_import::zip_city(const QString& format, const QString& nation, const QString& zip, const QString& city,
                               const QString& state)
{
    // The format has to be a code of the list zip_city_c that is not marked deleted; otherwise the
    // line stays empty. One hit is enough, so the callback stops the reading.
    bool listed = false;
    s_.read_rows(QStringLiteral("SELECT code FROM c_code WHERE field = ? AND code = ? AND delete <> 'Y'"),
                 {xbase::value(QStringLiteral("zip_city_c")), xbase::value(s_.padded(QStringLiteral("c_code"), QStringLiteral("code"), format.trimmed()))},
                 [&](const std::vector<xbase::value>&) {
                     listed = true;
                     return false;
                 });
    if (!listed)
        return {};
    return one_line_address(format.trimmed(), nation, state_.inst.g_home, zip, city, state).value_or(QString());
}

namespace {

db::cursor& alias(db::session& s, const char* name, const char* table)
{
    // An open cursor is used again under its alias, so a setting such as its order or the view of
    // deleted rows lasts into the next use.
    if (db::cursor* c = s.find(QString::fromLatin1(name)))
        return *c;
    return s.open(QString::fromLatin1(table), QString::fromLatin1(name));
}

// The counter "guest" of the nelv's house as it stands in the store; nullopt without a row.
std::optional<long long> counter_value(nelv& n)
{
    if (!n.number(QStringLiteral("guest")))
        return std::nullopt;
    // The row is read anew because the cursor may hold an older value than the store, and the undo
    // compares against exact numbers.
    db::cursor& c = n.c_number();
    c.refresh_row();
    return c.get(QStringLiteral("nnumber")).number().to_int();
}

bool mirror_on(const framework::installation_variables& inst) { return !inst.g_mysql.trimmed().isEmpty() && mirror(); }

}  // namespace

bool sheet_import::store_guest(int row, kind k, const QString& rule, const std::vector<target>& mapping, const QString& zip_city_c,
                               nelv& n, outcome& out)
{
    const auto value_of = [&](const char* name) {
        for (const target& t : mapping)
            if (t.fieldname == QLatin1String(name))
                return evaluate(t.expr, row);
        return xbase::value(QString());
    };
    const auto text = [&](const char* name) { return xbase::to_text(value_of(name), framework::settings().values); };
    db::cursor& g = alias(s_, "gim_guest", "s_guest");
    db::cursor& check = alias(s_, "gim_check", "s_guest");
    check.set_order(QStringLiteral("lkey"));
    // The number is drawn before the record is built. If the row is refused later, the number
    // stays drawn and stays in numbers_; undo() then finds no guest under it and passes on.
    const drawn_number number = draw_guest_number(n, check, house_);
    if (!number) {
        out.messages << QStringLiteral("Row %1: Invalid key generated! %2").arg(row + 1).arg(number.message).trimmed();
        return false;
    }
    // the counter's run: each number right after the one before, or the undo leaves it alone
    if (numbers_.isEmpty() && noted_ && number.number.trimmed().toLongLong() != *noted_)
        chain_ = false;
    if (!numbers_.isEmpty() && left_ && number.number.trimmed().toLongLong() != *left_)
        chain_ = false;
    left_ = number.number.trimmed().toLongLong() + guest_increment(n).value_or(1);
    numbers_ << number.number;

    g.append();
    const db::table_def& def = s_.inst().tables().at(QStringLiteral("s_guest"));
    if (!defaults_) {
        // the guest form's defaults of the house, read once per import
        defaults_.emplace();
        for (const db::field_def& f : def.fields()) {
            if (own_fields.contains(f.name))
                continue;
            // default_st is read straight after default_value(), as it tells whether that call
            // gave a default. One that the field cannot take is left out, and the field stays as
            // append() made it.
            const xbase::value d = n.default_value(f.name, f.blank());
            if (n.default_st)
                try {
                    defaults_->emplace_back(g.field_index(f.name), f.conform(d));
                } catch (const db::error&) {
                }
        }
    }
    // Defaults go in first, so that the names, the house and the mapped fields below overwrite
    // them.
    for (const auto& [i, v] : *defaults_)
        g.replace(i, v);
    g.replace(QStringLiteral("org"), xbase::value(house_.org()));
    g.replace(QStringLiteral("firm"), xbase::value(house_.firm()));
    g.replace(QStringLiteral("guest"), xbase::value(number.number));
    // The key is entered before the other expressions run, so a row can also refer to itself. It
    // is trimmed and cut to 30 characters exactly as getguestwithkey does with its argument, or
    // the two would not meet.
    master_keys_.insert(xbase::rtrim(text("masterkey")).left(30), number.number);
    bool organisation = k == kind::organisations;
    if (k == kind::mixed) {
        const xbase::value r = evaluate(rule, row);
        organisation = !r.is_logical() || r.logical();  // a rule that fails counts as organisation
    }
    if (organisation) {
        const QString main = text("org_main"), sub = text("org_sub"), contact = text("org_contact");
        // With main "Group" and sub "Branch", name1 is "Group" while name2 and lastname are
        // "Branch". Without a sub, name1 is empty and "Group" moves to name2 and lastname.
        g.replace(QStringLiteral("name1"), xbase::value(sub.isEmpty() ? QString() : main));
        g.replace(QStringLiteral("name2"), xbase::value(sub.isEmpty() ? main : sub));
        g.replace(QStringLiteral("lastname"), xbase::value(sub.isEmpty() ? main : sub));
        g.replace(QStringLiteral("name3"), xbase::value(contact));
    } else {
        const QString first = text("ind_first"), last = text("ind_last");
        g.replace(QStringLiteral("firstname"), xbase::value(first));
        g.replace(QStringLiteral("lastname"), xbase::value(last));
        g.replace(QStringLiteral("name2"), xbase::value(xbase::rtrim(first) + u' ' + last));
    }
    g.replace(QStringLiteral("zip_city"),
              xbase::value(zip_city(zip_city_c, text("nation1"), text("zip"), text("city"), text("state"))));
    g.replace(QStringLiteral("zip_city_c"), xbase::value(zip_city_c));
    // The field user takes the import's stamp in place of a user code; undo() recognises the
    // import's guests by it.
    g.replace(QStringLiteral("user"), xbase::value(stamp_));
    g.replace(QStringLiteral("wdate"), xbase::value(os::clock::now_value()));
    static const QStringList names{QStringLiteral("masterkey"), QStringLiteral("org_main"), QStringLiteral("org_sub"),
                                   QStringLiteral("org_contact"), QStringLiteral("ind_last"), QStringLiteral("ind_first")};
    // The pseudo targets have been used above and are skipped. A target without an expression
    // keeps the default set before, whereas an expression whose text cannot be read as the field's
    // kind blanks the field.
    for (const target& t : mapping) {
        if (names.contains(t.fieldname) || t.expr.trimmed().isEmpty())
            continue;
        const int i = g.field_index(t.fieldname);
        if (i < 0)
            continue;
        const db::field_def& f = def.field(i);
        const std::optional<xbase::value> v = as_kind(evaluate(t.expr, row), f.type, framework::settings().values);
        try {
            g.replace(i, v ? f.conform(*v) : f.blank());
        } catch (const db::error&) {
            g.replace(i, f.blank());  // a value the field cannot take blanks it
        }
    }
    // a sheet is outside text: the row's texts lose their control characters, counted
    for (int i = 0; i < g.field_count(); ++i) {
        const xbase::kind type = def.field(i).type;
        if (type != xbase::kind::text && type != xbase::kind::memo)
            continue;
        // The dropped count tells whether this text changed, so an unchanged field is not written
        // again.
        const long long before = plain_.dropped();
        const xbase::value v = plain_.field(g.get(i), type);
        if (plain_.dropped() != before)
            g.replace(i, v);
    }
    try {
        g.save_row(true);
    } catch (const db::error& e) {
        // The refused row is taken out of the cursor, so that it is not in the way of the next
        // append(). Rows saved before it stay.
        g.revert_row();
        out.messages << QStringLiteral("Row %1: %2").arg(row + 1).arg(e.message());
        return false;
    }
    // The push follows the successful save, so a refused row does not reach the mirror.
    if (mirror_on(state_.inst))
        mirror_push(s_, *mirror()).push(g, alias(s_, "gim_stays", "s_guest_st"), u'U', false);
    return true;
}

sheet_import::outcome sheet_import::import(kind k, const QString& rule, const std::vector<target>& mapping,
                                           const framework::house_key& house, const QString& zip_city_c)
{
    outcome out;
    if (!loaded_)
        return out;
    // The house has to be set before the first row, as drawing numbers, filling org and firm and
    // the later undo all use it. From here on an earlier import can no longer be undone, since its
    // stamp and numbers are replaced.
    house_ = house;
    // characters 5 to 14 of yyyymmddhhmmss: month, day, hours, minutes and seconds
    stamp_ = xbase::ttoc1(os::clock::now_value()).mid(4, 10);
    numbers_.clear();
    left_.reset();
    chain_ = true;
    // the guest form's rules, defaults and counter of the chosen house
    nelv n(s_, {QStringLiteral("s_guest"), true, house_.org(), house_.firm()});
    n.init();
    // The counter is noted before the first number is drawn; this is the value undo() puts back.
    noted_ = counter_value(n);
    defaults_.reset();
    master_keys_.clear();
    importing_ = true;
    plain_ = {};
    for (int r = 0; r < int(rows_.size()); ++r) {
        // a name is never stored with a character changed: such a row is refused
        if (unreadable_.contains(r))
            out.messages << QStringLiteral("Row %1: not readable as %2 text").arg(r + 1).arg(encoding_);
        else if (store_guest(r, k, rule, mapping, zip_city_c, n, out))
            ++out.added;
    }
    importing_ = false;
    out.controls_dropped = plain_.dropped();
    if (out.controls_dropped > 0)
        out.messages << plain_.log_line();
    master_keys_.clear();
    // If no number was drawn, the counter has not been moved by this import and there is nothing
    // to put back.
    if (numbers_.isEmpty())
        noted_.reset();
    return out;
}

bool sheet_import::undo(bool* counter_back)
{
    if (counter_back)
        *counter_back = false;
    if (!can_undo())
        return false;
    db::cursor& g = alias(s_, "gim_guest", "s_guest");
    g.set_order(QStringLiteral("lkey"));
    QStringList gone;
    {
        db::transaction_guard t(s_, QStringLiteral("s_guest"));
        for (const QString& number : numbers_)
            // only a guest that still carries the import's stamp is the import's
            if (g.seek_fields({house_.org(), house_.firm(), number}, db::seek_mode::exact) && g.text(QStringLiteral("user")).trimmed() == stamp_) {
                g.mark_deleted();
                gone << number;
            }
        g.save(true);
        t.commit();
    }
    if (mirror_on(state_.inst)) {
        db::cursor& look = alias(s_, "gim_gone", "s_guest");
        look.set_order(QStringLiteral("lkey"));
        // The guests are marked deleted by now, so the cursor must show deleted rows for the seek
        // to find them. The view is switched back afterwards because the alias is used again.
        look.set_show_deleted(true);
        for (const QString& number : gone)
            if (look.seek_fields({house_.org(), house_.firm(), number}, db::seek_mode::exact))
                mirror_push(s_, *mirror()).push(look, alias(s_, "gim_stays", "s_guest_st"), u'D', false);
        look.set_show_deleted(false);
    }
    stamp_.clear();
    nelv n(s_, {QStringLiteral("s_guest"), true, house_.org(), house_.firm()});
    n.init();
    // Without a counter row there is nothing to set back; the guests are gone all the same, so the
    // result is true and counter_back stays false.
    if (!n.number(QStringLiteral("guest"))) {
        noted_.reset();
        return true;
    }
    db::cursor& c = n.c_number();
    // The lock comes before the fresh read, so that the value compared below is still the current
    // one when it is written.
    if (!c.lock())
        return true;  // the noted value stays for a later try
    const long long row = c.recno();
    c.refresh_row();
    // back only while nobody drew after the import: else numbers handed out would come again
    if (chain_ && left_ && c.get(QStringLiteral("nnumber")).number().to_int() == *left_) {
        c.replace(QStringLiteral("nnumber"), xbase::value(xbase::decimal(*noted_)));
        try {
            c.save_row();
            if (counter_back)
                *counter_back = true;
        } catch (const db::error&) {
            c.revert_row();
        }
    }
    // The lock is released by the record number noted while it was held, whether or not the
    // counter was written. A failed save is not an error of the undo and shows in counter_back
    // alone.
    c.unlock(row);
    noted_.reset();
    numbers_.clear();
    return true;
}

}  // namespace engines::guests
