// nelv: field validation, defaults and date keywords.
#include "framework/globals.h"
#include "framework/nelv.h"
#include "framework/nelv_impl.h"
#include "platform/os/clock.h"

using namespace nelv_keys;

namespace {

// An empty date becomes an empty datetime rather than going through from_parts(), so a missing
// date is still recognised as missing afterwards.
xbase::datetime midnight(const xbase::date& d)
{
    return d.empty() ? xbase::datetime() : xbase::datetime::from_parts(d);
}

xbase::date hotel_day()
{
    return os::clock::hotel_day(framework::g().inst.g_hotelday);
}

// The fraction is cut, not rounded: an offset of 1.9 in a rule moves the date by one day.
long long days(const xbase::decimal& n)
{
    return n.truncate(0).to_int();
}

bool is_blank_value(const xbase::value& v)
{
    if (v.is_text())
        return blank(v.text());
    return v.is_null() || v.empty();
}

// Turns a text bound of a rule into what is compared. Only the start of the bound is matched, so a
// keyword stored with trailing blanks is still recognised. All three results are padded to the
// bound width, the same width check_c() gives the value.
QString keyword_text(const QString& bound)
{
    if (bound.startsWith(QLatin1String("*user")))
        return key(framework::g().user.g_user, key_parts::of(nelv_table::check).bound);
    if (bound.startsWith(QLatin1String("*cur")))
        return key(framework::g().inst.g_currency, key_parts::of(nelv_table::check).bound);
    return key(bound, key_parts::of(nelv_table::check).bound);
}

// A date bound or default given by a keyword: "*date" is the hotel day, the others come
// from the calendar date; the rule's number adds days.
xbase::datetime keyword_date(const nelv& n, const QString& keyword, const xbase::decimal& offset)
{
    const xbase::date base = keyword.startsWith(QLatin1String("*date")) ? hotel_day() : n.getdate(keyword);
    return midnight(base.add_days(days(offset)));
}

// The message of a broken rule (its c_check_d row in the user's language), the fields to
// mark and the page to show; a rule without message still gives a line, but no field or page.
void gather_message(nelv& n, const nelv_rule& r, const QString& field)
{
    if (!n.readcheck_d()) {
        n.errorm += QStringLiteral("Undefined error message: ") + field + QStringLiteral("\r\n");
        return;
    }
    // errorf may name other fields than the one checked; when it is blank the rule's own field is
    // marked.
    const QString fields = xbase::rtrim(r.errorf);
    n.add_finding(fields.isEmpty() ? xbase::rtrim(r.field) : fields, xbase::rtrim(text(n.c_check_d(), "errorm")), r.errorp);
}

}  // namespace

// check() resets only error_st, so messages, marks and page pile up over successive checks until
// this is called; call it before a new round of validation.
void nelv::clear_errors()
{
    errorm.clear();
    errorf.clear();
    errorp.clear();
}

// Drops the line break after the last message in the returned text only; errorm keeps it, so that
// the next message starts on its own line.
QString nelv::findings() const
{
    return errorm.endsWith(QLatin1String("\r\n")) ? errorm.chopped(2) : errorm;
}

void nelv::add_finding(const QString& fields, const QString& message, const QString& page)
{
    if (!message.isEmpty())
        errorm += message + QStringLiteral("\r\n");
    QString marked = fields.trimmed();
    // Semicolons at the end are removed first because one is added below: "arrival;" is stored as
    // "arrival;" and not as "arrival;;".
    while (marked.endsWith(u';'))
        marked.chop(1);
    if (!marked.isEmpty())
        errorf += marked + u';';
    // a finding without page sorts first: the form then stays on the page it shows
    const int width = key_parts::of(nelv_table::check).page;
    const QString p = key(page, width);
    if (blank(errorp) || xbase::text_compare(p, key(errorp, width)) < 0)
        errorp = xbase::rtrim(p);
}

bool nelv::field_in_error(const QString& control_name) const
{
    if (errorf.isEmpty())  // every control asks at every refresh; mostly nothing is marked
        return false;
    QString name = control_name.trimmed();
    if (name.startsWith(QLatin1String("i_"), Qt::CaseInsensitive))
        name = name.mid(2);
    if (name.isEmpty())
        return false;
    // Only the first ten characters of the name count, together with the closing semicolon:
    // control "i_arrivaldate" is looked for as "arrivaldat;".
    return errorf.contains(name.left(10) + u';', Qt::CaseInsensitive);
}

// Checks under another form name by lending it to the owner for the duration of the call. The
// owner's name is put back on the exception path too, otherwise later lookups would run for the
// wrong form.
bool nelv::check(const QString& field, const xbase::value& value, const QString& form)
{
    const QString own = owner_.form_name;
    owner_.form_name = form;
    try {
        const bool passed = check(field, value);
        owner_.form_name = own;
        return passed;
    } catch (...) {
        owner_.form_name = own;
        throw;
    }
}

// Finds the rule of the field, then tests emptiness, range, code list and expression in that
// order, collecting the outcome in a local flag. A field without a rule passes. On failure the
// rule's message is added to the findings and false is returned.
bool nelv::check(const QString& field, const xbase::value& passed)
{
    error_st = false;
    if (!readcheck(field))
        return true;
    const nelv_rule r = *d_->rule;  // lookups below must not disturb the rule

    // Dates are checked as datetimes at midnight, so that they reach check_t() and a date equal to
    // a midnight bound lies inside the range.
    xbase::value value = passed.is_date() ? xbase::value(midnight(passed.as_date())) : passed;
    bool error = false;

    // emptiness
    const bool empty_value = is_blank_value(value) && !value.is_logical();
    if (r.nulla == QLatin1String("N") && empty_value)
        error = true;
    // With nulla "Y" an empty value skips range and code list, with "N" it has already failed;
    // with anything else it is tested like a filled one.
    const bool skip_empty = r.nulla == QLatin1String("Y") && empty_value;

    // range
    if (!error && is_yes(r.range) && !skip_empty) {
        if (value.is_text())
            error = check_c(value.text());
        else if (value.is_numeric())
            error = check_n(value.number());
        else if (value.is_datetime())
            error = check_t(value.as_datetime());
    }

    // code list
    const QString& type = r.checktype;
    const bool list_rule = type == QLatin1String("IL") || type == QLatin1String("NL") || type == QLatin1String("CB");
    // The list is consulted even after a range error, because read_code also tells whether the
    // code was found. For "CB" that is the only effect: neither branch below sets an error for it.
    if (list_rule && value.is_text() && !skip_empty) {
        read_code = d_->find(*this, nelv_table::code, r.list_key() + key_parts::of(nelv_table::code).code_part(value.text()));
        if (read_code) {
            // "IL" wants the code in the list, "NL" wants it absent. A disabled code counts as
            // absent if dis_error is "Y": it then fails "IL" but passes "NL". Without that flag a
            // disabled code is treated like any listed one.
            const bool refused = is_yes(d_->text(*this, nelv_table::code, "disable")) && is_yes(r.dis_error);
            if (refused ? type == QLatin1String("IL") : type == QLatin1String("NL"))
                error = true;
        } else if (type == QLatin1String("IL")) {
            error = true;
        }
    }

    // expression
    if (type == QLatin1String("EX")) {
        // The expression is kept in the code table under the rule's list: the row with blank code
        // holds its start, rows "01" to "09" continue it. Without the blank row nothing is
        // evaluated and the value passes. Empty values are evaluated as well, whatever nulla says.
        read_code = false;
        const QString list = r.list_key();
        const key_parts& codes = key_parts::of(nelv_table::code);
        if (d_->find(*this, nelv_table::code, list + codes.code_part({}))) {
            read_code = true;
            QString expression = xbase::alltrim(d_->text(*this, nelv_table::code, "control"));
            for (int i = 1; i <= 9; ++i) {
                // The first gap ends the expression: with rows "01" and "03", only "01" is added.
                if (!d_->find(*this, nelv_table::code, list + codes.code_part(QStringLiteral("0%1").arg(i))))
                    break;
                expression += u' ' + xbase::alltrim(d_->text(*this, nelv_table::code, "control"));
            }
            const auto result = d_->evaluate(*this, expression, value);
            // An expression that fails or yields something other than a logical value refuses the
            // input and leaves a warning in the log, so a broken rule does not let values through
            // unnoticed.
            if (!result.value) {
                qCWarning(lc_config).noquote() << "rule" << xbase::rtrim(r.form) + u'.' + xbase::rtrim(r.field)
                                               << "expression" << expression << "failed:" << result.error;
                error = true;
            } else if (!result.value->is_logical()) {
                qCWarning(lc_config).noquote() << "rule" << xbase::rtrim(r.form) + u'.' + xbase::rtrim(r.field)
                                               << "expression" << expression << "gave no logical value";
                error = true;
            } else if (!result.value->logical()) {
                error = true;
            }
        }
    }

    // Set from the local flag at the end, since the range checks write error_st themselves.
    error_st = error;
    if (!error)
        return true;

    gather_message(*this, r, field);
    return false;
}

namespace {

// The frame of the range checks: without rule, or with an empty value the rule accepts
// (nulla "Y"), nothing is checked; a value outside the bounds sets error_st.
template <class Outside>
bool range_error(const std::optional<nelv_rule>& rule, bool empty, bool& error_st, Outside outside)
{
    // error_st is set on failure but not reset on success, so a caller using a range check
    // directly must clear it beforehand.
    if (!rule || (rule->nulla == QLatin1String("Y") && empty) || !outside(*rule))
        return false;
    error_st = true;
    return true;
}

}  // namespace

// Both bounds belong to the range. Value and bounds are compared as texts of the same padded
// width.
bool nelv::check_c(const QString& value)
{
    return range_error(d_->rule, blank(value), error_st, [&](const nelv_rule& r) {
        const QString v = key(value, key_parts::of(nelv_table::check).bound);
        return xbase::text_compare(v, keyword_text(r.afrom)) < 0 || xbase::text_compare(v, keyword_text(r.ato)) > 0;
    });
}

// Zero is the empty number here. With bounds 1 to 5 the value 5 passes and 6 fails, while 0 passes
// only if nulla is "Y".
bool nelv::check_n(const xbase::decimal& value)
{
    return range_error(d_->rule, value.is_zero(), error_st,
                       [&](const nelv_rule& r) { return value < r.nfrom || value > r.nto; });
}

bool nelv::check_t(const xbase::datetime& value)
{
    return range_error(d_->rule, value.empty(), error_st, [&](const nelv_rule& r) {
        // When a bound is a keyword, nfrom or nto is its offset in days and dfrom or dto is
        // ignored: "*date" with nfrom -1 allows dates from the day before the hotel day.
        const xbase::datetime low = r.afrom.startsWith(u'*') ? keyword_date(*this, r.afrom, r.nfrom) : r.dfrom;
        const xbase::datetime high = r.ato.startsWith(u'*') ? keyword_date(*this, r.ato, r.nto) : r.dto;
        return value < low || value > high;
    });
}

// Returns the rule's default or the value passed in; default_st tells which, being true only when
// a default was supplied. An expression default ("*f") is handled first for every type, the others
// depend on the type of the value.
xbase::value nelv::default_value(const QString& field, const xbase::value& value)
{
    default_st = false;
    if (!readcheck(field))
        return value;
    const nelv_rule r = *d_->rule;

    if (r.adefault.startsWith(QLatin1String("*f"))) {
        if (!is_blank_value(value))
            return value;
        const QString expression = xbase::alltrim(r.adefault.mid(2));
        const auto result = d_->evaluate(*this, expression, value);
        if (!result.value) {
            // A default that cannot be computed is a broken rule: the field is marked and
            // keeps its value.
            qCWarning(lc_config).noquote() << "default of" << xbase::rtrim(r.form) + u'.' + xbase::rtrim(r.field)
                                           << "expression" << expression << "failed:" << result.error;
            error_st = true;
            gather_message(*this, r, field);
            return value;
        }
        default_st = true;
        return *result.value;
    }

    switch (value.type()) {
    case xbase::kind::text:
    case xbase::kind::memo:
        if (blank(r.adefault))
            return value;
        default_st = true;
        if (r.adefault.startsWith(QLatin1String("*user")))
            return xbase::value(framework::g().user.g_user);
        if (r.adefault.startsWith(QLatin1String("*cur")))
            return xbase::value(framework::g().inst.g_currency);
        return xbase::value(r.adefault);
    case xbase::kind::number:
    case xbase::kind::integer:
    case xbase::kind::currency:
        // A default of zero means that the rule has none.
        if (r.ndefault.is_zero() || !value.number().is_zero())
            return value;
        default_st = true;
        return xbase::value(r.ndefault);
    case xbase::kind::logical:
        // For logical fields any ndefault other than zero stands for .T.; a default of .F. would
        // change nothing.
        if (r.ndefault.is_zero() || value.logical())
            return value;
        default_st = true;
        return xbase::value(true);
    case xbase::kind::date:
    case xbase::kind::datetime: {
        if (!value.empty() || (r.ddefault.empty() && !r.adefault.startsWith(u'*')))
            return value;
        // A keyword takes precedence over ddefault, and ndefault then adds days: "*date" with 1
        // gives the day after the hotel day.
        const xbase::datetime t = r.adefault.startsWith(u'*') ? keyword_date(*this, r.adefault, r.ndefault) : r.ddefault;
        default_st = true;
        // The result keeps the type of the value passed in, so a date field does not receive a
        // datetime.
        if (value.is_date())
            return xbase::value(t.to_date());
        return xbase::value(t);
    }
    default:
        return value;
    }
}

// Resolves a keyword against the calendar date, ignoring case and trailing blanks. An unknown
// keyword gives today; the hotel day for "*date" is chosen in keyword_date(), not here.
xbase::date nelv::getdate(const QString& keyword) const
{
    const QString k = xbase::rtrim(keyword).toLower();
    const xbase::date today = os::clock::today();
    const int y = today.year(), m = today.month();
    auto first_of = [](int year, int month) { return xbase::date::from_ymd(year, month, 1); };
    auto last_of = [&](int year, int month) {
        // The day before the first of the next month, which gets February right in leap years;
        // December is separate because there is no month 13.
        return month == 12 ? xbase::date::from_ymd(year, 12, 31) : first_of(year, month + 1).add_days(-1);
    };

    if (k == QLatin1String("*month"))
        return first_of(y, m);
    if (k.startsWith(QLatin1String("*prev")))
        return m == 1 ? first_of(y - 1, 12) : first_of(y, m - 1);
    if (k.startsWith(QLatin1String("*dow"))) {
        if (k.size() < 5 || !k[4].isDigit() || k[4] == u'0')
            return today;  // no weekday named
        const int want = std::min(k[4].digitValue(), 7);
        // Goes back to the latest such weekday, today included: if today.dow() is 2 and 5 is
        // wanted, (2 - 5 + 7) % 7 = 4 days back.
        return today.add_days(-((today.dow() - want + 7) % 7));
    }
    if (k == QLatin1String("*monthl"))
        return last_of(y, m);
    if (k.size() >= 4 && k.startsWith(QLatin1String("*q")) && k[2].isLetter() && k[3].isLetter()) {
        // The third letter chooses first or last day, the fourth the current or the previous
        // quarter. In May "*qfc" gives (5 - 1) / 3 * 3 + 1 = 4, so 1 April; "*qlp" steps back to
        // February and gives 31 March.
        const xbase::date ref = k[3] == u'c' ? today : xbase::date::from_qdate(today.to_qdate().addMonths(-3));
        const int first_month = (ref.month() - 1) / 3 * 3 + 1;
        return k[2] == u'f' ? first_of(ref.year(), first_month) : last_of(ref.year(), first_month + 2);
    }
    if (k.size() >= 4 && k.startsWith(QLatin1String("*y")) && k[2].isLetter() && k[3].isLetter()) {
        const int year = k[3] == u'c' ? y : y - 1;
        return k[2] == u'f' ? xbase::date::from_ymd(year, 1, 1) : xbase::date::from_ymd(year, 12, 31);
    }
    return today;
}
