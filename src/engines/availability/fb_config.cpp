/*
 * Answers the engine's configuration questions by positioning the object n_ on an entry and then
 * reading its control text or description from there. The positioning call has to come first, and
 * no other lookup may come between it and the read. Missing entries come back as false, empty or
 * nullopt instead of an error.
 */
#include "engines/availability/fb_config.h"

#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/error.h"
#include "platform/xbase/convert.h"

namespace engines::availability {

void fb_config::require(const char* method) const
{
    if (!n_)
        throw db::error(db::errc::usage, QStringLiteral("f_freebeds"), {},
                        QStringLiteral("f_freebeds::%1 reads the configuration; make the engine with the form's "
                                       "configuration object").arg(QString::fromLatin1(method)));
}

bool fb_config::rtype_in_beds(const QString& code)
{
    if (!n_ || !n_->code(QStringLiteral("rtype"), xbase::value(code)))
        return false;
    const QString control = n_->control();
    // Position 9 is index 8; the size test keeps at() in range, so a control of 8 characters or
    // fewer gives false.
    return control.size() >= 9 && control.at(8) == u'B';
}

QString fb_config::regcode_abbr(const QString& regcode)
{
    if (!n_ || !n_->code(QStringLiteral("regcode"), xbase::value(regcode)))
        return {};
    if (!n_->readcode_d(QString()))
        return {};
    xbase::value abbr = n_->c_code_d().get(QStringLiteral("abbr"));
    return abbr.is_text() ? xbase::alltrim(abbr.text()) : QString();
}

xbase::date fb_config::default_date(const QString& field)
{
    if (!n_)
        return {};
    xbase::value v = n_->default_value(field, xbase::value(xbase::date()));
    if (v.is_date())
        return v.as_date();
    // A default with a time of day is cut to its day; a value of another type ends as the empty
    // date.
    if (v.is_datetime())
        return v.as_datetime().to_date();
    return {};
}

std::vector<fb_config::code_row> fb_config::code_list(const QString& field)
{
    std::vector<code_row> rows;
    if (!n_)
        return rows;
    // "SR" starts the list and "NR" moves on; code and control are read in the same pass because
    // both belong to the current entry.
    for (bool on = n_->code_list(QStringLiteral("SR"), field); on; on = n_->code_list(QStringLiteral("NR"), field)) {
        xbase::value code = n_->c_code().get(QStringLiteral("code"));
        rows.push_back({code.is_text() ? code.text() : QString(), n_->control()});
    }
    return rows;
}

std::optional<QString> fb_config::control(const QString& field, const QString& code)
{
    if (!n_ || !n_->code(field, xbase::value(code)))
        return std::nullopt;
    return n_->control();
}

}  // namespace engines::availability
